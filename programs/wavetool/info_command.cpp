// wavetool info: a file's format as TWave publishes it.
#include "commands.h"

#include <Wave.h>

#include <cstdio>
#include <string>

namespace wavetool {
namespace {

constexpr const char* info_help =
    "Usage: wavetool info FILE\n"
    "\n"
    "Loads FILE (a WAV file) through TWave and prints its published properties as\n"
    "'Name = value' lines, in declaration order. When the file is not an acceptable\n"
    "wave image, prints the reason on stderr, still prints the properties (they show\n"
    "what the failed parse kept) and exits 1. A file that cannot be opened or read\n"
    "exits 2.\n";

void print_properties(const TWave& wave) {
  for (const auto& p : TWave::StaticClass.Properties) {
    auto text = GetPropText(wave, p);
    if (p.PropType->Kind == TTypeKind::tkLString)
      text = "'" + text + "'";
    std::printf("%.*s = %s\n", static_cast<int>(p.Name.size()), p.Name.data(), text.c_str());
  }
}

} // namespace

int run_info(args a) {
  if (a.size() == 1 && (a[0] == "--help" || a[0] == "-h")) {
    std::fputs(info_help, stdout);
    return exit_ok;
  }
  if (a.size() != 1 || a[0].starts_with("-")) {
    std::fputs(info_help, stderr);
    return exit_usage;
  }
  TWave wave(nullptr);
  int rc = exit_ok;
  try {
    wave.LoadFromFile(std::string(a[0]));
  } catch (const EWave& e) {
    std::fprintf(stderr, "%s\n", e.what());
    rc = exit_not_a_wave;
  }
  print_properties(wave);
  return rc;
}

} // namespace wavetool
