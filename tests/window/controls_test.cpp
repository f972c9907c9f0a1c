// What every control owes a person who does not use the mouse, and the open dialog's
// settings as QFileDialog takes them.
#include "window_fixture.h"

#include <file_dialogs.h>
#include <scratch_dir.h>
#include <sound_folder.h>

#include <vcl/OpenDialog.h>

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QSettings>
#include <QTabBar>
#include <QTest>

using namespace window_test;

// Checks the window's controls for keyboard access and accessible texts, and the file dialogs'
// configuration without showing a dialog. The dialog tests go from the editor's own settings, such
// as a filter string and a default extension, through the configure functions to what QFileDialog
// then reports or returns. The remembered sound folder lives in QSettings, which outlasts a test,
// so its test clears that group first. The window tests build a whole designer window and either
// walk its child objects or send keys to whichever widget has focus.
class controls_test : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { prepare_process(); }

  void name_filters_data();
  void name_filters();
  void open_dialog_takes_title_filter_extension_and_directory();
  void the_sound_folder_is_kept_apart_across_sessions();
  void a_name_typed_without_extension_gets_the_editors_data();
  void a_name_typed_without_extension_gets_the_editors();
  void every_action_has_a_shortcut();
  void every_control_has_an_accessible_name_and_description();
  void tab_moves_from_palette_to_surface_to_inspector();
};

// A filter is a row of description and pattern pairs split by "|". Qt wants the patterns in
// parentheses and separated by spaces, so "Sounds|*.WAV;*.AIF" becomes "Sounds (*.WAV *.AIF)",
// while a description that already shows its patterns is not given them twice.
void controls_test::name_filters_data() {
  QTest::addColumn<QString>("filter");
  QTest::addColumn<QStringList>("expected");
  QTest::newRow("the sound dialog's own") << "Wave Files (*.WAV)|*.WAV" << QStringList{"Wave Files (*.WAV)"};
  QTest::newRow("patterns not in the description")
      << "Sounds|*.WAV;*.AIF" << QStringList{"Sounds (*.WAV *.AIF)"};
  QTest::newRow("two pairs") << "Wave Files (*.WAV)|*.WAV|All files|*"
                             << QStringList{"Wave Files (*.WAV)", "All files (*)"};
  QTest::newRow("a description without patterns is left out") << "Wave Files" << QStringList{};
  QTest::newRow("empty") << "" << QStringList{};
}

void controls_test::name_filters() {
  QFETCH(QString, filter);
  QFETCH(QStringList, expected);
  QCOMPARE(formdesigner::window::name_filters(filter.toStdString()), expected);
}

void controls_test::open_dialog_takes_title_filter_extension_and_directory() {
  TOpenDialog d(nullptr);
  d.SetTitle("Select Sound File");
  d.SetFilter("Wave Files (*.WAV)|*.WAV");
  d.SetDefaultExt("WAV");
  formdesigner::window::extension_dialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog); // nothing native to look into here
  const QString dir = QString::fromStdString(private_home());
  formdesigner::window::configure_open_dialog(dialog, d, dir);
  QCOMPARE(dialog.windowTitle(), QStringLiteral("Select Sound File"));
  QCOMPARE(dialog.nameFilters(), QStringList{QStringLiteral("Wave Files (*.WAV)")});
  QCOMPARE(dialog.extension(), QStringLiteral("wav")); // the editor's own, in lower case
  QCOMPARE(dialog.directory().absolutePath(), QDir(dir).absolutePath());
  QCOMPARE(dialog.fileMode(), QFileDialog::ExistingFile);
  QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptOpen);
}

void controls_test::the_sound_folder_is_kept_apart_across_sessions() {
  using namespace formdesigner::window;
  test_support::scratch_dir sounds;
  const QString forms = QString::fromStdString(private_home());
  // Removes the whole group, so that a folder noted by an earlier run cannot answer the first
  // question below.
  QSettings().remove(QStringLiteral("dialogs"));
  QCOMPARE(sound_folder(forms), forms); // nothing noted: where forms are
  remember_sound_folder(QString::fromStdString(sounds / "chime.wav"));
  QSettings().sync();
  // The folder is stored, not the file: chime.wav is only a path here and is never created, yet
  // its directory is what comes back.
  QCOMPARE(QSettings().value(QStringLiteral("dialogs/sound_folder")).toString(), QString::fromStdString(sounds.str()));
  QCOMPARE(sound_folder(forms), QString::fromStdString(sounds.str()));
  // A folder gone since is no place to open in.
  remember_sound_folder(QString::fromStdString(sounds.str() + "/gone/x.wav"));
  // The noted folder does not exist, so the caller's fallback is returned instead of a path the
  // dialog could not open.
  QCOMPARE(sound_folder(forms), forms);
}

// The rows cover the order of choice: an extension that was typed wins, then the spelling of a
// file that is there, then the dialog's default. "beep" thus finds beep.WAV although the default
// is "wav", and "sounds.dfm" stays as it is in a text form's dialog.
void controls_test::a_name_typed_without_extension_gets_the_editors_data() {
  QTest::addColumn<QString>("dialog");   // "sound", "binary form" or "text form"
  QTest::addColumn<QStringList>("there"); // files in the directory
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("chosen");
  QTest::newRow("chime for chime.wav") << "sound" << QStringList{"chime.wav"} << "chime" << "chime.wav";
  QTest::newRow("beep for the only beep.WAV") << "sound" << QStringList{"beep.WAV"} << "beep" << "beep.WAV";
  QTest::newRow("an extension typed is kept") << "sound" << QStringList{"a.wav", "a.WAV"} << "a.WAV" << "a.WAV";
  QTest::newRow("a binary form") << "binary form" << QStringList{} << "sounds" << "sounds.dfm";
  QTest::newRow("a text form") << "text form" << QStringList{} << "sounds" << "sounds.txt";
  QTest::newRow("a text form named .dfm") << "text form" << QStringList{} << "sounds.dfm" << "sounds.dfm";
}

void controls_test::a_name_typed_without_extension_gets_the_editors() {
  QFETCH(QString, dialog);
  QFETCH(QStringList, there);
  QFETCH(QString, typed);
  QFETCH(QString, chosen);
  test_support::scratch_dir scratch;
  for (const auto& f : there)
    scratch.file(f.toStdString(), "");
  const QDir dir(QString::fromStdString(scratch.str()));
  formdesigner::window::extension_dialog d;
  // Qt's own dialog is needed because the test drives the name field and accept() directly,
  // without a dialog on the screen.
  d.setOption(QFileDialog::DontUseNativeDialog);
  if (dialog == u"sound") {
    TOpenDialog sound(nullptr);
    sound.SetFilter("Wave Files (*.WAV)|*.WAV");
    sound.SetDefaultExt("WAV");
    formdesigner::window::configure_open_dialog(d, sound, dir.path());
  } else {
    // The save configuration is given no directory, so it is set separately. That has to happen
    // before selectFile, which resolves a bare name against the dialog's current directory.
    formdesigner::window::configure_save_dialog(d, "", dialog == u"text form");
    d.setDirectory(dir.path());
  }
  d.selectFile(typed); // as typed in the name field
  // Accepting is where the typed name becomes the final one. In the sound dialog the file must
  // also exist, so a wrongly completed name would not end as Accepted.
  d.accept();
  QCOMPARE(d.result(), int(QDialog::Accepted));
  QCOMPARE(d.selectedFiles(), QStringList{dir.filePath(chosen)});
}

void controls_test::every_action_has_a_shortcut() {
  designer_window w;
  const auto actions = w.window->findChildren<QAction*>();
  // A lower bound, so that the loop cannot pass merely because few or no actions were found.
  QVERIFY(actions.size() >= 12);
  for (auto* a : actions) {
    // Actions that open a menu are skipped as well: they are reached through the menu bar, not by
    // a shortcut of their own.
    if (a->isSeparator() || a->menu() || a->objectName().isEmpty() || a->objectName().startsWith(u"recent_"))
      continue; // Qt's own (the dock's toggle) and the numbered recent files
    QVERIFY2(!a->shortcut().isEmpty(), qPrintable(a->objectName()));
  }
}

void controls_test::every_control_has_an_accessible_name_and_description() {
  designer_window w;
  w.double_click_palette("TWave"); // so the inspector has rows and an ellipsis
  // Gathered over the whole window and reported together, so one run names every control that
  // lacks a text.
  QStringList missing;
  for (auto* widget : w.window->findChildren<QWidget*>()) {
    // Buttons count even when they refuse focus, since a screen reader still meets them. Other
    // widgets count only if they can take focus in some way.
    const bool control = widget->focusPolicy() != Qt::NoFocus || qobject_cast<QAbstractButton*>(widget);
    // isVisibleTo asks whether the widget would show along with the window, so the answer does not
    // depend on the window itself being on the screen. Widgets hidden on purpose are left out.
    if (!control || !widget->isVisibleTo(w.window.get()))
      continue;
    // Qt's own parts of a control take their names from it.
    if (widget->objectName().startsWith(u"qt_") ||
        widget->inherits("QScrollBar") || widget->inherits("QHeaderView") || widget->inherits("QDockWidgetTitleButton") ||
        widget->inherits("QToolBarExtension"))
      continue;
    // Either text missing is enough to be listed, with the class name beside the object name
    // because the latter may be empty.
    if (widget->accessibleName().isEmpty() || widget->accessibleDescription().isEmpty())
      missing << QStringLiteral("%1 (%2)").arg(widget->metaObject()->className(), widget->objectName());
  }
  QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u", ")));
}

void controls_test::tab_moves_from_palette_to_surface_to_inspector() {
  designer_window w;
  auto* button = w.window->palette().button_for(designer::designer_core::find_palette_class("TWave"));
  QVERIFY(button);
  button->setFocus();
  // Focus may arrive only once the event loop has run, so this waits for it. Without the wait the
  // first Tab could go to another widget or to none.
  QTRY_VERIFY(button->hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QVERIFY2(w.surface().hasFocus(), QApplication::focusWidget()->metaObject()->className());
  // The form has no components yet, so a single Tab crosses the surface. With components on it,
  // Tab would stop at each of them first.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QVERIFY2(w.inspector().hasFocus(), QApplication::focusWidget()->metaObject()->className());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  QVERIFY(w.surface().hasFocus());
  // From the keyboard alone: the pressed palette button, then Return on the form.
  button->setFocus();
  QTest::keyClick(button, Qt::Key_Space);
  // Space leaves the button pressed and the palette armed. Moving focus to the surface must not
  // disarm it, or Return would have no class to place.
  QVERIFY(w.window->palette().armed());
  w.surface().setFocus();
  QTest::keyClick(&w.surface(), Qt::Key_Return);
  QVERIFY(w.core.component_named("Wave1"));
}

// Supplies main() with a QApplication and runs the private slots. The moc output is included after
// it because the Q_OBJECT class is declared in this source file, not in a header.
QTEST_MAIN(controls_test)
#include "controls_test.moc"
