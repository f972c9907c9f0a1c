// wavetool info: a file's format as TWave publishes it.
#include "commands.h"
#include "wave_files.h"

#include <Wave.h>

#include <cstdio>
#include <memory>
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
    "exits 2.\n"
    "\n"
    "A form file (binary or text) is read with the form reader instead, and each\n"
    "TWave in it gets one block: a '[Name]' line, then its properties; blocks are\n"
    "separated by an empty line. A form whose image is not an acceptable wave image\n"
    "exits 1; a malformed form exits 2.\n";

void print_properties(const TWave& wave) {
  for (const auto& p : TWave::StaticClass.Properties) {
    auto text = GetPropText(wave, p);
    if (p.PropType->Kind == TTypeKind::tkLString)
      text = "'" + text + "'";
    std::printf("%.*s = %s\n", static_cast<int>(p.Name.size()), p.Name.data(), text.c_str());
  }
}

int info_form(const std::string& path) {
  const auto root = read_form(path, "info");
  if (!root)
    return exit_not_a_wave;
  const auto waves = waves_in(*root);
  if (waves.empty())
    std::fprintf(stderr, "%s holds no TWave\n", path.c_str());
  for (std::size_t i = 0; i < waves.size(); ++i) {
    std::printf("%s[%s]\n", i ? "\n" : "", waves[i]->Name().c_str());
    print_properties(*waves[i]);
  }
  return exit_ok;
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
  const std::string path(a[0]);
  if (is_form_file(path))
    return info_form(path);
  TWave wave(nullptr);
  const int rc = load_wave_file(wave, path);
  print_properties(wave);
  return rc;
}

} // namespace wavetool
