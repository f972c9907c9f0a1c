// Opening WAV and form files for the subcommands.
#include "wave_files.h"

#include "commands.h"
#include "report.h"

#include <Wave.h>
#include <vcl/FormFiles.h>
#include <vcl/Streams.h>
#include <vcl/SysUtils.h>

namespace wavetool {

bool is_form_file(const std::string& path) { return GetFormFileFormat(path) != TFormFileFormat::ffNone; }

int load_wave_file(TWave& wave, const std::string& path, std::string_view command) {
  try {
    if (path == "-")
      wave.LoadFromStream(*OpenInputFile(path));
    else
      wave.LoadFromFile(path);
  } catch (const EWave& e) {
    return report_failure(command, path, e);
  }
  return exit_ok;
}

const std::string* form_file::parse_failure(const TComponent& component) const noexcept {
  for (const auto& [c, message] : unparsed)
    if (c == &component)
      return &message;
  return nullptr;
}

form_file read_form(const std::string& path) {
  form_file form;
  form.root = ReadFormFile(path, [&](TComponent& component, const Exception& e) {
    if (!dynamic_cast<const EWave*>(&e))
      return false;
    form.unparsed.emplace_back(&component, e.Message());
    return true;
  });
  return form;
}

namespace {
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
  if (auto* w = dynamic_cast<TWave*>(&root))
    out.push_back(w);
  collect_waves(root, out);
  return out;
}

TWave* find_wave(const std::vector<TWave*>& waves, std::string_view name) {
  for (auto* w : waves)
    if (SameText(w->Name(), name))
      return w;
  return nullptr;
}

} // namespace wavetool
