// The document: a new form, opening, saving, recovery copies and recent files.
#include "core_state.h"
#include "file_names.h"
#include "recent_files.h"
#include "sound_file_hint.h"
#include "state_files.h"

#include <vcl/ComponentNames.h>
#include <vcl/Exceptions.h>
#include <vcl/FormFiles.h>
#include <vcl/FormText.h>
#include <vcl/Forms.h>
#include <vcl/Streams.h>
#include <vcl/SysUtils.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <regex>

namespace designer {
namespace {
namespace fs = std::filesystem;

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

// The note of a recovery copy, when it is one.
std::optional<recovery_note> noted_recovery_copy(const std::string& state_dir, const std::string& copy) {
  std::error_code ec;
  for (auto& n : recovery_notes(state_dir))
    if (fs::equivalent(n.copy, copy, ec))
      return std::move(n);
  return std::nullopt;
}

} // namespace

bool designer_core::modified() const noexcept {
  return m->changed_outside || !m->history.at_saved();
}

std::uint64_t designer_core::change_count() const noexcept { return m->changes; }

void designer_core::replace_form(std::unique_ptr<TComponent> form) {
  stop();
  m_selection = {form.get()};
  m_form = std::move(form);
  ++m->changes;
  m->history.clear();
  m->group.reset();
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

open_result designer_core::open(const std::string& name) { return adopt(read_form(name)); }

form_read designer_core::read_form(const std::string& name) {
  const auto path = file_path(name);
  // The reader's own refusal of a sound would not say what to do with it.
  if (auto hint = sound_given_as_form(path); !hint.empty())
    throw EFOpenError(hint);
  form_read read{path, GetFormFileFormat(path) == TFormFileFormat::ffText, nullptr, {}};
  // A component that refuses its value (an image that does not parse) keeps what it
  // was given, and the rest of the form still opens.
  read.form = ReadFormFile(path, [&](TComponent& component, const Exception& e) {
    read.result.refused.push_back(component.Name() + ": " + e.Message());
    return true;
  });
  // Names find components: the reader lets an application's unnamed ones through, but
  // the designer could not tell them apart.
  const auto& form = *read.form;
  for (int i = -1; i < form.ComponentCount(); ++i) {
    const auto& c = i < 0 ? form : *form.Components(i);
    if (auto problem = component_name_problem(form, c.Name(), &c); !problem.empty())
      throw EReadError(path + ": " + (c.Name().empty() ? "a " + std::string(c.ClassName()) : c.Name()) + ": " +
                       problem + "; name it in the text form");
  }
  return read;
}

open_result designer_core::adopt(form_read read) { return adopt(std::move(read), true); }

open_result designer_core::read_form_file(const std::string& path, bool note_as_recent) {
  return adopt(read_form(path), note_as_recent);
}

open_result designer_core::adopt(form_read read, bool note_as_recent) {
  if (!read.form)
    throw EReadError(read.path + ": nothing was read");
  read.form->SetDesigning(true);
  replace_form(std::move(read.form));
  m_file_name = read.path;
  m_as_text = read.as_text;
  if (note_as_recent)
    note_recent_file(m->state_dir, read.path);
  m->tell([](designer_observer& o) {
    o.form_replaced();
    o.file_changed();
    o.selection_changed();
    o.modified_changed(false);
  });
  return std::move(read.result);
}

void designer_core::check_save_target(const std::string& path) { refuse_to_replace_other_data(path); }

void designer_core::save(const std::string& path, bool as_text, const std::atomic<bool>* cancel) {
  const auto image = prepare_save(path, as_text);
  write_save(image, cancel);
  note_saved(image);
}

save_image designer_core::prepare_save(const std::string& path, bool as_text) const {
  refuse_to_replace_other_data(path);
  auto bytes = std::make_shared<TMemoryStream>();
  bytes->WriteComponent(m_form.get());
  return {path, as_text, std::move(bytes), m->changes};
}

void designer_core::write_save(const save_image& image, const std::atomic<bool>* cancel) {
  const auto bytes = image.bytes->Bytes();
  SaveFileSafely(
      image.path,
      [&](TStream& out) {
        if (image.as_text) {
          TCustomMemoryStream in(bytes);
          ObjectBinaryToText(in, out);
          return;
        }
        // In pieces, so that a cancel is heard while a big sound is written.
        constexpr std::size_t piece = std::size_t{1} << 20;
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
          const auto n = std::min(piece, bytes.size() - at);
          out.WriteBuffer(bytes.data() + at, static_cast<std::int32_t>(n));
        }
      },
      {.Cancel = cancel});
}

void designer_core::note_saved(const save_image& image) {
  const bool was_modified = modified();
  m_file_name = image.path;
  m_as_text = image.as_text;
  // A change made while the file was written is not in it: the form stays unsaved, and
  // no undo leads back to what the file holds, since the steps cannot tell.
  if (image.changes == m->changes) {
    m->history.mark_saved();
    m->changed_outside = false;
  } else {
    m->history.forget_saved();
  }
  m->file_holds_other_work = false;
  note_recent_file(m->state_dir, image.path);
  m->tell([](designer_observer& o) { o.file_changed(); });
  if (was_modified != modified())
    m->tell([&](designer_observer& o) { o.modified_changed(modified()); });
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
        note_recovery_copy(m->state_dir, place, m_file_name);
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

std::string designer_core::recovery_copy_form_file(const std::string& copy) const {
  const auto note = noted_recovery_copy(m->state_dir, copy);
  return note ? note->form_file : std::string();
}

void designer_core::discard_recovery_copy(const std::string& copy) {
  // Only what the designer wrote itself is removed: a path typed by mistake stays.
  const auto note = noted_recovery_copy(m->state_dir, copy);
  if (!note)
    throw EFOpenError(copy + " is not a noted recovery copy; it is left as it is");
  std::error_code ec;
  if (!fs::remove(note->copy, ec) && ec)
    throw EFCreateError("Cannot remove the recovery copy " + copy + ": " + ec.message());
  forget_recovery_copy(m->state_dir, note->copy);
}

open_result designer_core::recover(const std::string& copy) {
  const auto note = noted_recovery_copy(m->state_dir, copy);
  static const std::regex suffix(R"(\.save(-[0-9]+)?$)");
  if (!note && !std::regex_search(fs::path(copy).filename().string(), suffix))
    throw EFOpenError(copy + " is not a recovery copy (FILE.save)");
  auto result = read_form_file(file_path(copy), false);
  // The file the form had when the copy was written; a copy never noted comes back
  // without one, to be saved under a name chosen then.
  m_file_name = note ? note->form_file : std::string();
  if (!m_file_name.empty())
    note_recent_file(m->state_dir, m_file_name);
  m->history.forget_saved();
  std::error_code ec;
  m->file_holds_other_work = !m_file_name.empty() && fs::exists(m_file_name, ec);
  if (!fs::remove(copy, ec) || ec)
    result.notes.push_back(copy + " could not be removed: " + ec.message());
  forget_recovery_copy(m->state_dir, note ? note->copy : copy);
  m->tell([](designer_observer& o) {
    o.file_changed();
    o.modified_changed(true);
  });
  return result;
}

std::vector<std::string> designer_core::recent_files() const { return read_recent_files(m->state_dir); }

} // namespace designer
