// The window under test.
#include "window_fixture.h"

#include <form_builder.h>
#include <package_loader.h>
#include <scratch_dir.h>
#include <state_files.h>

#include <vcl/OpenDialog.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace window_test {

namespace {

test_support::scratch_dir& process_dir() {
  static test_support::scratch_dir dir;
  return dir;
}

std::vector<std::unique_ptr<designer::loaded_package>>& packages() {
  static std::vector<std::unique_ptr<designer::loaded_package>> loaded;
  return loaded;
}

// A queued nullopt and an empty queue both return nullopt, but the empty queue is also noted in
// unexpected. So a test queues nullopt to cancel a dialog on purpose, and a dialog it did not
// foresee still shows up.
template <class T> std::optional<T> next(std::deque<std::optional<T>>& answers, prompt_script& s, const char* what) {
  if (answers.empty()) {
    s.unexpected.emplace_back(what);
    return std::nullopt;
  }
  auto a = std::move(answers.front());
  answers.pop_front();
  return a;
}

} // namespace

const std::string& private_home() {
  static const std::string home = process_dir() / "home";
  return home;
}

void prepare_process() {
  static bool done = false;
  if (done)
    return;
  done = true;
  const auto& home = private_home();
  // The empty entry makes home itself, and create_directories makes missing parents such as .local
  // on the way.
  for (const char* sub : {"", "/.config", "/.local/state", "/.local/share", "/.cache", "/runtime"})
    std::filesystem::create_directories(home + sub);
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  ::setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
  // The XDG rules want the runtime directory open to its owner alone; permissions() replaces the
  // mode, so whatever the umask left for group and others goes.
  std::filesystem::permissions(home + "/runtime", std::filesystem::perms::owner_all);
  ::setenv("XDG_RUNTIME_DIR", (home + "/runtime").c_str(), 1);
  packages().push_back(designer::loaded_package::load(MIRLOCK_PATH, packages()));
  packages().back()->register_package();
}

std::vector<std::string> prompt_script::box_texts() const {
  std::vector<std::string> out;
  for (const auto& b : boxes)
    out.push_back(b.text);
  return out;
}

// The callbacks keep a reference to s, so s must outlive the prompts returned here. It also lets a
// test queue answers after the window is made, up to the moment the question comes.
window_prompts answering(prompt_script& s) {
  window_prompts p;
  p.show_box = [&s](box_kind kind, const std::string& title, const std::string& text) {
    s.boxes.push_back({kind, title, text});
  };
  p.ask_unsaved = [&s](const std::string&) {
    if (s.unsaved.empty()) {
      s.unexpected.emplace_back("ask_unsaved");
      return unsaved_answer::cancel;
    }
    auto a = s.unsaved.front();
    s.unsaved.pop_front();
    return a;
  };
  p.ask_yes_no = [&s](const std::string& question) {
    if (s.yes_no.empty()) {
      s.unexpected.push_back("ask_yes_no: " + question);
      return false;
    }
    bool a = s.yes_no.front();
    s.yes_no.pop_front();
    return a;
  };
  p.ask_recovery = [&s](const std::string& copy) {
    if (s.recovery.empty()) {
      s.unexpected.push_back("ask_recovery: " + copy);
      return recovery_answer::later;
    }
    const auto a = s.recovery.front();
    s.recovery.pop_front();
    return a;
  };
  p.choose_form_to_open = [&s] { return next(s.forms, s, "choose_form_to_open"); };
  p.choose_form_to_save = [&s](const std::string&, bool) { return next(s.save_as, s, "choose_form_to_save"); };
  p.choose_file = [&s](const TOpenDialog& d) {
    s.dialog_titles.push_back(d.Title() + "|" + d.Filter() + "|" + d.DefaultExt());
    return next(s.files, s, "choose_file");
  };
  return p;
}

// The comma runs prepare_process before state_directory, so HOME and the XDG variables are set by
// then. core is declared first, so this also comes before prompts and window are made.
designer_window::designer_window() : core((prepare_process(), designer::state_directory())) {
  window = std::make_unique<main_window>(core, answering(prompts));
  window->show();
  if (!QTest::qWaitForWindowExposed(window.get()))
    prompts.unexpected.emplace_back("the window was never shown");
}

// The core stops while the window still exists. The members then go in reverse order: window,
// prompts, core. So the script that the window's callbacks refer to outlives the window.
designer_window::~designer_window() {
  core.stop();
  window->close_without_asking();
}

void designer_window::double_click_palette(const char* class_name) const {
  auto* b = window->palette().button_for(designer::designer_core::find_palette_class(class_name));
  if (!b) {
    QFAIL("no palette button");
    return;
  }
  QTest::mouseDClick(b, Qt::LeftButton);
}

// An unknown name gives a point outside the surface. It is not (0, 0), which QTest takes as no
// position and replaces with the widget's centre.
QPoint designer_window::centre_of(const std::string& name) const {
  auto* c = core.component_named(name);
  return c ? design_surface::glyph_rect(*c).center() : QPoint(-1, -1);
}

void designer_window::click(const std::string& name, Qt::KeyboardModifiers mods) const {
  QTest::mouseClick(&surface(), Qt::LeftButton, mods, centre_of(name));
}

void designer_window::drag(QPoint p, QPoint q) const {
  auto* s = &surface();
  QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, p);
  constexpr int steps = 4;
  for (int i = 1; i <= steps; ++i) {
    // From (10, 10) to (30, 50) the moves land on (15, 20), (20, 30), (25, 40) and (30, 50).
    // Multiplying before dividing makes the last one exactly q, where the button is released.
    const QPoint at = p + (q - p) * i / steps;
    QMouseEvent move(QEvent::MouseMove, at, s->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s, &move);
  }
  QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, q);
}

void designer_window::click_ellipsis(const std::string& property) const {
  auto* dots = inspector().ellipsis_of(property);
  if (!dots) {
    QFAIL("no ellipsis for the property");
    return;
  }
  QTest::mouseClick(dots, Qt::LeftButton);
  settle();
}

test_support::bytes designer_window::saved(bool as_text) const {
  auto binary = test_support::write_form(core.form());
  if (!as_text)
    return binary;
  return test_support::to_bytes(test_support::to_text(binary));
}

// A handled event may post another, hence more than one pass. Nothing here waits, so a timer not
// yet due does not run.
void designer_window::settle() {
  for (int i = 0; i < 3; ++i)
    QCoreApplication::processEvents();
}

QStringList rows_of(const test_form_dialog& d) {
  QStringList out;
  for (int i = 0; i < d.components().topLevelItemCount(); ++i) {
    auto* item = d.components().topLevelItem(i);
    // One arg call with three texts fills the places at once, so a %2 inside a component's name
    // stays as it is.
    out << QStringLiteral("%1 %2 %3").arg(item->text(0), item->text(1), item->text(2));
  }
  return out;
}

// sample_bytes counts bytes, not frames: 8 make two frames of 16-bit stereo. The calls share one
// directory, so a name used twice overwrites the earlier file.
std::string wav_file(const std::string& name, const test_support::format& f, std::size_t sample_bytes) {
  static test_support::scratch_dir dir;
  const auto path = dir / name;
  const auto image = test_support::pcm_wav(f, test_support::pattern(sample_bytes));
  // The stream is a temporary, closed at the end of this statement, before the path is returned to
  // a reader.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                              static_cast<std::streamsize>(image.size()));
  return path;
}

} // namespace window_test
