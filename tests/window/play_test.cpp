// Audition from the window: Space, the tool bar and the context menu play the selected
// TWave through its own Play into ALSA (a file plugin of the test's own), and Stop stops it.
#include "window_fixture.h"

#include <alsa_sandbox.h>
#include <scratch_dir.h>
#include <sound_preview_view.h>

#include <winmm/PlaySound.h>

#include <QAbstractButton>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

using namespace window_test;
using namespace test_support;

namespace {

// Each test builds its own designer window, queues the answers its prompts will need, and drives
// it with key presses, clicks and actions. Sound plays while the test goes on, so tests poll
// last_sound_status(), the core's audition() or the preview, and call wait_for_sound_end() before
// reading a finished sound back. The capture file is shared, so a test that plays something takes
// the capture before it ends. route_alsa is called while statics are initialised, ahead of main
// and of any window.
const std::string& capture_path = route_alsa(alsa_route::CaptureFile);
// PCM, one channel, 8000 frames a second, 8000 bytes a second, one byte a frame, 8 bits a sample.
// The checks on the captured header repeat these values.
const format mono8{1, 1, 8000, 8000, 1, 8};
// At one byte a frame and 8000 frames a second this lasts 0.2 s, short enough to play to its end
// in each row.
constexpr std::size_t sample_count = 1600;

} // namespace

class play_test : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { prepare_process(); }

  void play_sends_the_sound_to_alsa_data();
  void play_sends_the_sound_to_alsa();
  void play_is_offered_only_for_a_sound();
  void the_players_word_on_a_sound_shows_in_the_status_bar();
  void the_play_line_moves_and_stop_is_offered_while_it_plays();
  void play_without_a_sound_says_so_in_the_status_bar();
};

// Each row names a way to start the same sound. "menu" is not compared by name in the test: it
// takes the final else.
void play_test::play_sends_the_sound_to_alsa_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("Space on the form") << QStringLiteral("space");
  QTest::newRow("the tool bar's Play") << QStringLiteral("toolbar");
  QTest::newRow("the context menu's Play") << QStringLiteral("menu");
}

void play_test::play_sends_the_sound_to_alsa() {
  QFETCH(QString, how);
  designer_window w;
  w.double_click_palette("TWave");
  const auto file = wav_file("heard.wav", mono8, sample_count);
  // The answer has to be queued before the ellipsis is clicked, because that click asks for the
  // file.
  w.prompts.files.push_back(file);
  w.click_ellipsis("WaveLoadFile");
  w.click("Wave1");
  QVERIFY(w.window->action(QStringLiteral("sound_play"))->isEnabled());
  if (how == QStringLiteral("space")) {
    QTest::keyClick(&w.surface(), Qt::Key_Space);
  } else if (how == QStringLiteral("toolbar")) {
    auto* bar = w.window->findChild<QToolBar*>(QStringLiteral("toolbar"));
    QVERIFY(bar);
    // Looks up the button the tool bar made for the action, so the click goes through the widget
    // instead of triggering the action directly.
    auto* button = bar->widgetForAction(w.window->action(QStringLiteral("sound_play")));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
  } else {
    auto* menu = w.window->findChild<QMenu*>(QStringLiteral("surface_menu"));
    QVERIFY(menu);
    // Stands in for opening the menu, with no popup on screen to wait for. The verb is looked up
    // only after the signal, so entries made in answer to it are found.
    emit menu->aboutToShow();
    auto* verb = menu->findChild<QAction*>(QStringLiteral("verb_1"));
    QVERIFY(verb && verb->text() == QStringLiteral("Play"));
    verb->trigger();
  }
  QVERIFY(w.prompts.unexpected.empty());
  QVERIFY(w.prompts.boxes.size() == 1); // the load's message only
  // Not playing is also true before a sound has begun, so the frame count is needed to show that
  // some of it was written.
  QTRY_VERIFY_WITH_TIMEOUT(!last_sound_status().playing && last_sound_status().frames_written > 0, 20000);
  wait_for_sound_end(); // the device stays open for a next sound until then
  const auto heard = take_capture(capture_path);
  QCOMPARE(heard.channels, std::uint16_t(1));
  QCOMPARE(heard.rate, std::uint32_t(8000));
  QCOMPARE(heard.bits, std::uint16_t(8));
  // Compares the whole sound, so a dropped, repeated or altered sample fails, as does a wrong
  // length.
  QVERIFY(heard.samples == pattern(sample_count));
  QCOMPARE(w.core.audition().component, std::string("Wave1"));
  // "Player:" introduces the player's complaint, as the test with the junk file expects; a sound
  // that played well must leave none.
  QVERIFY(!w.window->sound_status().contains(QStringLiteral("Player:")));
}

// Follows one action through three selections: the form, one TWave, then two. The pointer is
// fetched once and its enabled state read again after each change.
void play_test::play_is_offered_only_for_a_sound() {
  designer_window w;
  auto* play = w.window->action(QStringLiteral("sound_play"));
  QVERIFY(!play->isEnabled()); // the form is selected
  w.double_click_palette("TWave");
  w.double_click_palette("TWave");
  w.click("Wave1");
  QVERIFY(play->isEnabled());
  w.click("Wave2", Qt::ControlModifier);
  QVERIFY(!play->isEnabled()); // one sound at a time
  // Stop with nothing playing is harmless, and Shift+Space reaches it from the form.
  QTest::keyClick(&w.surface(), Qt::Key_Space, Qt::ShiftModifier);
  QVERIFY(w.prompts.boxes.empty());
}

void play_test::the_players_word_on_a_sound_shows_in_the_status_bar() {
  scratch_dir dir;
  const auto junk = dir.file("junk.wav", "RIFF, but not a sound at all");
  designer_window w;
  w.double_click_palette("TWave");
  w.prompts.files.push_back(junk);
  w.click_ellipsis("WaveLoadFile"); // refused by the parser, and held all the same
  w.click("Wave1");
  QTest::keyClick(&w.surface(), Qt::Key_Space);
  // This can hold at once if the player gives up quickly, so the message gets a wait of its own on
  // the next line.
  QTRY_VERIFY_WITH_TIMEOUT(!w.core.audition().playing, 20000);
  QTRY_VERIFY2(w.window->sound_status().contains(QStringLiteral("Player: not a playable wave image")),
               qPrintable(w.window->sound_status()));
  // The refusal must come before any sample is written, so the capture holds nothing.
  QCOMPARE(take_capture(capture_path).samples.size(), std::size_t(0));
}

void play_test::the_play_line_moves_and_stop_is_offered_while_it_plays() {
  designer_window w;
  w.double_click_palette("TWave");
  w.prompts.files.push_back(wav_file("looped.wav", mono8, sample_count));
  w.click_ellipsis("WaveLoadFile");
  w.core.set_property("Loop", "True"); // plays until stopped
  auto* stop = w.window->action(QStringLiteral("sound_stop"));
  QVERIFY(!stop->isEnabled());
  auto& preview = w.window->preview();
  // The preview is computed after the load returns, so the test waits for it before asking for a
  // play position.
  QTRY_VERIFY(preview.preview());
  // -1 is the position when nothing plays; it must come back once the sound has stopped.
  QCOMPARE(preview.play_position(), -1.0);
  // The inspector's Play beside WaveLoadFile.
  auto* play_button = w.inspector().findChild<QAbstractButton*>(QStringLiteral("sound_play_button"));
  QVERIFY(play_button && play_button->isEnabled());
  QTest::mouseClick(play_button, Qt::LeftButton);
  // Checked without a wait: Stop has to be offered as soon as the click on Play has been handled.
  QVERIFY(stop->isEnabled());
  // Strictly above 0, so a line that appears at the start and never moves does not pass.
  QTRY_VERIFY_WITH_TIMEOUT(preview.play_position() > 0, 10000);
  auto* stop_button = w.inspector().findChild<QAbstractButton*>(QStringLiteral("sound_stop_button"));
  QVERIFY(stop_button && stop_button->isEnabled());
  QTest::mouseClick(stop_button, Qt::LeftButton);
  // Stopping takes effect some time after the click, so both the action and the line are polled.
  QTRY_VERIFY_WITH_TIMEOUT(!stop->isEnabled(), 10000);
  QTRY_COMPARE(preview.play_position(), -1.0);
  wait_for_sound_end();
  // The samples are not compared, since how much a looped sound writes before Stop depends on
  // timing. Taking them keeps them out of a later test's capture.
  take_capture(capture_path);
}

void play_test::play_without_a_sound_says_so_in_the_status_bar() {
  designer_window w;
  w.double_click_palette("TWave");
  w.click("Wave1");
  // Space is sent to a TWave that was never loaded. The answer belongs in the status bar, not in a
  // message box, and Stop must stay disabled.
  QTest::keyClick(&w.surface(), Qt::Key_Space);
  QVERIFY(w.prompts.boxes.empty());
  QVERIFY2(w.window->statusBar()->currentMessage().contains(QStringLiteral("Wave1 holds no sound")),
           qPrintable(w.window->statusBar()->currentMessage()));
  QVERIFY(!w.window->action(QStringLiteral("sound_stop"))->isEnabled());
}

QTEST_MAIN(play_test)
#include "play_test.moc"
