// Test form: the form's saved bytes read as an application reads them, each component
// listed with its format, one of them played, and what the reader refuses.
#include "window_fixture.h"

#include <alsa_sandbox.h>
#include <scratch_dir.h>
#include <test_form_dialog.h>

#include <winmm/PlaySound.h>

#include <cstdlib>

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>

using namespace window_test;
using namespace test_support;

namespace {

const std::string& capture_path = route_alsa(alsa_route::CaptureFile);
const format mono8{1, 1, 8000, 8000, 1, 8};

} // namespace

class test_form_test : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { prepare_process(); }

  void each_component_is_listed_as_read_and_one_plays();
  void what_the_reader_refuses_is_said();
};

void test_form_test::each_component_is_listed_as_read_and_one_plays() {
  designer_window w;
  w.double_click_palette("TWave");
  w.prompts.files.push_back(wav_file("tested.wav", mono8, 400));
  w.click_ellipsis("WaveLoadFile");
  w.double_click_palette("TWave");
  QTest::keyClick(w.window.get(), Qt::Key_T, Qt::ControlModifier);
  auto* d = w.window->test_dialog();
  QVERIFY(d && d->isVisible());
  QCOMPARE(rows_of(*d), (QStringList{QStringLiteral("Wave1 TWave PCM, 0.05 s"), QStringLiteral("Wave2 TWave (no sound)")}));
  QCOMPARE(d->verdict().text(), QStringLiteral("An application reads the whole form."));
  if (const char* shots = std::getenv("WAVE_SCREENSHOT_DIR"))
    d->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/test_form.png"));
  // The component the reader made plays, not the designer's.
  d->components().setCurrentItem(d->components().topLevelItem(0));
  QTest::mouseClick(&d->play_button(), Qt::LeftButton);
  QCOMPARE(w.window->statusBar()->currentMessage(), QStringLiteral("Playing Wave1 as read"));
  QTRY_VERIFY_WITH_TIMEOUT(!last_sound_status().playing && last_sound_status().frames_written == 400, 20000);
  wait_for_sound_end();
  QCOMPARE(take_capture(capture_path).samples, pattern(400));
  // One without a sound says so.
  d->components().setCurrentItem(d->components().topLevelItem(1));
  QTest::mouseClick(&d->play_button(), Qt::LeftButton);
  QVERIFY(w.window->statusBar()->currentMessage().contains(QStringLiteral("holds no sound")));
  QVERIFY(w.prompts.boxes.size() == 1); // the load's message only
}

void test_form_test::what_the_reader_refuses_is_said() {
  scratch_dir dir;
  designer_window w;
  w.double_click_palette("TWave");
  w.prompts.files.push_back(dir.file("junk.wav", "RIFF, but not a sound at all"));
  w.click_ellipsis("WaveLoadFile"); // held all the same, as the component keeps it
  w.window->action(QStringLiteral("file_test"))->trigger();
  auto* d = w.window->test_dialog();
  QVERIFY(d);
  QVERIFY2(d->verdict().text().contains(QStringLiteral("refuses")) && d->verdict().text().contains(QStringLiteral("Wave1: ")),
           qPrintable(d->verdict().text()));
  // A second test replaces the first.
  w.window->action(QStringLiteral("file_test"))->trigger();
  QTRY_COMPARE(w.window->findChildren<test_form_dialog*>().size(), qsizetype(1));
}

QTEST_MAIN(test_form_test)
#include "test_form_test.moc"
