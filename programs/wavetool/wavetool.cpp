// wavetool: the command line for TWave: inspect, embed, extract, convert and play sounds.
#include "commands.h"
#include "report.h"
#include "standard_output.h"

#include <product_version.h>
#include <vcl/Exceptions.h>
#include <vcl/FormFiles.h>

#include <signal.h>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

// Dispatches a command line to one of six subcommands and turns the way it ends into the process's
// exit status. main installs the signal handlers before anything else, answers the top-level help
// and version requests itself, and otherwise looks the first argument up by name in the commands
// table. run parses the remaining arguments against that command's options, calls it, and maps
// exceptions to exit codes. The resulting code then passes through close_stdout, except for usage
// errors found by main, which return directly.
constexpr const char* usage_text =
    "Usage: wavetool COMMAND [ARGS...]\n"
    "       wavetool --help | --version\n"
    "\n"
    "Commands:\n"
    "  info FILE...     print the published properties, the encoding and the duration\n"
    "                   of WAV files, or of each TWave in form files\n"
    "  embed [-o FORM] [--text] [NAME=]FILE.wav...\n"
    "                   write a form file holding one TWave per WAV file\n"
    "  extract FORM [--component NAME] -o OUT.wav\n"
    "                   write a TWave's image from a form file to a WAV file\n"
    "  convert IN OUT   convert a form file from binary to text or back\n"
    "  play [--component NAME] [--loop | --once] [-D DEVICE] [-q] [-v GAIN] FILE...\n"
    "                   play WAV files, or the TWave components of form files, in\n"
    "                   turn and wait for their end (with --loop, until Ctrl-C), on\n"
    "                   ALSA's default or the DEVICE\n"
    "  devices          list the ALSA devices play -D takes, as aplay -L does\n"
    "\n"
    "Run 'wavetool COMMAND --help' for a command's own options. Options may stand\n"
    "anywhere among the operands, '--' ends them, and '-' names stdin or stdout.\n"
    "\n"
    "Files are replaced only once the new one is complete; an output that is one of\n"
    "the inputs is refused, and an interrupted write (Ctrl-C, SIGTERM, SIGHUP) leaves\n"
    "the old file and no temporary one.\n"
    "\n"
    "Messages go to stderr as 'wavetool COMMAND: FILE: message'.\n"
    "Exit codes: 0 success, 1 not an acceptable wave image, 2 a file could not be\n"
    "opened, read or written, 3 the sound could not be played, 64 wrong command line.\n"
    "With several files, the most serious failure decides (2 before 1).\n";

// main searches this table by exact name, so a new command is reachable once it is listed here;
// the summary in usage_text is separate and needs its own line.
constexpr const wavetool::command* commands[] = {
    &wavetool::info_command,    &wavetool::embed_command, &wavetool::extract_command,
    &wavetool::convert_command, &wavetool::play_command,  &wavetool::devices_command,
};

// Ctrl-C, a closed terminal or a kill: no temporary file is left behind, and the signal
// is raised again so that the parent sees how wavetool ended (a shell loop stops, $? is
// 128 + the signal).
extern "C" void on_interrupt(int signal_number) {
  // The removal has to come first, because raise ends the process: SA_RESETHAND has already put
  // the default action back. The signal is blocked while its handler runs, so it may take effect
  // only as the handler returns.
  RemovePendingSaveFile();
  raise(signal_number);
}

void handle_interrupts() {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction action {};
    // An ignored signal (nohup, a background job) stays ignored.
    if (sigaction(signal_number, nullptr, &action) != 0 || action.sa_handler == SIG_IGN)
      continue;
    // The struct still holds the old disposition from the query above, so handler, flags and mask
    // are all set anew before it is installed.
    action.sa_handler = on_interrupt;
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
  }
}

// string_view data need not end in a zero byte, so each view is printed with its length as the
// precision, which printf takes as an int.
int usage_failure(std::string_view prefix, std::string_view message, std::string_view help_for) {
  std::fprintf(stderr, "%.*s: %.*s\nTry '%.*s --help'.\n", static_cast<int>(prefix.size()), prefix.data(),
               static_cast<int>(message.size()), message.data(), static_cast<int>(help_for.size()), help_for.data());
  return wavetool::exit_usage;
}

int run(const wavetool::command& c, wavetool::args a) {
  const std::string prefix = "wavetool " + std::string(c.name);
  try {
    // Parsing stands inside the try, so a bad option ends as a usage message. The specific
    // handlers come before std::exception because the first matching one is taken.
    const auto line = wavetool::parse_command_line(a, c.options);
    if (line.help) {
      wavetool::write_out(c.help);
      return wavetool::exit_ok;
    }
    return c.run(line);
  } catch (const wavetool::usage_error& e) {
    return usage_failure(prefix, e.what(), prefix);
  } catch (const ESameFile& e) {
    return usage_failure(prefix, e.what(), prefix);
  } catch (const std::exception& e) {
    return wavetool::report_failure(c.name, {}, e);
  }
}

} // namespace

int main(int argc, char** argv) {
  handle_interrupts();
  const std::vector<std::string_view> a(argv + 1, argv + argc);
  if (a.empty())
    return usage_failure("wavetool", "no command given", "wavetool");
  if (a[0] == "--help" || a[0] == "-h" || a[0] == "help") {
    wavetool::write_out(usage_text);
    return wavetool::close_stdout("", wavetool::exit_ok);
  }
  if (a[0] == "--version") {
    wavetool::write_out("wavetool " + std::string(product_version) + "\n");
    return wavetool::close_stdout("", wavetool::exit_ok);
  }
  // subspan(1) drops the command's own name, so "convert a b" hands run just "a" and "b".
  for (const auto* c : commands)
    if (c->name == a[0])
      return wavetool::close_stdout(c->name, run(*c, wavetool::args(a).subspan(1)));
  // Both literals end in an opening quote that the next line closes, as in: unknown command
  // 'plya'.
  const char* what = a[0].starts_with("-") ? "unknown option '" : "unknown command '";
  return usage_failure("wavetool", what + std::string(a[0]) + "'", "wavetool");
}
