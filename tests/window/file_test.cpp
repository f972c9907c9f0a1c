// The form's file: the title, the unsaved-changes question on every path that would
// drop changes, and recovery copies after a termination signal.
#include "window_fixture.h"

#include <termination_signals.h>

#include <form_builder.h>
#include <scratch_dir.h>

#include <vcl/Component.h>
#include <vcl/FormFiles.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <filesystem>

using namespace window_test;

namespace {

// Triggers what would drop the form: closing the window, New or Open.
void leave_form(designer_window& w, const QString& how) {
  // Closing has no action name in this test, so it is handled apart. Every other value must name a
  // real action, such as file_new or file_open, because the result of action() is used at once.
  if (how == QStringLiteral("close"))
    w.window->close();
  else
    w.window->action(how)->trigger();
}

// Reads the form back from disk instead of asking the window, so the answer tells what was really
// written. Wave1 is the name the first TWave dropped on a new form gets.
bool has_wave(const std::string& form_file) {
  auto form = ReadFormFile(form_file);
  return form->FindComponent("Wave1") != nullptr;
}

} // namespace

// Lets the enum travel through the test's data table: addColumn() and QFETCH store values as
// QVariant, which needs the type declared. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(unsaved_answer)

class file_test : public QObject {
  Q_OBJECT
private slots:
  // Qt Test calls this once, before the first test and its data, so the process is set up before
  // any window exists.
  void initTestCase() { prepare_process(); }

  void title_shows_the_file_and_the_unsaved_mark();
  // Qt Test pairs a slot with the one of the same name ending in _data, runs that first and then
  // repeats the test once per row. Rename the two together, or the test loses its rows.
  void unsaved_changes_are_asked_about_data();
  void unsaved_changes_are_asked_about();
  void nothing_is_asked_without_changes();
  void opening_a_sound_says_how_to_put_it_in_a_form();
  void save_as_text_or_binary_by_the_chosen_filter_data();
  void save_as_text_or_binary_by_the_chosen_filter();
  void recovery_copy_after_a_signal_is_offered_at_the_next_start_data();
  void recovery_copy_after_a_signal_is_offered_at_the_next_start();
  void a_recovery_copy_kept_for_later_stays_and_a_discarded_one_goes();
  void the_recovery_prompt_offers_restore_discard_and_later_centred_on_the_window();
  void a_termination_signal_reaches_the_window();
};

void file_test::title_shows_the_file_and_the_unsaved_mark() {
  test_support::scratch_dir dir;
  designer_window w;
  QVERIFY(w.window->windowTitle().startsWith(QStringLiteral("Untitled (Form1)")));
  QVERIFY(!w.window->isWindowModified());
  w.double_click_palette("TWave");
  QVERIFY(w.window->isWindowModified());
  // The answer is queued before the key is pressed, because the prompt takes it while the key is
  // being handled. The form has no file yet, so a plain Save asks for a name as Save As does.
  w.prompts.save_as.push_back(save_choice{dir / "sounds.dfm", false});
  QTest::keyClick(w.window.get(), Qt::Key_S, Qt::ControlModifier);
  QVERIFY(w.prompts.unexpected.empty());
  QVERIFY(w.window->windowTitle().startsWith(QStringLiteral("sounds.dfm (Form1)")));
  QVERIFY(!w.window->isWindowModified());
  // Back to the saved state by undo and forward again: the mark follows.
  w.window->action(QStringLiteral("edit_undo"))->trigger();
  // The mark compares the form with its saved state and does not just note that something was
  // edited: undoing the drop leaves the form without the component the file has, so it counts as
  // changed.
  QVERIFY(w.window->isWindowModified());
  w.window->action(QStringLiteral("edit_redo"))->trigger();
  QVERIFY(!w.window->isWindowModified());
}

void file_test::unsaved_changes_are_asked_about_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<unsaved_answer>("answer");
  QTest::addColumn<bool>("has_file");
  // Three ways to leave, with and without a file, and three answers give 18 rows, tagged like
  // "close, never saved: Save".
  for (const char* how : {"close", "file_new", "file_open"})
    for (bool has_file : {false, true}) {
      const auto tag = std::string(how) + (has_file ? ", saved before" : ", never saved");
      QTest::newRow((tag + ": Save").c_str()) << QString::fromLatin1(how) << unsaved_answer::save << has_file;
      QTest::newRow((tag + ": Discard").c_str()) << QString::fromLatin1(how) << unsaved_answer::discard << has_file;
      QTest::newRow((tag + ": Cancel").c_str()) << QString::fromLatin1(how) << unsaved_answer::cancel << has_file;
    }
}

void file_test::unsaved_changes_are_asked_about() {
  QFETCH(QString, how);
  QFETCH(unsaved_answer, answer);
  QFETCH(bool, has_file);
  test_support::scratch_dir dir;
  const auto file = dir / "form.dfm";
  const auto other = dir / "other.dfm";
  {
    // A window of its own writes other.dfm as an empty form and is gone before the tested window
    // starts. That file has no Wave1, so the later look for the component tells the two forms
    // apart.
    designer_window maker;
    maker.prompts.save_as.push_back(save_choice{other, false});
    maker.window->action(QStringLiteral("file_save_as"))->trigger();
  }
  designer_window w;
  // Saved while still empty: the file exists but has no Wave1, so it can later be seen whether the
  // change reached it.
  if (has_file) {
    w.prompts.save_as.push_back(save_choice{file, false});
    w.window->action(QStringLiteral("file_save_as"))->trigger();
  }
  w.double_click_palette("TWave");
  w.prompts.unsaved.push_back(answer);
  // Saving a form that never had a file needs a second answer, the name to save under. With a file
  // no name is queued, and asking for one would count as unexpected.
  if (answer == unsaved_answer::save && !has_file)
    w.prompts.save_as.push_back(save_choice{file, false});
  // Open gets to its file dialog only when the first question did not cancel it, so only then is a
  // file queued.
  if (how == QStringLiteral("file_open") && answer != unsaved_answer::cancel)
    w.prompts.forms.push_back(other);
  leave_form(w, how);
  QVERIFY2(w.prompts.unexpected.empty(), w.prompts.first_unexpected());
  QVERIFY(w.prompts.unsaved.empty()); // asked exactly once

  const bool left = answer != unsaved_answer::cancel;
  // Only a close that was not cancelled hides the window; New and Open keep it and change what it
  // shows.
  QCOMPARE(w.window->isVisible(), !(left && how == QStringLiteral("close")));
  // Wave1 is still there after a cancel, and also after a close, since closing hides the window
  // but leaves the form in the core. New and Open replace the form, so there it must be gone.
  QCOMPARE(w.core.component_named("Wave1") != nullptr, !left || how == QStringLiteral("close"));
  if (how == QStringLiteral("file_open") && left)
    QCOMPARE(w.core.file_name(), other);
  // The file holds the change only when it was saved.
  const bool saved = answer == unsaved_answer::save;
  // With "saved before: Discard" the file exists but has no Wave1; with "never saved: Discard"
  // there is no file at all.
  QCOMPARE(std::filesystem::exists(file), has_file || saved);
  if (std::filesystem::exists(file))
    QCOMPARE(has_wave(file), saved);
}

void file_test::opening_a_sound_says_how_to_put_it_in_a_form() {
  // Mono, 8000 Hz, 16 bits: a block is 1 * 16 / 8 = 2 bytes, which makes 16000 bytes a second.
  const auto sound = wav_file("opened.wav", {1, 1, 8000, 16000, 2, 16}, 64);
  designer_window w;
  const auto form = w.core.form().Name();
  w.prompts.forms.push_back(sound);
  w.window->action(QStringLiteral("file_open"))->trigger();
  QVERIFY2(w.prompts.unexpected.empty(), w.prompts.first_unexpected());
  QCOMPARE(w.prompts.boxes.size(), std::size_t{1});
  QVERIFY2(w.prompts.boxes[0].text.starts_with(sound + " is a sound, not a form."), w.prompts.boxes[0].text.c_str());
  // The form on screen stays as it was, and the sound's path must not become the form's file name,
  // or the next Save would write a form over the sound.
  QCOMPARE(w.core.form().Name(), form);
  QVERIFY(w.core.file_name().empty());
}

// No answers are queued, so any question at all would land in the unexpected list. New on an
// untouched form must also leave it unmodified, or the close after it would ask.
void file_test::nothing_is_asked_without_changes() {
  designer_window w;
  w.window->action(QStringLiteral("file_new"))->trigger();
  w.window->close();
  QVERIFY(w.prompts.unexpected.empty());
  QVERIFY(!w.window->isVisible());
}

void file_test::save_as_text_or_binary_by_the_chosen_filter_data() {
  QTest::addColumn<bool>("as_text");
  QTest::newRow("binary forms") << false;
  QTest::newRow("text forms") << true;
}

void file_test::save_as_text_or_binary_by_the_chosen_filter() {
  QFETCH(bool, as_text);
  test_support::scratch_dir dir;
  designer_window w;
  w.double_click_palette("TWave");
  w.prompts.save_as.push_back(save_choice{dir / "f.dfm", as_text});
  w.window->action(QStringLiteral("file_save_as"))->trigger();
  QCOMPARE(GetFormFileFormat(dir / "f.dfm"), as_text ? TFormFileFormat::ffText : TFormFileFormat::ffBinary);
  // Byte for byte what the core writes for this format, so the chosen filter decides the content
  // and not only the detected format.
  QCOMPARE(test_support::read_file(dir / "f.dfm"), w.saved(as_text));
  // A plain Save keeps the format.
  w.double_click_palette("TWave");
  // The second component gives Save something to write. No name is queued, so the file name and
  // the format both have to come from the earlier Save As.
  QTest::keyClick(w.window.get(), Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(GetFormFileFormat(dir / "f.dfm"), as_text ? TFormFileFormat::ffText : TFormFileFormat::ffBinary);
  QVERIFY(w.prompts.unexpected.empty());
}

void file_test::recovery_copy_after_a_signal_is_offered_at_the_next_start_data() {
  QTest::addColumn<bool>("has_file");
  QTest::addColumn<int>("sig");
  QTest::newRow("never saved, SIGTERM") << false << SIGTERM;
  QTest::newRow("saved before, SIGHUP") << true << SIGHUP;
}

void file_test::recovery_copy_after_a_signal_is_offered_at_the_next_start() {
  QFETCH(bool, has_file);
  QFETCH(int, sig);
  test_support::scratch_dir dir;
  const auto file = dir / "kept.dfm";
  // Declared outside the block because it has to outlive the first window: it is what the second
  // one must bring back.
  test_support::bytes unsaved;
  {
    // The block ends the first window before the next is made, as if the program had been started
    // again.
    designer_window w;
    if (has_file) {
      w.prompts.save_as.push_back(save_choice{file, false});
      w.window->action(QStringLiteral("file_save_as"))->trigger();
    }
    w.double_click_palette("TWave");
    unsaved = w.saved();
    // Called directly, without raising a signal; a_termination_signal_reaches_the_window covers
    // the way from the signal to this call.
    w.window->end_by_signal(sig);
    QCOMPARE(w.window->ended_by_signal(), sig);
    QVERIFY(!w.window->isVisible());
    QVERIFY(w.prompts.unexpected.empty()); // nobody is asked
  }
  designer_window next;
  const auto copies = next.core.recovery_copies();
  // Exactly one: a copy left over from another test would fail this, which is why the other tests
  // remove theirs.
  QCOMPARE(copies.size(), std::size_t(1));
  // The copy of a saved form lies beside it, with the suffix added to the whole name: kept.dfm
  // gives kept.dfm.save.
  if (has_file)
    QCOMPARE(copies.front(), std::filesystem::absolute(file + ".save").string());
  next.prompts.recovery.push_back(recovery_answer::restore);
  next.window->offer_recovery();
  QVERIFY(next.prompts.unexpected.empty());
  QCOMPARE(next.saved(), unsaved);
  // Restored work is still unsaved work, so the mark is set although nothing has been edited in
  // this window.
  QVERIFY(next.window->isWindowModified());
  QCOMPARE(next.core.file_name().empty(), !has_file);
  // Restoring uses the copy up, both on disk and in the list, so it is not offered again.
  QVERIFY(!std::filesystem::exists(copies.front()));
  QVERIFY(next.core.recovery_copies().empty());
  if (has_file) {
    QVERIFY(next.window->windowTitle().startsWith(QStringLiteral("kept.dfm")));
    // The file on disk is older than the recovered work: a save over it asks first.
    const auto on_disk = test_support::read_file(file);
    // The first answer refuses the overwrite and must leave the file as it was; the second accepts
    // it and writes the recovered bytes.
    next.prompts.yes_no.push_back(false);
    QTest::keyClick(next.window.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(test_support::read_file(file), on_disk);
    next.prompts.yes_no.push_back(true);
    QTest::keyClick(next.window.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(test_support::read_file(file), unsaved);
    QVERIFY(next.prompts.unexpected.empty());
  }
}

void file_test::a_recovery_copy_kept_for_later_stays_and_a_discarded_one_goes() {
  for (auto answer : {recovery_answer::later, recovery_answer::discard}) {
    {
      designer_window w;
      w.double_click_palette("TWave");
      w.window->end_by_signal(SIGTERM);
    }
    designer_window next;
    const auto copies = next.core.recovery_copies();
    QVERIFY(!copies.empty());
    // One answer for each copy found, as the offer goes through them all; a missing answer would
    // show up as an unexpected prompt.
    for (std::size_t i = 0; i < copies.size(); ++i)
      next.prompts.recovery.push_back(answer);
    next.window->offer_recovery();
    QVERIFY(next.prompts.unexpected.empty());
    // Neither answer loads the copy; only restore does.
    QVERIFY(next.core.components().empty());
    if (answer == recovery_answer::later) {
      QCOMPARE(next.core.recovery_copies(), copies);
      for (const auto& c : copies)
        QVERIFY(std::filesystem::exists(c));
    } else {
      QVERIFY(next.core.recovery_copies().empty());
      for (const auto& c : copies)
        QVERIFY(!std::filesystem::exists(c));
    }
    // After a discard the files are already gone, and remove() then just returns false.
    for (const auto& c : copies)
      std::filesystem::remove(c); // the next test starts clean
  }
}

void file_test::the_recovery_prompt_offers_restore_discard_and_later_centred_on_the_window() {
  designer_window w;
  w.window->move(140, 90);
  // The real message box is used here, not the fixture's queued answers, so its buttons and place
  // can be looked at.
  const auto prompts = formdesigner::window::qt_prompts(w.window.get());
  QStringList buttons;
  QPoint box_centre;
  // Set before the prompt opens, because ask_recovery() blocks until the box is answered. The
  // timer fires inside the box's own event loop, when it is the active modal widget.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box)
      return;
    for (auto* b : box->buttons())
      buttons << b->text().remove(u'&');
    // Read before the click, which closes the box.
    box_centre = box->frameGeometry().center();
    // The escape button is what the Escape key presses, so dismissing the prompt has to mean
    // later, which keeps the copy.
    box->escapeButton()->click();
  });
  QCOMPARE(prompts.ask_recovery("/tmp/Form1.dfm.save"), recovery_answer::later);
  // The order of a message box's buttons depends on the platform's style, so only the set of them
  // is compared.
  buttons.sort();
  QCOMPARE(buttons, (QStringList{QStringLiteral("Discard"), QStringLiteral("Later"), QStringLiteral("Restore")}));
  const QPoint window_centre = w.window->frameGeometry().center();
  // Allows a few pixels of rounding and frame: 3 across and 5 down pass, 4 and 5 do not.
  QVERIFY2((box_centre - window_centre).manhattanLength() <= 8,
           qPrintable(QStringLiteral("box at %1,%2, window at %3,%4")
                          .arg(box_centre.x()).arg(box_centre.y()).arg(window_centre.x()).arg(window_centre.y())));
}

void file_test::a_termination_signal_reaches_the_window() {
  designer_window w;
  const auto earlier = w.core.recovery_copies();
  w.double_click_palette("TWave");
  // Has to be in place before the signal is raised, as SIGHUP by default ends the process. It is
  // declared after the window its handler refers to, so it is destroyed first.
  termination_signals watch([&](int sig) { w.window->end_by_signal(sig); });
  std::raise(SIGHUP); // handled: the test goes on
  // Keeps processing events until the value is right or the time runs out, because the handler
  // need not have run when raise() returns.
  QTRY_COMPARE(w.window->ended_by_signal(), SIGHUP);
  QVERIFY(!w.window->isVisible());
  auto copies = w.core.recovery_copies();
  // Copies that were there before are set aside, so the count below is for this signal alone.
  for (const auto& e : earlier)
    std::erase(copies, e);
  QCOMPARE(copies.size(), std::size_t(1));
  QCOMPARE(ReadFormFile(copies.front())->ComponentCount(), 1);
  std::filesystem::remove(copies.front());
}

// Makes the main() with the application object. The moc output is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(file_test)
#include "file_test.moc"
