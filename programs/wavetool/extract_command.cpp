// wavetool extract: a TWave's image from a form file back into a WAV file.
#include "commands.h"
#include "wave_files.h"

#include <Wave.h>
#include <vcl/FormFiles.h>
#include <vcl/Streams.h>

#include <cstdio>
#include <string>

namespace wavetool {
namespace {

constexpr const char* extract_help =
    "Usage: wavetool extract FORM [--component NAME] -o OUT.wav\n"
    "\n"
    "Reads FORM (binary or text) with the form reader and writes the image held by\n"
    "one of its TWave components to OUT.wav, byte for byte. --component names the\n"
    "TWave; it may be left out when the form holds exactly one.\n"
    "\n"
    "Exits 1 when the component holds no image or the form's image is not an\n"
    "acceptable wave image, 2 when a file cannot be read or written or the form is\n"
    "malformed, 64 on a wrong command line or an unknown component.\n";

int usage_error(const std::string& message) { return wavetool::usage_error("extract", extract_help, message); }

} // namespace

int run_extract(args a) {
  std::string form_path, component, output;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] == "--help" || a[i] == "-h") {
      std::fputs(extract_help, stdout);
      return exit_ok;
    }
    if (a[i] == "-o" || a[i] == "--component") {
      if (i + 1 == a.size())
        return usage_error(std::string(a[i]) + " needs a value");
      (a[i] == "-o" ? output : component) = a[i + 1];
      ++i;
    } else if (a[i].starts_with("-") || !form_path.empty()) {
      return usage_error("unexpected argument " + std::string(a[i]));
    } else {
      form_path = a[i];
    }
  }
  if (form_path.empty() || output.empty())
    return usage_error("FORM and -o OUT.wav are required");

  const auto root = read_form(form_path, "extract");
  if (!root)
    return exit_not_a_wave;
  const auto waves = waves_in(*root);
  TWave* wave = nullptr;
  for (auto* w : waves)
    if (component.empty() ? waves.size() == 1 : w->Name() == component)
      wave = w;
  if (!wave) {
    if (!component.empty())
      return usage_error(form_path + " holds no TWave named " + component);
    return usage_error(form_path + " holds " + std::to_string(waves.size()) +
                       " TWave components; choose one with --component");
  }
  const auto image = wave->Image();
  if (image.empty()) {
    std::fprintf(stderr, "wavetool extract: %s holds no image\n", wave->Name().c_str());
    return exit_not_a_wave;
  }
  SaveFileSafely(output, [&](TStream& out) { out.WriteBuffer(image.data(), static_cast<std::int32_t>(image.size())); });
  return exit_ok;
}

} // namespace wavetool
