// The designer core: the form, its selection and its changes, each kept as an undo step.
//
// A step holds what it takes to go either way exactly: a component that is added,
// deleted or edited is kept as the bytes of its binary form before and after (so undo
// gives back what a save would have written); a move or a rename, which touch no bytes
// but a position or a name, keeps only those.
#include "designer_core.h"

#include "file_names.h"
#include "form_snapshot.h"
#include "inspector_rows.h"
#include "recent_files.h"
#include "state_files.h"

#include <vcl/Component.h>
#include <vcl/ComponentEditors.h>
#include <vcl/ComponentNames.h>
#include <vcl/Dialogs.h>
#include <vcl/Exceptions.h>
#include <vcl/FormFiles.h>
#include <vcl/Forms.h>
#include <vcl/Palette.h>
#include <vcl/SysUtils.h>
#include <winmm/PlaySound.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <regex>
#include <set>

namespace designer {
namespace {
namespace fs = std::filesystem;

constexpr const char* sound_flag = "HasWaveData";
constexpr const char* sound_file_property = "WaveLoadFile";
// Free places for dropped components are found on a grid of this pitch.
constexpr int grid = 48;
constexpr int grid_origin = 16;
constexpr int grid_columns = 12;

std::unique_ptr<TComponent> make_form() {
  std::unique_ptr<TComponent> form = std::make_unique<TForm>(nullptr);
  form->SetName("Form1");
  form->SetDesigning(true);
  return form;
}

// A file that holds something other than a form (a sound, a text) is the user's data,
// which a save would replace.
void refuse_to_replace_other_data(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) == 0 || ec)
    return;
  try {
    if (GetFormFileFormat(path) != TFormFileFormat::ffNone)
      return;
  } catch (const EFOpenError&) {
    return; // cannot tell; the save itself reports what it meets
  }
  throw EFCreateError(path + " holds something other than a form; a save would replace it. "
                             "Remove it first, or save under another name");
}

bool is_ordinal(const TPropInfo& p) {
  return p.PropType && (p.PropType->Kind == TTypeKind::tkInteger || p.PropType->Kind == TTypeKind::tkEnumeration);
}

// Whether an ordinal property now shows what was typed: the same number, or the same
// name with case ignored.
bool shows_value(const std::string& shown, std::string_view typed) {
  typed = Trim(typed);
  if (!typed.empty() && typed.front() == '+')
    typed.remove_prefix(1);
  std::int64_t a = 0, b = 0;
  auto [end_a, ec_a] = std::from_chars(shown.data(), shown.data() + shown.size(), a);
  auto [end_b, ec_b] = std::from_chars(typed.data(), typed.data() + typed.size(), b);
  if (ec_a == std::errc{} && ec_b == std::errc{} && end_a == shown.data() + shown.size() &&
      end_b == typed.data() + typed.size())
    return a == b;
  return SameText(shown, typed);
}

bool holds_sound(const TComponent& c) {
  const auto* p = GetPropInfo(c, sound_flag);
  return p && is_ordinal(*p) && p->GetOrd && p->GetOrd(c) != 0;
}

std::int32_t design_info(design_position p) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p.left) | (static_cast<std::uint32_t>(p.top) << 16));
}

std::uint16_t clamp_coordinate(int v) noexcept { return static_cast<std::uint16_t>(std::clamp(v, 0, 65535)); }

std::string several(std::string_view verb, const std::vector<TComponent*>& components) {
  if (components.size() == 1)
    return std::string(verb) + " " + components.front()->Name();
  return std::string(verb) + " " + std::to_string(components.size()) + " components";
}

} // namespace

namespace detail {

// One part of an undo step.
struct component_state {
  std::string name;
  int index = -1;
  snapshot bytes;
};

struct replacement {
  std::optional<component_state> before, after;
};

struct part {
  enum class kind { replace, move, rename, whole_form };
  kind type = kind::replace;
  std::vector<replacement> replaced;
  // move: name, positions before and after
  std::vector<std::tuple<std::string, design_position, design_position>> moved;
  // rename: the name before and after
  std::string old_name, new_name;
  snapshot form_before, form_after;
};

struct step {
  std::string text;
  std::vector<part> parts;
  std::vector<std::string> selection_before, selection_after;
};

} // namespace detail

using detail::component_state;
using detail::part;
using detail::replacement;
using detail::step;

struct designer_core::impl {
  std::string state_dir;
  std::size_t undo_memory_limit = 0;
  std::vector<designer_observer*> observers;
  std::vector<step> done;
  std::vector<step> undone;
  // done.size() when the form matched its file; none when that state cannot come back.
  std::optional<std::size_t> saved_depth = 0;
  // Changed outside any step (an editor told Modified on its own), or recovered.
  bool changed_outside = false;
  // An open group collects the parts of the changes made inside it.
  int group_depth = 0;
  std::optional<step> group;
  bool group_modified_before = false;
  // Inside a change: an editor's Modified() is part of it.
  int changing = 0;
  std::string auditioned;
  // A recovered form's file holds older work, or another form: the first save over it
  // is a replacement to ask about.
  bool file_holds_other_work = false;

  template <class F> void tell(F f) {
    for (auto* o : std::vector(observers))
      f(*o);
  }

  // A new step: what was undone can no longer be redone, and the oldest steps go once
  // the history's snapshots hold more than undo_memory_limit bytes (the latest stays).
  void record(step s) {
    done.push_back(std::move(s));
    undone.clear();
    if (saved_depth && *saved_depth >= done.size())
      saved_depth.reset();
    while (done.size() > 1 && history_bytes() > undo_memory_limit) {
      done.erase(done.begin());
      if (saved_depth && *saved_depth == 0)
        saved_depth.reset();
      else if (saved_depth)
        --*saved_depth;
    }
  }

  std::size_t history_bytes() const {
    std::set<const std::string*> counted;
    std::size_t total = 0;
    const auto count = [&](const snapshot& b) {
      if (b && counted.insert(b.get()).second)
        total += b->size();
    };
    for (const auto& s : done)
      for (const auto& p : s.parts) {
        count(p.form_before);
        count(p.form_after);
        for (const auto& r : p.replaced) {
          if (r.before)
            count(r.before->bytes);
          if (r.after)
            count(r.after->bytes);
        }
      }
    return total;
  }
};

namespace {

std::vector<std::string> names_of(const std::vector<TComponent*>& components) {
  std::vector<std::string> out;
  for (auto* c : components)
    out.push_back(c->Name());
  return out;
}

} // namespace

// Records one change: what the touched components were before it and what they are
// after it. commit() makes it an undo step (or part of the open group's step); without
// a commit, nothing is recorded.
class detail::change_record {
public:
  change_record(designer_core& core, designer_core::impl& impl, std::string text,
                       const std::vector<TComponent*>& touched)
      : m_core(core), m(impl), m_text(std::move(text)), m_modified_before(core.modified()),
        m_selection_before(names_of(core.selection())) {
    ++m.changing;
    for (auto* c : touched) {
      if (c == &core.form()) {
        m_whole_form = take_snapshot(core.form());
        continue;
      }
      m_touched.push_back(c);
      m_before.push_back(component_state{c->Name(), index_in_owner(*c), take_snapshot(*c)});
    }
  }
  ~change_record() { --m.changing; }
  change_record(const change_record&) = delete;
  change_record& operator=(const change_record&) = delete;

  void created(TComponent& c) {
    m_touched.push_back(&c);
    m_before.emplace_back();
  }

  // Each touched component still on the form is taken as it is now; those gone were deleted.
  void commit() {
    part p;
    bool changed = false;
    if (m_whole_form) {
      p.type = part::kind::whole_form;
      p.form_before = m_whole_form;
      p.form_after = take_snapshot(m_core.form());
      changed = *p.form_before != *p.form_after;
    } else {
      const auto now = m_core.components();
      for (std::size_t i = 0; i < m_touched.size(); ++i) {
        replacement r;
        if (m_before[i].bytes)
          r.before = m_before[i];
        if (std::find(now.begin(), now.end(), m_touched[i]) != now.end()) {
          auto bytes = take_snapshot(*m_touched[i]);
          if (r.before && *r.before->bytes == *bytes)
            bytes = r.before->bytes; // one copy serves both sides
          r.after = component_state{m_touched[i]->Name(), index_in_owner(*m_touched[i]), bytes};
        }
        if (!r.before && !r.after)
          continue;
        if (!r.before || !r.after || r.before->bytes != r.after->bytes || r.before->index != r.after->index)
          changed = true;
        p.replaced.push_back(std::move(r));
      }
    }
    if (changed)
      detail::change_record::push(m_core, m, m_text, std::move(p), m_selection_before);
    else if (m_core.modified() != m_modified_before)
      m.tell([&](designer_observer& o) { o.modified_changed(m_core.modified()); });
  }

  static void push(designer_core& core, designer_core::impl& impl, const std::string& text, part p,
                   const std::vector<std::string>& selection_before) {
    const bool modified_before = core.modified();
    if (impl.group) {
      impl.group->parts.push_back(std::move(p));
      impl.group->selection_after = names_of(core.selection());
    } else {
      step s{text, {}, selection_before, names_of(core.selection())};
      s.parts.push_back(std::move(p));
      impl.record(std::move(s));
    }
    impl.tell([](designer_observer& o) { o.form_changed(); });
    if (core.modified() != modified_before)
      impl.tell([&](designer_observer& o) { o.modified_changed(core.modified()); });
  }

private:
  designer_core& m_core;
  designer_core::impl& m;
  std::string m_text;
  bool m_modified_before;
  std::vector<std::string> m_selection_before;
  snapshot m_whole_form;
  std::vector<TComponent*> m_touched;
  std::vector<component_state> m_before; // bytes empty: created by the change
};

designer_core::designer_core(std::string state_dir, std::size_t undo_memory_limit) : m(std::make_unique<impl>()) {
  m->state_dir = std::move(state_dir);
  m->undo_memory_limit = undo_memory_limit;
  replace_form(make_form());
}

designer_core::~designer_core() {
  // The player may still read an image the form owns.
  if (!m->auditioned.empty())
    PlaySoundA(nullptr, nullptr, 0);
}

void designer_core::add_observer(designer_observer& o) { m->observers.push_back(&o); }
void designer_core::remove_observer(designer_observer& o) { std::erase(m->observers, &o); }

std::vector<TComponent*> designer_core::components() const {
  std::vector<TComponent*> out;
  for (int i = 0; i < m_form->ComponentCount(); ++i)
    out.push_back(m_form->Components(i));
  return out;
}

TComponent* designer_core::component_named(std::string_view name) const noexcept {
  if (SameText(name, m_form->Name()))
    return m_form.get();
  for (int i = 0; i < m_form->ComponentCount(); ++i)
    if (SameText(name, m_form->Components(i)->Name()))
      return m_form->Components(i);
  return nullptr;
}

TComponent& designer_core::find_component(std::string_view name) const {
  if (auto* c = component_named(name))
    return *c;
  throw EComponentError("No component named " + std::string(name) + " on " + m_form->Name());
}

bool designer_core::modified() const noexcept {
  return m->changed_outside || !m->saved_depth || *m->saved_depth != m->done.size();
}

void designer_core::replace_form(std::unique_ptr<TComponent> form) {
  stop();
  m_selection = {form.get()};
  m_form = std::move(form);
  m->done.clear();
  m->undone.clear();
  m->group.reset();
  m->saved_depth = 0;
  m->changed_outside = false;
  m->auditioned.clear();
  m->file_holds_other_work = false;
}

void designer_core::new_form() {
  replace_form(make_form());
  m_file_name.clear();
  m_as_text = false;
  m->tell([](designer_observer& o) {
    o.form_replaced();
    o.file_changed();
    o.selection_changed();
    o.modified_changed(false);
  });
}

open_result designer_core::open(const std::string& name) { return read_form_file(file_path(name), true); }

open_result designer_core::read_form_file(const std::string& path, bool note_as_recent) {
  const bool as_text = GetFormFileFormat(path) == TFormFileFormat::ffText;
  // A component that refuses its value (an image that does not parse) keeps what it
  // was given, and the rest of the form still opens.
  open_result result;
  auto form = ReadFormFile(path, [&](TComponent& component, const Exception& e) {
    result.refused.push_back(component.Name() + ": " + e.Message());
    return true;
  });
  // Names find components; one under the form's own name would be taken for the form.
  for (int i = 0; i < form->ComponentCount(); ++i)
    if (SameText(form->Components(i)->Name(), form->Name()))
      throw EReadError(path + ": its component " + form->Components(i)->Name() +
                       " has the form's own name; rename one of them in the text form");
  form->SetDesigning(true);
  replace_form(std::move(form));
  m_file_name = path;
  m_as_text = as_text;
  if (note_as_recent)
    note_recent_file(m->state_dir, path);
  m->tell([](designer_observer& o) {
    o.form_replaced();
    o.file_changed();
    o.selection_changed();
    o.modified_changed(false);
  });
  return result;
}

void designer_core::check_save_target(const std::string& path) { refuse_to_replace_other_data(path); }

void designer_core::save(const std::string& path, bool as_text, const std::atomic<bool>* cancel) {
  refuse_to_replace_other_data(path);
  WriteFormFile(path, *m_form, as_text, {.Cancel = cancel});
  const bool was_modified = modified();
  m_file_name = path;
  m_as_text = as_text;
  m->saved_depth = m->done.size();
  m->changed_outside = false;
  m->file_holds_other_work = false;
  note_recent_file(m->state_dir, path);
  m->tell([](designer_observer& o) { o.file_changed(); });
  if (was_modified)
    m->tell([](designer_observer& o) { o.modified_changed(false); });
}

// A regular file that is not the form's own: a person may have typed its name by
// mistake. Devices and FIFOs are written to, never replaced.
bool designer_core::replaces_another_file(const std::string& path) const {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec))
    return false;
  return m_file_name.empty() || m->file_holds_other_work || !fs::equivalent(path, m_file_name, ec);
}

recovery_result designer_core::write_recovery_copy() noexcept {
  recovery_result result;
  try {
    std::vector<std::string> places;
    if (!m_file_name.empty())
      places.push_back(recovery_copy_path(m_file_name, m_form->Name(), m->state_dir));
    if (make_state_directory(m->state_dir))
      places.push_back(recovery_copy_path({}, m_form->Name(), m->state_dir));
    places.push_back(recovery_copy_path({}, m_form->Name(), "."));
    for (const auto& place : places) {
      try {
        // The form's own file may be private: its unsaved work is never anyone else's.
        WriteFormFile(place, *m_form, m_as_text, {.NewFileMode = 0600});
        note_recovery_copy(m->state_dir, place);
        result.path = fs::absolute(place).string();
        return result;
      } catch (const std::exception& e) {
        result.failures.push_back(place + ": " + e.what());
      }
    }
  } catch (const std::exception& e) {
    result.failures.push_back(e.what());
  } catch (...) {
    result.failures.emplace_back("out of memory");
  }
  return result;
}

std::vector<std::string> designer_core::recovery_copies() const { return designer::recovery_copies(m->state_dir); }

open_result designer_core::recover(const std::string& copy) {
  const fs::path copy_path(copy);
  static const std::regex suffix(R"(\.save(-[0-9]+)?$)");
  const auto copy_name = copy_path.filename().string();
  if (!std::regex_search(copy_name, suffix))
    throw EFOpenError(copy + " is not a recovery copy (FILE.save)");
  const auto original = std::regex_replace(copy_name, suffix, "");
  // A copy in the state directory belongs to a form that had no file.
  std::error_code ec;
  const auto copy_dir = copy_path.has_parent_path() ? copy_path.parent_path() : fs::path(".");
  const bool had_no_file = !m->state_dir.empty() && fs::equivalent(copy_dir, m->state_dir, ec);
  auto result = read_form_file(file_path(copy), false);
  m_file_name = had_no_file ? std::string() : (copy_dir / original).string();
  if (!m_file_name.empty())
    note_recent_file(m->state_dir, m_file_name);
  m->saved_depth.reset();
  m->file_holds_other_work = !m_file_name.empty() && fs::exists(m_file_name, ec);
  if (!fs::remove(copy_path, ec) || ec)
    result.notes.push_back(copy + " could not be removed: " + ec.message());
  m->tell([](designer_observer& o) {
    o.file_changed();
    o.modified_changed(true);
  });
  return result;
}

std::vector<std::string> designer_core::recent_files() const { return read_recent_files(m->state_dir); }

TClass designer_core::find_palette_class(std::string_view class_name) noexcept {
  try {
    for (const auto& page : GetPalettePages())
      for (auto c : page.Classes)
        if (SameText(c->ClassName, class_name))
          return c;
  } catch (...) {
  }
  return nullptr;
}

void designer_core::select(std::vector<TComponent*> chosen) {
  const auto all = components();
  std::vector<TComponent*> kept;
  for (auto* c : chosen)
    if ((c == m_form.get() || std::find(all.begin(), all.end(), c) != all.end()) &&
        std::find(kept.begin(), kept.end(), c) == kept.end())
      kept.push_back(c);
  if (kept.empty())
    kept.push_back(m_form.get());
  if (kept == m_selection)
    return;
  m_selection = std::move(kept);
  notify_selection();
}

void designer_core::notify_selection() {
  m->tell([](designer_observer& o) { o.selection_changed(); });
}

design_position designer_core::position_of(const TComponent& c) noexcept { return {c.DesignLeft(), c.DesignTop()}; }

namespace {

// The first grid place no component sits near.
design_position free_place(const std::vector<TComponent*>& components) {
  for (int n = 0;; ++n) {
    const design_position p{static_cast<std::uint16_t>(grid_origin + grid * (n % grid_columns)),
                            static_cast<std::uint16_t>(grid_origin + grid * (n / grid_columns))};
    const bool taken = std::any_of(components.begin(), components.end(), [&](TComponent* c) {
      return std::abs(c->DesignLeft() - p.left) < grid && std::abs(c->DesignTop() - p.top) < grid;
    });
    if (!taken || p.top > 65535 - grid)
      return p;
  }
}

} // namespace

TComponent& designer_core::drop(std::string_view class_name, std::optional<design_position> at) {
  TClass c = find_palette_class(class_name);
  if (!c)
    throw EComponentError("No component " + std::string(class_name) + " on the palette");
  const auto place = at ? *at : free_place(components());
  auto name = new_component_name(*m_form, c->ClassName);
  detail::change_record change(*this, *m, "Drop " + name, {});
  TComponent* component = c->Create(m_form.get());
  try {
    component->SetName(name);
  } catch (...) {
    delete component;
    throw;
  }
  component->SetDesignInfo(design_info(place));
  change.created(*component);
  m_selection = {component};
  change.commit();
  notify_selection();
  return *component;
}

std::vector<TComponent*> designer_core::drop_sound_files(const std::vector<std::string>& files, design_position at) {
  TClass sound_class = nullptr;
  for (const auto& page : GetPalettePages())
    for (auto c : page.Classes)
      if (!sound_class && GetPropInfo(c, sound_file_property))
        sound_class = c;
  if (!sound_class)
    throw EComponentError("No component on the palette loads sound files; load a package that has one");
  std::vector<TComponent*> dropped;
  {
    change_group group(*this, files.size() == 1 ? "Drop " + fs::path(files.front()).filename().string()
                                                : "Drop " + std::to_string(files.size()) + " sound files");
    // Inside a group of the caller's, only what this drop adds is its own to take back.
    const auto own_from = m->group ? m->group->parts.size() : 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
      try {
        auto& c = drop(sound_class->ClassName,
                       design_position{clamp_coordinate(at.left + grid * static_cast<int>(i)), at.top});
        dropped.push_back(&c);
        detail::change_record change(*this, *m, "Load " + files[i], {&c});
        try {
          SetStrProp(c, sound_file_property, files[i]);
        } catch (...) {
          change.commit();
          throw;
        }
        change.commit();
      } catch (const std::exception& e) {
        // Nothing of a drop that failed stays: what was dropped so far goes again.
        if (m->group && m->group->parts.size() > own_from) {
          step failed{{}, {}, m->group->selection_before, {}};
          auto first = m->group->parts.begin() + static_cast<std::ptrdiff_t>(own_from);
          failed.parts.assign(std::make_move_iterator(first), std::make_move_iterator(m->group->parts.end()));
          m->group->parts.erase(first, m->group->parts.end());
          apply(failed, true);
          m->tell([](designer_observer& o) {
            o.form_changed();
            o.selection_changed();
          });
        }
        throw EComponentError(files[i] + ": " + e.what());
      }
    }
    select(dropped); // inside the group: redo selects them all again
  }
  return dropped;
}

void designer_core::remove(const std::vector<TComponent*>& doomed) {
  if (doomed.empty())
    return;
  for (auto* c : doomed)
    if (c == m_form.get())
      throw EComponentError("The form itself cannot be deleted; a new form starts another");
  detail::change_record change(*this, *m, several("Delete", doomed), doomed);
  for (auto* c : doomed) {
    std::erase(m_selection, c);
    delete c;
  }
  const bool emptied = m_selection.empty();
  if (emptied)
    m_selection = {m_form.get()};
  change.commit();
  notify_selection();
}

void designer_core::refuse_taken_name(const TComponent& component, const std::string& name) const {
  // The platform checks the owner's components only, not the form that owns them.
  if (const auto* holder = component_named(name); holder && holder != &component)
    throw EComponentError("A component named " + name + " already exists");
}

void designer_core::rename(TComponent& component, const std::string& new_name) {
  const auto old_name = component.Name();
  if (new_name == old_name)
    return;
  refuse_taken_name(component, new_name);
  const auto selection_before = names_of(m_selection);
  component.SetName(new_name);
  part p;
  p.type = part::kind::rename;
  p.old_name = old_name;
  p.new_name = new_name;
  detail::change_record::push(*this, *m, "Rename " + old_name + " to " + new_name, std::move(p), selection_before);
}

std::unique_ptr<TPropertyEditor> designer_core::editor_for(std::string_view prop) {
  std::vector<TPersistent*> sel(m_selection.begin(), m_selection.end());
  for (auto& editor : GetComponentProperties(sel, this))
    if (SameText(editor->GetName(), prop))
      return std::move(editor);
  if (m_selection.size() > 1 && GetPropInfo(*m_selection.front(), prop))
    throw EPropertyError("Property " + std::string(prop) + " cannot be edited on several components at once");
  for (const auto& row : information_rows(m_selection, this))
    if (SameText(row.name, prop))
      throw EPropertyError(row.name + " tells about the sound; it is shown, never stored, and cannot be set");
  throw EPropertyError("No property " + std::string(prop) + " on the selection");
}

namespace {

std::vector<TComponent*> holding_sound(const std::vector<TComponent*>& components) {
  std::vector<TComponent*> out;
  for (auto* c : components)
    if (holds_sound(*c))
      out.push_back(c);
  return out;
}

} // namespace

void designer_core::set_property(std::string_view prop, const std::string& value) {
  auto editor = editor_for(prop);
  if (editor->GetAttributes().Contains(paReadOnly))
    throw EPropertyError("Property " + editor->GetName() + " is read-only");
  auto limit = editor->GetEditLimit();
  if (limit > 0 && value.size() > static_cast<std::size_t>(limit))
    throw EPropertyError("A value for " + editor->GetName() + " may have at most " + std::to_string(limit) +
                         " characters");
  if (SameText(editor->GetName(), "Name"))
    for (const auto* c : m_selection)
      refuse_taken_name(*c, value);
  const auto sounding = holding_sound(m_selection);
  {
    detail::change_record change(*this, *m, "Set " + editor->GetName(), m_selection);
    try {
      editor->Activate();
      editor->SetValue(value);
    } catch (...) {
      change.commit();
      throw;
    }
    change.commit();
  }
  tell_cleared_sounds(sounding);
  // The format properties take a write and keep showing the sound's format.
  if (is_ordinal(editor->GetPropInfo()) && !shows_value(editor->GetValue(), value))
    throw EPropertyError(editor->GetName() + " cannot be set: it shows the sound's format");
}

void designer_core::edit_property(std::string_view prop) {
  auto editor = editor_for(prop);
  auto attributes = editor->GetAttributes();
  if (!attributes.Contains(paDialog) && !attributes.Contains(paValueList))
    throw EPropertyError("Property " + editor->GetName() + " has no editor dialog; type its value instead");
  if (attributes.Contains(paReadOnly))
    throw EPropertyError("Property " + editor->GetName() + " is read-only");
  const auto sounding = holding_sound(m_selection);
  {
    detail::change_record change(*this, *m, "Edit " + editor->GetName(), m_selection);
    try {
      editor->Activate();
      editor->Edit();
    } catch (...) {
      change.commit();
      throw;
    }
    change.commit();
  }
  tell_cleared_sounds(sounding);
}

void designer_core::tell_cleared_sounds(const std::vector<TComponent*>& sounding) {
  const auto now = components();
  std::vector<std::string> cleared;
  for (auto* c : sounding)
    if (std::find(now.begin(), now.end(), c) != now.end() && !holds_sound(*c))
      cleared.push_back(c->Name());
  if (cleared.empty())
    return;
  std::string names;
  for (std::size_t i = 0; i < cleared.size(); ++i)
    names += (i ? ", " : "") + cleared[i];
  ShowMessage((cleared.size() == 1 ? "The sound of " + names + " was cleared"
                                   : "The sounds of " + names + " were cleared") +
              "; undo brings it back");
}

void designer_core::move(const std::vector<std::pair<TComponent*, design_position>>& moves) {
  part p;
  p.type = part::kind::move;
  std::vector<TComponent*> moved;
  for (const auto& [c, to] : moves) {
    if (c == m_form.get())
      throw EComponentError("The form itself has no place on the form");
    if (position_of(*c) != to) {
      p.moved.emplace_back(c->Name(), position_of(*c), to);
      moved.push_back(c);
    }
  }
  if (moved.empty())
    return;
  for (const auto& [c, to] : moves)
    c->SetDesignInfo(design_info(to));
  detail::change_record::push(*this, *m, several("Move", moved), std::move(p), names_of(m_selection));
}

void designer_core::move_selection(int dx, int dy) {
  std::vector<std::pair<TComponent*, design_position>> moves;
  for (auto* c : m_selection)
    if (c != m_form.get())
      moves.emplace_back(c, design_position{clamp_coordinate(c->DesignLeft() + dx), clamp_coordinate(c->DesignTop() + dy)});
  move(moves);
}

bool designer_core::can_undo() const noexcept { return !m->done.empty(); }
bool designer_core::can_redo() const noexcept { return !m->undone.empty(); }
std::string designer_core::undo_text() const { return m->done.empty() ? std::string() : m->done.back().text; }
std::string designer_core::redo_text() const { return m->undone.empty() ? std::string() : m->undone.back().text; }

void designer_core::apply(const step& s, bool backwards) {
  auto run = [&](const part& p) {
    switch (p.type) {
    case part::kind::whole_form: {
      stop();
      m_form = restore_form(backwards ? *p.form_before : *p.form_after);
      m_selection = {m_form.get()};
      break;
    }
    case part::kind::rename:
      find_component(backwards ? p.new_name : p.old_name).SetName(backwards ? p.old_name : p.new_name);
      break;
    case part::kind::move:
      for (const auto& [name, before, after] : p.moved)
        find_component(name).SetDesignInfo(design_info(backwards ? before : after));
      break;
    case part::kind::replace: {
      std::vector<TComponent*> going;
      std::vector<const component_state*> coming;
      for (const auto& r : p.replaced) {
        const auto& from = backwards ? r.after : r.before;
        const auto& to = backwards ? r.before : r.after;
        if (from)
          going.push_back(&find_component(from->name));
        if (to)
          coming.push_back(&*to);
      }
      m_selection = {m_form.get()};
      for (auto* c : going)
        delete c;
      std::sort(coming.begin(), coming.end(), [](auto* a, auto* b) { return a->index < b->index; });
      for (const auto* c : coming)
        restore_snapshot(*m_form, c->index, *c->bytes);
      break;
    }
    }
  };
  if (backwards)
    for (auto it = s.parts.rbegin(); it != s.parts.rend(); ++it)
      run(*it);
  else
    for (const auto& p : s.parts)
      run(p);
  std::vector<TComponent*> chosen;
  for (const auto& name : backwards ? s.selection_before : s.selection_after)
    if (auto* c = component_named(name))
      chosen.push_back(c);
  m_selection = chosen.empty() ? std::vector<TComponent*>{m_form.get()} : chosen;
}

void designer_core::undo() { step_over(true); }
void designer_core::redo() { step_over(false); }

void designer_core::step_over(bool backwards) {
  auto& from = backwards ? m->done : m->undone;
  auto& to = backwards ? m->undone : m->done;
  if (from.empty())
    throw EComponentError(backwards ? "Nothing to undo" : "Nothing to redo");
  const bool modified_before = modified();
  auto s = std::move(from.back());
  from.pop_back();
  apply(s, backwards);
  to.push_back(std::move(s));
  m->tell([](designer_observer& o) {
    o.form_changed();
    o.selection_changed();
  });
  if (modified() != modified_before)
    m->tell([&](designer_observer& o) { o.modified_changed(modified()); });
}

designer_core::change_group::change_group(designer_core& core, std::string text) : m_core(core) {
  auto& state = *core.m;
  if (state.group_depth++ == 0) {
    state.group = step{std::move(text), {}, names_of(core.selection()), names_of(core.selection())};
    state.group_modified_before = core.modified();
  }
}

designer_core::change_group::~change_group() {
  auto& state = *m_core.m;
  if (--state.group_depth > 0 || !state.group)
    return;
  auto s = std::move(*state.group);
  state.group.reset();
  if (s.parts.empty())
    return;
  s.selection_after = names_of(m_core.selection());
  state.record(std::move(s));
  if (m_core.modified() != state.group_modified_before)
    state.tell([&](designer_observer& o) { o.modified_changed(m_core.modified()); });
}

std::vector<inspector_row> designer_core::rows() { return inspector_rows(m_selection, this); }

namespace {

std::optional<int> play_verb(TComponentEditor& editor) {
  for (int i = 0; i < editor.GetVerbCount(); ++i)
    if (SameText(editor.GetVerb(i), "Play"))
      return i;
  return std::nullopt;
}

} // namespace

bool designer_core::can_play(TComponent& component) {
  auto editor = GetComponentEditor(component, this);
  return play_verb(*editor).has_value();
}

void designer_core::play(TComponent& component) {
  auto editor = GetComponentEditor(component, this);
  const auto verb = play_verb(*editor);
  if (!verb)
    throw EComponentError(component.Name() + " (" + std::string(component.ClassName()) + ") has no sound to play");
  editor->ExecuteVerb(*verb);
  m->auditioned = component.Name();
  m->tell([](designer_observer& o) { o.audition_changed(); });
}

void designer_core::stop() noexcept {
  // Only what was auditioned can play: a player is never started just to stop it.
  if (m->auditioned.empty())
    return;
  PlaySoundA(nullptr, nullptr, 0);
  m->tell([](designer_observer& o) { o.audition_changed(); });
}

audition_status designer_core::audition() const {
  audition_status out;
  out.component = m->auditioned;
  if (out.component.empty())
    return out;
  auto s = last_sound_status();
  out.playing = s.playing;
  out.warning = s.warning;
  out.error = s.error;
  return out;
}

void designer_core::Modified() {
  if (m->changing > 0 || m->changed_outside)
    return;
  m->changed_outside = true;
  m->tell([](designer_observer& o) { o.modified_changed(true); });
}

} // namespace designer
