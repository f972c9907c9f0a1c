// A save of a big form: a busy cursor, a progress dialog whose Cancel stops the save and
// leaves the file on disk whole.
#include "window_fixture.h"

#include <structure_view.h>

#include <scratch_dir.h>

#include <QAction>
#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <functional>

using namespace window_test;
using namespace test_support;

Q_DECLARE_METATYPE(unsaved_answer)

namespace {

// Into the form's one TWave, a sound big enough that its save is still writing when the
// test acts; the load's message is dropped.
void load_a_big_sound(designer_window& w) {
  w.prompts.files.push_back(wav_file("big.wav", {1, 2, 44100, 176400, 4, 16}, std::size_t{48} << 20));
  w.click_ellipsis("WaveLoadFile");
  w.prompts.boxes.clear();
}

} // namespace

class progress_test : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { prepare_process(); }

  void cancel_stops_the_save_and_keeps_the_old_file_data();
  void cancel_stops_the_save_and_keeps_the_old_file();
  void an_edit_during_a_save_stays_unsaved_data();
  void an_edit_during_a_save_stays_unsaved();
  void an_edit_during_an_open_is_asked_about_data();
  void an_edit_during_an_open_is_asked_about();
  void a_big_form_opens_beside_a_progress_dialog();
  void a_close_during_a_save_waits_for_it_data();
  void a_close_during_a_save_waits_for_it();
};

void progress_test::cancel_stops_the_save_and_keeps_the_old_file_data() {
  QTest::addColumn<bool>("cancelled");
  QTest::newRow("cancelled") << true;
  QTest::newRow("let run") << false;
}

void progress_test::cancel_stops_the_save_and_keeps_the_old_file() {
  QFETCH(bool, cancelled);
  scratch_dir dir;
  const auto form = dir / "big.dfm";
  designer_window w;
  w.double_click_palette("TWave");
  w.prompts.save_as.push_back(save_choice{form, false});
  w.window->action(QStringLiteral("file_save_as"))->trigger();
  const auto old = read_file(form);
  load_a_big_sound(w);
  w.window->set_progress_delay(0);
  bool saw_dialog = false;
  bool busy = false;
  QTimer watch;
  watch.setInterval(0);
  connect(&watch, &QTimer::timeout, [&] {
    busy = busy || (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
    if (auto* p = w.window->findChild<QProgressDialog*>(QStringLiteral("work_progress")); p && p->isVisible()) {
      saw_dialog = true;
      if (cancelled)
        p->cancel();
    }
  });
  watch.start();
  w.window->action(QStringLiteral("file_save"))->trigger();
  watch.stop();
  QVERIFY(saw_dialog);
  QVERIFY(busy);
  QVERIFY(!QApplication::overrideCursor());
  QVERIFY(w.prompts.boxes.empty());
  if (cancelled) {
    QVERIFY2(read_file(form) == old, qPrintable(w.window->statusBar()->currentMessage()));
    QVERIFY(w.core.modified());
    QVERIFY(w.window->isWindowModified());
    QVERIFY2(w.window->statusBar()->currentMessage().startsWith(QStringLiteral("Save cancelled")),
             qPrintable(w.window->statusBar()->currentMessage()));
  } else {
    QVERIFY(read_file(form) == w.saved());
    QVERIFY(!w.window->isWindowModified());
  }
}

namespace {

// Runs edit once, from the window's event loop, while work of the window's is under way
// (its busy cursor is up), and its dialog, when dialog_too, shows.
struct edit_meanwhile {
  edit_meanwhile(designer_window& w, bool dialog_too, std::function<void()> edit) {
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&w, dialog_too, edit = std::move(edit), this] {
      if (done || !QApplication::overrideCursor())
        return;
      const auto* p = w.window->findChild<QProgressDialog*>(QStringLiteral("work_progress"));
      if (dialog_too && !(p && p->isVisible()))
        return;
      done = true;
      edit();
    });
    timer.start();
  }
  QTimer timer;
  bool done = false;
};

// A form file holding one TWave of a 48 MiB sound, big enough that its open shows progress.
std::string big_form_file(const scratch_dir& dir) {
  const auto form = dir / "big.dfm";
  designer_window w;
  w.core.drop_sound_files({wav_file("opened.wav", {1, 2, 44100, 176400, 4, 16}, std::size_t{48} << 20)}, {8, 8});
  w.core.save(form, false);
  return form;
}

} // namespace

void progress_test::an_edit_during_a_save_stays_unsaved_data() {
  QTest::addColumn<int>("delay_ms");
  QTest::addColumn<bool>("as_text");
  QTest::newRow("before the dialog shows") << 60000 << false;
  QTest::newRow("beside the dialog") << 0 << false;
  QTest::newRow("beside the dialog, text") << 0 << true;
}

// An editor hands in its value as the progress dialog takes the focus: the file holds
// the form as it was when Save was chosen, and the rename is neither in it nor lost.
void progress_test::an_edit_during_a_save_stays_unsaved() {
  QFETCH(int, delay_ms);
  QFETCH(bool, as_text);
  scratch_dir dir;
  const auto form = dir / "big.dfm";
  designer_window w;
  w.double_click_palette("TWave");
  load_a_big_sound(w);
  const auto before = w.saved(as_text);
  w.window->set_progress_delay(delay_ms);
  w.prompts.save_as.push_back(save_choice{form, as_text});
  edit_meanwhile meanwhile(w, delay_ms == 0, [&] { emit w.inspector().value_edited("Name", "Renamed"); });
  w.window->action(QStringLiteral("file_save_as"))->trigger();
  w.settle();
  QVERIFY(meanwhile.done);
  QVERIFY2(w.prompts.unexpected.empty(), w.prompts.first_unexpected());
  QVERIFY(w.prompts.boxes.empty());
  QVERIFY(read_file(form) == before);
  QCOMPARE(w.core.form().Components(0)->Name(), std::string("Renamed"));
  QCOMPARE(w.core.file_name(), form);
  QVERIFY(w.core.modified());
  QVERIFY(w.window->isWindowModified());
  // The next save takes the rename along and leaves nothing unsaved.
  w.window->action(QStringLiteral("file_save"))->trigger();
  QVERIFY(read_file(form) == w.saved(as_text));
  QVERIFY(read_file(form) != before);
  QVERIFY(!w.core.modified());
  QVERIFY(!w.window->isWindowModified());
}

void progress_test::an_edit_during_an_open_is_asked_about_data() {
  QTest::addColumn<unsaved_answer>("answer");
  QTest::newRow("discarded") << unsaved_answer::discard;
  QTest::newRow("kept") << unsaved_answer::cancel;
}

// The person agreed to drop the form before the open; an edit that came in while the
// new form was read is asked about again.
void progress_test::an_edit_during_an_open_is_asked_about() {
  QFETCH(unsaved_answer, answer);
  scratch_dir dir;
  const auto form = big_form_file(dir);
  designer_window w;
  w.double_click_palette("TWave");
  w.core.save(dir / "small.dfm", false);
  w.window->set_progress_delay(0);
  edit_meanwhile meanwhile(w, true, [&] { emit w.inspector().value_edited("Name", "Renamed"); });
  w.prompts.forms.push_back(form);
  w.prompts.unsaved.push_back(answer);
  w.window->action(QStringLiteral("file_open"))->trigger();
  w.settle();
  QVERIFY(meanwhile.done);
  QVERIFY2(w.prompts.unexpected.empty(), w.prompts.first_unexpected());
  QVERIFY(w.prompts.unsaved.empty());
  if (answer == unsaved_answer::discard) {
    QCOMPARE(w.core.file_name(), form);
    QVERIFY(!w.core.modified());
    QCOMPARE(GetOrdProp(w.core.find_component("Wave1"), "WaveSize"), std::int64_t{48} << 20);
  } else {
    QCOMPARE(w.core.file_name(), dir / "small.dfm");
    QVERIFY(w.core.modified());
    QCOMPARE(w.core.form().Components(0)->Name(), std::string("Renamed"));
  }
}

void progress_test::a_big_form_opens_beside_a_progress_dialog() {
  scratch_dir dir;
  const auto form = big_form_file(dir);
  designer_window w;
  w.window->set_progress_delay(0);
  bool saw_dialog = false;
  bool could_cancel = false;
  QTimer watch;
  watch.setInterval(0);
  connect(&watch, &QTimer::timeout, [&] {
    if (auto* p = w.window->findChild<QProgressDialog*>(QStringLiteral("work_progress")); p && p->isVisible()) {
      saw_dialog = true;
      could_cancel = could_cancel || p->findChild<QPushButton*>();
    }
  });
  watch.start();
  w.prompts.forms.push_back(form);
  w.window->action(QStringLiteral("file_open"))->trigger();
  watch.stop();
  QVERIFY(saw_dialog);
  QVERIFY(!could_cancel); // an open cannot be stopped halfway
  QVERIFY(w.prompts.boxes.empty());
  QCOMPARE(w.core.file_name(), form);
  QCOMPARE(GetOrdProp(w.core.find_component("Wave1"), "WaveSize"), std::int64_t{48} << 20);
  QCOMPARE(w.window->structure().item_named(QStringLiteral("Wave1")) != nullptr, true);
  QCOMPARE(w.inspector().heading(), std::string("Form1: TForm"));
}

void progress_test::a_close_during_a_save_waits_for_it_data() {
  QTest::addColumn<int>("delay_ms");
  QTest::addColumn<bool>("cancelled");
  QTest::newRow("before the dialog shows") << 60000 << false;
  QTest::newRow("beside the dialog") << 0 << false;
  QTest::newRow("beside the dialog, then cancelled") << 0 << true;
}

// The window is closed while its form is being saved: it waits for the save, and asks
// about unsaved changes only if the save did not happen (never offering a second save).
void progress_test::a_close_during_a_save_waits_for_it() {
  QFETCH(int, delay_ms);
  QFETCH(bool, cancelled);
  scratch_dir dir;
  const auto form = dir / "big.dfm";
  designer_window w;
  w.double_click_palette("TWave");
  w.prompts.save_as.push_back(save_choice{form, false});
  w.window->action(QStringLiteral("file_save_as"))->trigger();
  const auto old = read_file(form);
  load_a_big_sound(w);
  const auto wanted = w.saved();
  w.window->set_progress_delay(delay_ms);
  if (cancelled)
    w.prompts.unsaved.push_back(unsaved_answer::cancel);
  edit_meanwhile meanwhile(w, delay_ms == 0, [&] {
    w.window->close();
    if (cancelled)
      w.window->findChild<QProgressDialog*>(QStringLiteral("work_progress"))->cancel();
  });
  w.window->action(QStringLiteral("file_save"))->trigger();
  w.settle();
  QVERIFY(meanwhile.done);
  QVERIFY2(w.prompts.unexpected.empty(), w.prompts.first_unexpected());
  QVERIFY(w.prompts.unsaved.empty());
  if (cancelled) {
    QVERIFY(read_file(form) == old);
    QVERIFY(w.core.modified());
    QVERIFY(w.window->isVisible()); // the person kept the window to save it
  } else {
    QVERIFY(read_file(form) == wanted);
    QVERIFY(!w.core.modified());
    QVERIFY(!w.window->isVisible());
  }
}

QTEST_MAIN(progress_test)
#include "progress_test.moc"
