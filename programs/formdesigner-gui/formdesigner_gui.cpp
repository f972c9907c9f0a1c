// formdesigner-gui: the form designer in a window.
#include "deferred_icon_style.h"
#include "main_window.h"
#include "sound_preview_view.h"
#include "termination_signals.h"
#include "window_prompts.h"

#include <designer_core.h>
#include <package_loader.h>
#include <state_files.h>

#include <product_version.h>

#include <vcl/Component.h>

#include <QApplication>
#include <QTimer>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <thread>
#include <vector>

namespace {

constexpr int exit_ok = 0;
constexpr int exit_startup_failed = 2; // a package was refused or the form could not be opened
constexpr int exit_usage = 64;

constexpr const char* usage_text =
    "Usage: formdesigner-gui [--package PATH]... [--select NAME]\n"
    "                        [--screenshot PNG | --exit-when-shown] [--] [FORM]\n"
    "\n"
    "The form designer in a window: loads each design-only package, calls its\n"
    "Register, and shows the form in FORM (binary or text), else an empty form\n"
    "Form1.\n"
    "\n"
    "Options:\n"
    "  --package PATH    load the design package at PATH (repeatable, in order);\n"
    "                    without it, the installed packages load\n"
    "  --select NAME     select the component NAME once the form is open\n"
    "  --screenshot PNG  write a picture of the window to PNG once it is shown, and\n"
    "                    exit\n"
    "  --exit-when-shown exit once the window is shown and painted (to time the\n"
    "                    start)\n"
    "  -h, --help        show this text\n"
    "  --version         show the version\n"
    "Options with one dash (-platform NAME, -style NAME, ...) are Qt's own.\n"
    "\n"
    "On SIGHUP or SIGTERM unsaved changes go to a recovery copy, as in formdesigner,\n"
    "and the next start offers to restore it. Exit codes: 0 closed, 2 a package was\n"
    "refused or FORM could not be opened, 64 wrong command line; ended by SIGHUP or\n"
    "SIGTERM, it dies of that signal.\n";

struct options {
  std::vector<std::string> packages;
  std::string form;
  std::string select;
  std::string screenshot;
  bool exit_when_shown = false;
};

// Qt's options that take a value, so that the value is not taken for FORM.
bool qt_option_takes_value(std::string_view a) {
  constexpr std::string_view with_value[] = {"-platform", "-platformpluginpath", "-platformtheme", "-plugin",
                                             "-qwindowgeometry", "-qwindowicon", "-qwindowtitle", "-style",
                                             "-stylesheet", "-session", "-display", "-geometry", "-title",
                                             "-name"};
  return std::find(std::begin(with_value), std::end(with_value), a) != std::end(with_value);
}

int usage_error(const std::string& what) {
  std::fprintf(stderr, "formdesigner-gui: %s\nTry 'formdesigner-gui --help'.\n", what.c_str());
  return exit_usage;
}

// Our own options; those with one dash are left to Qt. -1 to go on, else an exit code.
int parse(int argc, char** argv, options& opt) {
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    const auto value = [&](std::string& out) {
      if (i + 1 == argc)
        return false;
      out = argv[++i];
      return true;
    };
    if (!options_done && a == "--package") {
      if (!value(opt.packages.emplace_back()))
        return usage_error("--package needs a PATH");
      continue;
    }
    if (!options_done && a == "--select") {
      if (!value(opt.select))
        return usage_error("--select needs a NAME");
      continue;
    }
    if (!options_done && a == "--screenshot") {
      if (!value(opt.screenshot))
        return usage_error("--screenshot needs a file");
      continue;
    }
    if (!options_done && a == "--exit-when-shown") {
      opt.exit_when_shown = true;
      continue;
    }
    if (!options_done && a.size() > 1 && a[0] == '-' && a[1] != '-') {
      if (qt_option_takes_value(a))
        ++i;
      continue;
    }
    if (!options_done && a == "--") {
      options_done = true;
      continue;
    }
    if (opt.form.empty() && (options_done || !a.starts_with("-"))) {
      opt.form = a;
      continue;
    }
    return usage_error(opt.form.empty() ? "unknown option '" + std::string(a) + "'"
                                        : "one FORM only, not also '" + std::string(a) + "'");
  }
  return -1;
}

// Loads and registers the packages named, or else the installed ones; false when one is refused.
bool load_packages(const options& opt, designer::package_list& packages) {
  try {
    packages = designer::load_design_packages(opt.packages, "formdesigner-gui");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "formdesigner-gui: %s\n", e.what());
    return false;
  }
  return true;
}

// The window's whole life; ended_by is the SIGTERM or SIGHUP that ended it. The widgets
// are built while opened, the form's read, may still be going on.
int run_window(const options& opt, designer::designer_core& core, std::future<std::string>& opened, int& ended_by) {
  formdesigner::window::main_window window(core, {}, formdesigner::window::main_window::unattached);
  if (opened.valid())
    if (const auto failure = opened.get(); !failure.empty()) {
      std::fprintf(stderr, "formdesigner-gui: %s\n", failure.c_str());
      return exit_startup_failed;
    }
  if (!opt.select.empty()) {
    auto* c = core.component_named(opt.select);
    if (!c) {
      std::fprintf(stderr, "formdesigner-gui: no component %s on %s\n", opt.select.c_str(), core.form().Name().c_str());
      return exit_startup_failed;
    }
    core.select({c});
  }
  window.attach();
  window.set_prompts(formdesigner::window::qt_prompts(&window));
  formdesigner::window::termination_signals watch([&](int sig) { window.end_by_signal(sig); });
  window.show();
  // Outlives the block: the timers and the connection below call take from exec().
  bool taken = false;
  if (!opt.screenshot.empty() || opt.exit_when_shown) {
    const auto take = [&] {
      if (std::exchange(taken, true))
        return;
      const QPixmap painted = window.grab();
      if (!opt.screenshot.empty() && !painted.save(QString::fromStdString(opt.screenshot), "PNG"))
        std::fprintf(stderr, "formdesigner-gui: cannot write %s\n", opt.screenshot.c_str());
      window.close_without_asking();
    };
    // A picture shows the selected sound's waveform, not "Computing…"; a start that is
    // only timed ends at the first paint.
    auto* preview = window.findChild<formdesigner::window::sound_preview_view*>();
    if (!opt.screenshot.empty() && preview && preview->isVisible() && !preview->preview()) {
      QObject::connect(preview, &formdesigner::window::sound_preview_view::preview_ready, &window, take,
                       Qt::QueuedConnection);
      QTimer::singleShot(5000, &window, take);
    } else {
      QTimer::singleShot(0, &window, take);
    }
  } else {
    QTimer::singleShot(0, &window, [&] { window.offer_recovery(); });
  }
  const int status = QApplication::exec();
  ended_by = window.ended_by_signal();
  return status == 0 ? exit_ok : status;
}

} // namespace

int main(int argc, char** argv) {
  // --help and --version need no display.
  for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
    const std::string_view a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(usage_text, stdout);
      return exit_ok;
    }
    if (a == "--version") {
      std::printf("formdesigner-gui %s\n", product_version);
      return exit_ok;
    }
  }
  options opt;
  if (const int done = parse(argc, argv, opt); done >= 0)
    return done;
  designer::package_list packages;
  if (!load_packages(opt, packages))
    return exit_startup_failed;
  // The font configuration takes as long to read as Qt takes to connect to the display:
  // read it meanwhile, so that the first text drawn does not wait for it. From here on
  // the program goes on to the window.
  std::jthread fonts([] { FcInit(); });
  // After the packages, so the form, whose code they hold, goes first.
  designer::designer_core core(designer::state_directory());
  // The form is read while Qt starts: nothing else touches the core until the read is over.
  std::future<std::string> opened;
  if (!opt.form.empty())
    opened = std::async(std::launch::async, [&]() -> std::string {
      try {
        core.open(opt.form);
        return {};
      } catch (const std::exception& e) {
        return e.what();
      }
    });
  QApplication app(argc, argv);
  fonts.join();
  QApplication::setApplicationName(QStringLiteral("formdesigner-gui"));
  QApplication::setApplicationDisplayName(QStringLiteral("Wave Form Designer"));
  QApplication::setDesktopFileName(QStringLiteral("formdesigner-gui"));
  QApplication::setStyle(new formdesigner::window::deferred_icon_style(QApplication::style()));
  int ended_by = 0;
  const int status = run_window(opt, core, opened, ended_by);
  if (ended_by > 0) {
    // Die of the signal, as the terminal designer does; the unsaved work is safe by now.
    std::fflush(nullptr);
    std::signal(ended_by, SIG_DFL);
    std::raise(ended_by);
  }
  return status;
}
