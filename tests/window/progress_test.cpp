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

using namespace window_test;
using namespace test_support;

class progress_test : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { prepare_process(); }

  void cancel_stops_the_save_and_keeps_the_old_file_data();
  void cancel_stops_the_save_and_keeps_the_old_file();
  void a_big_form_opens_beside_a_progress_dialog();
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
  // A sound big enough that its save is still writing when Cancel comes.
  w.prompts.files.push_back(wav_file("big.wav", {1, 2, 44100, 176400, 4, 16}, std::size_t{48} << 20));
  w.click_ellipsis("WaveLoadFile");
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
  QVERIFY(w.prompts.boxes.size() == 1); // the load's message only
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

void progress_test::a_big_form_opens_beside_a_progress_dialog() {
  scratch_dir dir;
  const auto form = dir / "big.dfm";
  {
    designer_window w;
    w.core.drop_sound_files({wav_file("opened.wav", {1, 2, 44100, 176400, 4, 16}, std::size_t{48} << 20)}, {8, 8});
    w.core.save(form, false);
  }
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

QTEST_MAIN(progress_test)
#include "progress_test.moc"
