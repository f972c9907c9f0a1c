// wavetool devices: the ALSA PCMs play -D takes, as aplay -L lists them.
#include "commands.h"
#include "report.h"
#include "standard_output.h"

#include <winmm/PlaySound.h>

#include <string>

namespace wavetool {
namespace {

constexpr const char* help = "Usage: wavetool devices\n"
                             "\n"
                             "Lists the ALSA PCMs that 'wavetool play -D DEVICE' takes, as 'aplay -L' does:\n"
                             "each name on a line of its own, ALSA's default marked '(default)', then its\n"
                             "description, indented. The list is what ALSA's configuration describes;\n"
                             "-D also takes other names it defines, such as plughw:1,0.\n"
                             "\n"
                             "Exits 3 when ALSA names no device (or cannot be loaded), 64 on a wrong command\n"
                             "line.\n";

int run(const command_line& line) {
  if (!line.operands.empty())
    throw usage_error("no operands are taken, not " + line.operands[0]);
  const auto devices = list_sound_devices();
  // A missing library and an empty list look the same here, hence the two causes in one message
  // and one exit code.
  if (devices.empty()) {
    report("devices", "ALSA names no sound device (or libasound cannot be loaded)");
    return exit_no_sound;
  }
  // The whole list is gathered first and written in one call.
  std::string out;
  for (const auto& d : devices) {
    out += d.name + (d.is_default ? " (default)\n" : "\n");
    // A description of several lines keeps each indented.
    std::string::size_type at = 0;
    // For "Card\nOutput" (11 characters) the first pass finds the break at 4, adds "Card" and
    // moves to 5; the second finds none, so substr runs to the end and at becomes 11, which stops
    // the loop. An empty description adds no line, and a final line break adds no blank one.
    while (at < d.description.size()) {
      const auto end = d.description.find('\n', at);
      out += "    " + d.description.substr(at, end - at) + "\n";
      at = end == std::string::npos ? d.description.size() : end + 1;
    }
  }
  write_out(out);
  return exit_ok;
}

} // namespace

const command devices_command{"devices", help, {}, run};

} // namespace wavetool
