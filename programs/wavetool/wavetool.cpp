// wavetool: the command line for TWave: inspect, embed, extract, convert and play sounds.
#include "commands.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

constexpr const char* usage_text =
    "Usage: wavetool COMMAND [ARGS...]\n"
    "\n"
    "Commands:\n"
    "  info FILE        print the published properties of a WAV file, or of each\n"
    "                   TWave in a form file\n"
    "  embed [-o FORM] [--text] [NAME=]FILE.wav...\n"
    "                   write a form file holding one TWave per WAV file\n"
    "  extract FORM [--component NAME] -o OUT.wav\n"
    "                   write a TWave's image from a form file to a WAV file\n"
    "  convert IN OUT   convert a form file from binary to text or back\n"
    "  play FILE [--component NAME]\n"
    "                   play a WAV file, or a TWave of a form file, and wait for its end\n"
    "\n"
    "Run 'wavetool COMMAND --help' for a command's own options.\n"
    "\n"
    "Exit codes: 0 success, 1 not an acceptable wave image, 2 a file could not be\n"
    "opened, read or written, 3 the sound could not be played, 64 wrong command line.\n";

struct command {
  std::string_view name;
  int (*run)(wavetool::args);
};
constexpr command commands[] = {
    {"info", wavetool::run_info},
    {"embed", wavetool::run_embed},
    {"extract", wavetool::run_extract},
    {"convert", wavetool::run_convert},
    {"play", wavetool::run_play},
};

} // namespace

int wavetool::usage_error(std::string_view command, const char* help, const std::string& message) {
  std::fprintf(stderr, "wavetool %.*s: %s\n\n%s", static_cast<int>(command.size()), command.data(), message.c_str(),
               help);
  return exit_usage;
}

int main(int argc, char** argv) {
  std::vector<std::string_view> a(argv + 1, argv + argc);
  if (a.empty()) {
    std::fputs(usage_text, stderr);
    return wavetool::exit_usage;
  }
  if (a[0] == "--help" || a[0] == "-h" || a[0] == "help") {
    std::fputs(usage_text, stdout);
    return wavetool::exit_ok;
  }
  for (const auto& c : commands) {
    if (c.name != a[0])
      continue;
    try {
      return c.run(wavetool::args(a).subspan(1));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "wavetool: %s\n", e.what());
      return wavetool::exit_io_error;
    }
  }
  std::fprintf(stderr, "wavetool: unknown command '%.*s'\n\n%s", static_cast<int>(a[0].size()), a[0].data(),
               usage_text);
  return wavetool::exit_usage;
}
