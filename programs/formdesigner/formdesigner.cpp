// formdesigner: the form designer for a person at a terminal, or for a piped script.
#include "command_words.h"
#include "designer_session.h"
#include "line_source.h"
#include "signal_watch.h"

#include <file_names.h>
#include <package_loader.h>
#include <state_files.h>

#include <product_version.h>

#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Exit codes.
constexpr int exit_ok = 0;
constexpr int exit_command_failed = 1; // some command showed an error box
constexpr int exit_startup_failed = 2; // a package was refused or the form could not be opened
constexpr int exit_usage = 64;

constexpr const char* usage_text =
    "Usage: formdesigner [--package PATH]... [--] [FORM]\n"
    "\n"
    "Loads each design-only package, calls its Register and reads designer commands,\n"
    "one per line, from the terminal or from a piped script. Type 'help' for the\n"
    "commands. Starts with the form in FORM (binary or text), else an empty form\n"
    "Form1.\n"
    "\n"
    "Options:\n"
    "  --package PATH   load the design package at PATH (repeatable, in order);\n"
    "                   without it, the installed packages load\n"
    "  -h, --help       show this text\n"
    "  --version        show the version\n"
    "\n"
    "At a terminal the line is edited with libedit: Up and Down walk the history\n"
    "(kept in $XDG_STATE_HOME/formdesigner/history, by default\n"
    "~/.local/state/formdesigner/history), Tab completes, Ctrl-C cancels the line, a\n"
    "dialog, a question or a save, and unsaved changes are asked about before they\n"
    "would be lost. In a script a command that would drop them is an error unless\n"
    "given --discard. On SIGHUP or SIGTERM unsaved changes go to a recovery copy\n"
    "(FORM.save, or Form1.dfm.save in the state directory), named on stderr, and the\n"
    "next start mentions it; the command 'recover' brings it back.\n"
    "\n"
    "Exit codes: 0 every command succeeded, 1 some command reported an error or\n"
    "unsaved changes were left, 2 a package was refused or FORM could not be opened,\n"
    "64 wrong command line. Ended by SIGHUP or SIGTERM, it dies of that signal (a\n"
    "shell shows 129 or 143).\n";

struct options {
  std::vector<std::string> packages;
  std::string form;
};

// The session from its packages to its end; ended_by is the SIGHUP or SIGTERM that
// ended it. Everything it loaded is gone when it returns.
int design(options& opt, const std::string& state_dir, int& ended_by) {
  designer::package_list packages;
  try {
    packages = designer::load_design_packages(opt.packages, "formdesigner");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "formdesigner: %s\n", e.what());
    return exit_startup_failed;
  }

  std::unique_ptr<formdesigner::line_source> input;
  if (isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1) {
    const auto history = designer::make_state_directory(state_dir) ? state_dir + "/history" : std::string();
    try {
      input = formdesigner::make_terminal_line_source(STDIN_FILENO, STDOUT_FILENO, history, std::cout);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "formdesigner: %s; reading plain lines\n", e.what());
    }
  }
  if (!input) // typed at a terminal but shown elsewhere is still a person, without editing
    input = formdesigner::make_plain_line_source(STDIN_FILENO, isatty(STDIN_FILENO) == 1, std::cout);
  // Declared after the packages, so the form and its components, whose code the
  // packages hold, are gone before any package is unloaded.
  formdesigner::designer_session session(*input, std::cout, std::cerr, packages, state_dir);
  if (!opt.form.empty()) {
    try {
      session.open(opt.form);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "formdesigner: %s\n", designer::shown_file_names(e.what()).c_str());
      return exit_startup_failed;
    }
  }
  const int failures = session.run();
  ended_by = session.ended_by_signal();
  return failures == 0 ? exit_ok : exit_command_failed;
}

} // namespace

int main(int argc, char** argv) {
  options opt;
  std::vector<std::string_view> args(argv + 1, argv + argc);
  const auto usage_error = [](const std::string& what) {
    std::fprintf(stderr, "formdesigner: %s\nTry 'formdesigner --help'.\n", what.c_str());
    return exit_usage;
  };
  bool options_done = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!options_done && (args[i] == "--help" || args[i] == "-h")) {
      std::fputs(usage_text, stdout);
      return exit_ok;
    }
    if (!options_done && args[i] == "--version") {
      std::printf("formdesigner %s\n", product_version);
      return exit_ok;
    }
    if (!options_done && args[i] == "--package") {
      if (i + 1 == args.size())
        return usage_error("--package needs a PATH");
      opt.packages.emplace_back(args[++i]);
      continue;
    }
    if (!options_done && args[i] == "--") {
      options_done = true;
      continue;
    }
    // "-" is a file of that name, as after "--": standard input carries the commands.
    if (opt.form.empty() && (options_done || !args[i].starts_with("-") || args[i] == "-")) {
      opt.form = args[i];
      continue;
    }
    return usage_error(opt.form.empty() ? "unknown option '" + std::string(args[i]) + "'"
                                        : "one FORM only, not also '" + std::string(args[i]) + "'");
  }

  std::setlocale(LC_CTYPE, ""); // line editing and box widths follow the user's character set
  formdesigner::signals::install();
  const auto state_dir = designer::state_directory();
  for (const auto& copy : designer::recovery_copies(state_dir))
    std::fprintf(stderr, "formdesigner: unsaved work from an earlier session was saved to %s; 'recover %s' opens it\n",
                 copy.c_str(), formdesigner::quote_word(copy).c_str());

  int ended_by = 0;
  const int status = design(opt, state_dir, ended_by);
  if (ended_by) {
    // Die of the signal, so the parent sees how the designer ended (a shell loop
    // stops); the unsaved work is safe by now.
    std::fflush(nullptr);
    std::signal(ended_by, SIG_DFL);
    std::raise(ended_by);
  }
  return status;
}
