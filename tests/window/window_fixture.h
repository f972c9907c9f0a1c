// The real window over the real core, for Qt Test under the offscreen platform: the
// design package loaded once, a private HOME and XDG directories, and prompts that a
// test answers in advance and reads back afterwards.
#pragma once

#include <design_surface.h>
#include <inspector_panel.h>
#include <main_window.h>
#include <palette_panel.h>
#include <test_form_dialog.h>
#include <window_prompts.h>

#include <designer_core.h>

#include <wav_builder.h>

#include <QPoint>
#include <QStringList>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace window_test {

using namespace formdesigner::window;

// Sets HOME and the XDG directories to a directory of this process's own (once), loads
// and registers mirlock (once). Call before the first core is made.
void prepare_process();
const std::string& private_home();

struct shown_box {
  box_kind kind;
  std::string title;
  std::string text;
};

// Answers given in advance; a question with no answer left is noted in unexpected and
// answered with the safe choice (cancel, no).
struct prompt_script {
  std::vector<shown_box> boxes;
  std::deque<unsaved_answer> unsaved;
  std::deque<bool> yes_no;
  std::deque<recovery_answer> recovery;
  std::deque<std::optional<std::string>> files;      // TOpenDialog
  std::deque<std::optional<std::string>> forms;      // Open
  std::deque<std::optional<save_choice>> save_as;    // Save As
  std::vector<std::string> dialog_titles;            // each TOpenDialog's title, filter, default ext
  std::vector<std::string> unexpected;

  std::vector<std::string> box_texts() const;
  // For a failure message: the first question nobody answered, "" when none.
  const char* first_unexpected() const { return unexpected.empty() ? "" : unexpected.front().c_str(); }
};
window_prompts answering(prompt_script& script);

// A designer window, shown, over its own core.
struct designer_window {
  designer_window();
  ~designer_window();

  designer::designer_core core;
  prompt_script prompts;
  std::unique_ptr<main_window> window;

  design_surface& surface() const { return window->surface(); }
  inspector_panel& inspector() const { return window->inspector(); }

  // Double-clicks the palette button of the class.
  void double_click_palette(const char* class_name) const;
  // A left click on a component, with modifiers.
  void click(const std::string& name, Qt::KeyboardModifiers mods = Qt::NoModifier) const;
  // Presses at p, moves to q in steps, releases there: a real drag on the surface.
  void drag(QPoint p, QPoint q) const;
  QPoint centre_of(const std::string& name) const;
  // Clicks the ellipsis of an inspector row; the dialog's answer must be in prompts.files.
  void click_ellipsis(const std::string& property) const;
  // The form as the core would save it, binary or text.
  test_support::bytes saved(bool as_text = false) const;
  // Lets queued calls (the inspector's edits) run.
  static void settle();
};

// The test dialog's rows: name, class and format of each component as read.
QStringList rows_of(const test_form_dialog& d);

// A WAV file with these format values and samples, written in a scratch directory of
// the test's own.
std::string wav_file(const std::string& name, const test_support::format& f, std::size_t sample_bytes);

} // namespace window_test
