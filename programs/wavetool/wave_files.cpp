// Opening WAV and form files for the subcommands.
#include "wave_files.h"

#include "commands.h"

#include <Wave.h>
#include <vcl/FormFiles.h>

#include <cstdio>

namespace wavetool {

bool is_form_file(const std::string& path) { return GetFormFileFormat(path) != TFormFileFormat::ffNone; }

int load_wave_file(TWave& wave, const std::string& path) {
  try {
    wave.LoadFromFile(path);
  } catch (const EWave& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return exit_not_a_wave;
  }
  return exit_ok;
}

std::unique_ptr<TComponent> read_form(const std::string& path, std::string_view command) {
  try {
    return ReadFormFile(path);
  } catch (const EWave& e) {
    std::fprintf(stderr, "wavetool %.*s: %s: %s\n", static_cast<int>(command.size()), command.data(), path.c_str(),
                 e.what());
    return nullptr;
  }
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

} // namespace wavetool
