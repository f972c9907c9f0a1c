// Edits: every change to the form that a person makes, each one undo step.
#include "change_record.h"
#include "design_positions.h"
#include "inspector_rows.h"

#include <vcl/Component.h>
#include <vcl/ComponentNames.h>
#include <vcl/Dialogs.h>
#include <vcl/Exceptions.h>
#include <vcl/Forms.h>
#include <vcl/Palette.h>
#include <vcl/Streams.h>
#include <vcl/SysUtils.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <functional>

namespace designer {
namespace {
namespace fs = std::filesystem;

constexpr const char* sound_flag = "HasWaveData";
constexpr const char* sound_file_property = "WaveLoadFile";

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

std::string several(std::string_view verb, const std::vector<TComponent*>& components) {
  if (components.size() == 1)
    return std::string(verb) + " " + components.front()->Name();
  return std::string(verb) + " " + std::to_string(components.size()) + " components";
}

} // namespace

TComponent& designer_core::drop(std::string_view class_name, std::optional<design_position> at) {
  TClass c = find_palette_class(class_name);
  if (!c)
    throw EComponentError("No component " + std::string(class_name) + " on the palette");
  const auto info = at ? design_info(*at) : free_design_place(*m_form);
  auto name = new_component_name(*m_form, c->ClassName);
  detail::change_record change(*this, "Drop " + name, {});
  TComponent* component = c->Create(m_form.get());
  try {
    component->SetName(name);
  } catch (...) {
    delete component;
    throw;
  }
  component->SetDesignInfo(info);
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
                       design_position{clamp_coordinate(at.left + design_grid_pitch * static_cast<int>(i)), at.top});
        dropped.push_back(&c);
        detail::change_record change(*this, "Load " + files[i], {&c});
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
          detail::step failed{{}, {}, m->group->selection_before, {}};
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

std::vector<TComponent*> designer_core::insert_components(const std::vector<std::vector<std::byte>>& forms,
                                                          int offset, const std::string& step_text) {
  // Every one is read before the form is touched: a refusal leaves it as it was.
  std::vector<std::unique_ptr<TComponent>> read;
  for (const auto& bytes : forms) {
    TCustomMemoryStream in(bytes);
    std::unique_ptr<TComponent> c(in.ReadComponent(nullptr));
    // A form file's whole text, copied out of an editor.
    if (dynamic_cast<const TForm*>(c.get()))
      throw EComponentError(c->Name() + " is a whole form (" + std::string(c->ClassName()) +
                            "), not components: open its file, or copy the components inside it");
    if (find_palette_class(c->ClassName()) != c->ClassType())
      throw EComponentError("No component " + std::string(c->ClassName()) + " on the palette");
    read.push_back(std::move(c));
  }
  if (read.empty())
    return {};
  detail::change_record change(*this, step_text, {});
  std::vector<TComponent*> inserted;
  for (auto& c : read) {
    if (!component_name_problem(*m_form, c->Name()).empty())
      c->SetName(new_component_name(*m_form, c->ClassName()));
    c->SetDesignInfo(design_info({clamp_coordinate(c->DesignLeft() + offset), clamp_coordinate(c->DesignTop() + offset)}));
    c->SetDesigning(true);
    m_form->InsertComponent(*c);
    inserted.push_back(c.release());
    change.created(*inserted.back());
  }
  m_selection = inserted;
  change.commit();
  notify_selection();
  return inserted;
}

void designer_core::remove(const std::vector<TComponent*>& components_to_delete) {
  // Each once, and only the form's own: anything else is not ours to delete (and may be
  // gone already, so it is never looked at).
  const auto all = components();
  std::vector<TComponent*> doomed;
  for (auto* c : components_to_delete) {
    if (c == m_form.get())
      throw EComponentError("The form itself cannot be deleted; a new form starts another");
    if (std::find(all.begin(), all.end(), c) == all.end())
      throw EComponentError("A component to delete is not on " + m_form->Name() + "; nothing was deleted");
    if (std::find(doomed.begin(), doomed.end(), c) == doomed.end())
      doomed.push_back(c);
  }
  if (doomed.empty())
    return;
  detail::change_record change(*this, several("Delete", doomed), doomed);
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

void designer_core::refuse_bad_name(const TComponent& component, const std::string& name) const {
  auto problem = component_name_problem(*m_form, name, &component);
  if (problem.empty())
    return;
  problem[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(problem[0])));
  throw EComponentError(problem);
}

void designer_core::rename(TComponent& component, const std::string& new_name) {
  const auto old_name = component.Name();
  if (new_name == old_name)
    return;
  refuse_bad_name(component, new_name);
  const auto selection_before = names_of(m_selection);
  component.SetName(new_name);
  detail::part p;
  p.type = detail::part::kind::rename;
  p.old_name = old_name;
  p.new_name = new_name;
  detail::change_record::push(*this, "Rename " + old_name + " to " + new_name, std::move(p), selection_before);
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
      refuse_bad_name(*c, value);
  change_selection("Set " + editor->GetName(), [&] {
    editor->Activate();
    editor->SetValue(value);
  });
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
  change_selection("Edit " + editor->GetName(), [&] {
    editor->Activate();
    editor->Edit();
  });
}

std::string designer_core::cleared_sounds(const std::vector<TComponent*>& sounding, std::string_view before) const {
  const auto now = components();
  std::vector<std::string> cleared;
  for (auto* c : sounding)
    if (std::find(now.begin(), now.end(), c) != now.end() && !holds_sound(*c))
      cleared.push_back(c->Name());
  if (cleared.empty())
    return {};
  std::string names;
  for (std::size_t i = 0; i < cleared.size(); ++i)
    names += (i ? ", " : "") + cleared[i];
  return std::string(before) + (cleared.size() == 1 ? "sound of " + names + " was cleared; undo brings it back"
                                                   : "sounds of " + names + " were cleared; undo brings them back");
}

void designer_core::change_selection(const std::string& text, const std::function<void()>& change_it) {
  const auto sounding = holding_sound(m_selection);
  std::string failure;
  {
    detail::change_record change(*this, text, m_selection);
    try {
      change_it();
    } catch (const Exception& e) {
      // What failed halfway is a step too: a load that failed has cleared the sound.
      change.commit();
      failure = e.Message();
      if (cleared_sounds(sounding, "").empty())
        throw;
    } catch (...) {
      change.commit();
      throw;
    }
    if (failure.empty())
      change.commit();
  }
  if (!failure.empty())
    throw EPropertyError(failure + "\n" + cleared_sounds(sounding, "The previous "));
  if (auto note = cleared_sounds(sounding, "The "); !note.empty())
    ShowMessage(note);
}

void designer_core::move(const std::vector<std::pair<TComponent*, design_position>>& moves) {
  detail::part p;
  p.type = detail::part::kind::move;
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
  detail::change_record::push(*this, several("Move", moved), std::move(p), names_of(m_selection));
}

void designer_core::move_selection(int dx, int dy) {
  std::vector<std::pair<TComponent*, design_position>> moves;
  for (auto* c : m_selection)
    if (c != m_form.get())
      moves.emplace_back(c, design_position{clamp_coordinate(c->DesignLeft() + dx), clamp_coordinate(c->DesignTop() + dy)});
  move(moves);
}

} // namespace designer
