// Opening WAV and form files for the subcommands.
#include "wave_files.h"

#include "commands.h"
#include "report.h"

#include <Wave.h>
#include <vcl/FormFiles.h>
#include <vcl/Streams.h>
#include <vcl/SysUtils.h>
#include <winmm/PlaySound.h>
#include <winmm/format/wave_format.h>

#include <filesystem>
#include <variant>

namespace wavetool {

// Tells form files from others, loads WAV images and reads forms with the sounds in them. A WAV
// load yields a status, an error and warnings, which load_wave_file reports before handing back
// the status; the caller may still use the image held in the TWave. For forms, read_form keeps the
// tree together with the parse failures of single components, waves_in flattens the tree into a
// list, and find_wave picks from that list by name.
bool is_form_file(const std::string& path) { return GetFormFileFormat(path) != TFormFileFormat::ffNone; }

void refuse_to_replace_other_kind(const std::string& output, bool writing_form,
                                  const std::vector<std::string>& inputs) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Only an existing regular file with content is protected. The last test of ec catches a
  // file_size that failed, whose result is not 0.
  if (IsStreamInput(output) || !fs::is_regular_file(output, ec) || fs::file_size(output, ec) == 0 || ec)
    return;
  // An output that is also one of the inputs may change kind, as in a conversion in place;
  // equivalent compares the files themselves, so a different spelling of the path still matches.
  for (const auto& input : inputs)
    if (fs::equivalent(output, input, ec))
      return;
  bool form = false;
  try {
    form = is_form_file(output);
  } catch (const EFOpenError&) {
    return; // cannot tell; the write itself reports what it meets
  }
  if (form == writing_form)
    return;
  throw usage_error(output + (writing_form ? " holds something other than a form" : " holds a form") +
                    "; it is not replaced. Remove it first, or write under another name");
}

load_outcome load_wave(TWave& wave, const std::string& path, image_use use) {
  load_outcome outcome;
  try {
    if (IsStreamInput(path))
      wave.LoadFromStream(*OpenInputFile(path));
    else
      wave.LoadFromFile(path);
  } catch (const EWave& e) {
    // The parser's word for no bytes at all is that it could not open them.
    if (wave.Image().empty())
      return {exit_not_a_wave, "the file is empty (" + e.Message() + ")", {}};
    // A sound to be stored must satisfy TWave's parser. One to be played is an error only if the
    // player refuses the image too; otherwise the parser's complaint becomes a warning.
    if (use == image_use::stored || !winmm::sound_image_refusal(wave.Image().data()).empty())
      return {exit_not_a_wave, e.Message(), {}};
    outcome.warnings.push_back("TWave's parser refuses it (" + e.Message() + "), but the player plays it");
  }
  // Reached after a clean load and after a refusal the player does not share, so both get these
  // warnings.
  for (auto& warning : image_warnings(wave, use))
    outcome.warnings.push_back(std::move(warning));
  return outcome;
}

int load_wave_file(TWave& wave, const std::string& path, std::string_view command, image_use use) {
  const auto loaded = load_wave(wave, path, use);
  if (!loaded.error.empty())
    report(command, path, loaded.error);
  for (const auto& warning : loaded.warnings)
    report(command, path, "warning: " + warning);
  return loaded.status;
}

std::vector<std::string> image_warnings(const TWave& wave, image_use use) {
  const auto scanned = winmm::scan_wave_image(wave.Image());
  const auto* layout = std::get_if<winmm::wave_layout>(&scanned);
  if (!layout)
    return {};
  std::vector<std::string> warnings;
  // A header claiming 1000 bytes over 600 present is warned about; a claim that is smaller or
  // equal is not.
  if (layout->declared_data_size > layout->data.size())
    warnings.push_back("data chunk claims " + std::to_string(layout->declared_data_size) + " bytes, file holds " +
                       std::to_string(layout->data.size()));
  // The player tells these itself when the sound has played.
  if (auto odd = winmm::layout_warning(*layout); !odd.empty() && use != image_use::played)
    warnings.push_back(std::move(odd));
  return warnings;
}

void warn_if_cut(std::string_view command, std::string_view where, const TWave& wave, image_use use) {
  for (const auto& warning : image_warnings(wave, use))
    report(command, where, "warning: " + warning);
}

// Matches by address, not by name, so two components with the same name stay apart. The message
// returned belongs to this form_file and must not outlive it.
const std::string* form_file::parse_failure(const TComponent& component) const noexcept {
  for (const auto& [c, message] : unparsed)
    if (c == &component)
      return &message;
  return nullptr;
}

form_file read_form(const std::string& path) {
  form_file form;
  form.root = ReadFormFile(path, [&](TComponent& component, const Exception& e) {
    // Only EWave is noted and answered with true; for other exceptions the callback declines with
    // false.
    if (!dynamic_cast<const EWave*>(&e))
      return false;
    form.unparsed.emplace_back(&component, e.Message());
    return true;
  });
  return form;
}

namespace {
// Depth first, each parent before its children, and it descends into a TWave's own children too.
// This order is the one in which the sounds play.
void collect_waves(TComponent& c, std::vector<TWave*>& out) {
  for (int i = 0; i < c.ComponentCount(); ++i) {
    auto* child = c.Components(i);
    if (auto* w = dynamic_cast<TWave*>(child))
      out.push_back(w);
    collect_waves(*child, out);
  }
}
} // namespace

std::vector<TWave*> waves_in(TComponent& root) {
  std::vector<TWave*> out;
  // collect_waves looks only at what lies below the component it is given, so the root is tested
  // here.
  if (auto* w = dynamic_cast<TWave*>(&root))
    out.push_back(w);
  collect_waves(root, out);
  return out;
}

// When several components share the name, the first in list order wins; null means no match.
TWave* find_wave(const std::vector<TWave*>& waves, std::string_view name) {
  for (auto* w : waves)
    if (SameText(w->Name(), name))
      return w;
  return nullptr;
}

} // namespace wavetool
