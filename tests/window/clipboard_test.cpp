// Cut, Copy, Paste and Duplicate in the window, through the system clipboard in the text
// form format: into the same form and another, from an editor's text, as one undo step.
#include "window_fixture.h"

#include <clipboard.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

using namespace window_test;
using namespace test_support;

namespace {

// Triggers the window's edit actions by object name, then checks the outcome in the core: names,
// positions, sound sizes, selection, undo texts and the saved form. File choices are queued, and
// message boxes collected, in the window's prompts, so nothing waits for a person. The clipboard
// outlives a window and is shared by the tests, so each test fills it before it pastes. The sound
// format is 8-bit mono, one byte a sample, so a size of 300 is also 300 samples.
const format mono8{1, 1, 8000, 8000, 1, 8};

void run(designer_window& w, const char* action) { w.window->action(QString::fromLatin1(action))->trigger(); }

TComponent& named(designer_window& w, const char* name) { return w.core.find_component(name); }

// Two TWaves, the first holding a sound, at 8,8 and 64,8; the first selected.
void two_waves(designer_window& w) {
  // The file name is queued before the ellipsis is clicked, since the open dialog takes its answer
  // from that queue. The second TWave comes after the load and so stays without a sound.
  w.double_click_palette("TWave");
  w.prompts.files.push_back(wav_file("copied.wav", mono8, 300));
  w.click_ellipsis("WaveLoadFile");
  w.double_click_palette("TWave");
  // Fixed places make the later positions computable: pastes step away from 8,8, and 64,8 is out
  // of their way.
  w.core.move({{&named(w, "Wave1"), {8, 8}}, {&named(w, "Wave2"), {64, 8}}});
  w.core.select({&named(w, "Wave1")});
  w.prompts.boxes.clear();
}

std::string wave_size(TComponent& c) { return std::to_string(static_cast<long long>(GetOrdProp(c, "WaveSize"))); }

} // namespace

class clipboard_test : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { prepare_process(); }

  void copy_puts_text_and_the_private_type_on_the_clipboard();
  void paste_into_the_same_form_renames_offsets_and_keeps_the_sound();
  void paste_into_another_window_keeps_the_name();
  void paste_of_text_out_of_an_editor_data();
  void paste_of_text_out_of_an_editor();
  void cut_and_duplicate();
};

void clipboard_test::copy_puts_text_and_the_private_type_on_the_clipboard() {
  designer_window w;
  two_waves(w);
  QVERIFY(w.window->action(QStringLiteral("edit_copy"))->isEnabled());
  run(w, "edit_copy");
  const auto* mime = QGuiApplication::clipboard()->mimeData();
  QVERIFY(mime);
  QVERIFY(mime->text().startsWith(QStringLiteral("object Wave1: TWave")));
  QVERIFY(mime->text().contains(QStringLiteral("WaveData = {")));
  QCOMPARE(QString::fromUtf8(mime->data(QString::fromLatin1(designer::clipboard_mime_type))), mime->text());
  // The form itself is no component to copy.
  w.core.select({});
  QVERIFY(!w.window->action(QStringLiteral("edit_copy"))->isEnabled());
}

void clipboard_test::paste_into_the_same_form_renames_offsets_and_keeps_the_sound() {
  designer_window w;
  two_waves(w);
  run(w, "edit_copy");
  const auto before = w.saved();
  run(w, "edit_paste");
  // The message argument is evaluated even when the check passes, so front() must not be reached
  // while there are no boxes.
  QVERIFY2(w.prompts.boxes.empty(), w.prompts.boxes.empty() ? "" : w.prompts.boxes.front().text.c_str());
  auto& pasted = named(w, "Wave3");
  QCOMPARE(wave_size(pasted), std::string("300"));
  // Wave1 still sits at 8,8, so the copy moves one step of 8 both ways: 8+8 = 16.
  QCOMPARE(designer::designer_core::position_of(pasted), (designer::design_position{16, 16}));
  QCOMPARE(w.core.selection(), std::vector<TComponent*>{&pasted});
  // A second paste steps off the first.
  run(w, "edit_paste");
  // The clipboard still says 8,8. That place and 16,16 are both taken by now, which leaves 24,24.
  QCOMPARE(designer::designer_core::position_of(named(w, "Wave4")), (designer::design_position{24, 24}));
  // One undo for each paste. The saved form must then equal the one taken before them, with name,
  // place and sound data all gone again.
  w.core.undo();
  w.core.undo();
  QVERIFY(w.saved() == before);
}

void clipboard_test::paste_into_another_window_keeps_the_name() {
  designer_window from;
  two_waves(from);
  from.core.select({&named(from, "Wave1"), &named(from, "Wave2")});
  run(from, "edit_copy");
  designer_window to;
  run(to, "edit_paste");
  QCOMPARE(to.core.components().size(), std::size_t(2));
  QCOMPARE(wave_size(named(to, "Wave1")), std::string("300"));
  // The new form is empty, so neither name nor place collides and both components arrive
  // unchanged, without the step of 8.
  QCOMPARE(designer::designer_core::position_of(named(to, "Wave2")), (designer::design_position{64, 8}));
  QCOMPARE(to.core.undo_text(), std::string("Paste 2 components"));
}

// Qt Test runs this slot first, by its _data suffix, and then the test of the same name once for
// each row.
void clipboard_test::paste_of_text_out_of_an_editor_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("result"); // the pasted component, or the start of the error
  QTest::newRow("a component typed") << QStringLiteral("object Chime: TWave\n  Left = 40\n  Top = 48\nend\n")
                                     << QStringLiteral("Chime at 40,48");
  QTest::newRow("CRLF and a byte order mark") << QStringLiteral("\uFEFFobject Chime: TWave\r\n  Left = 40\r\n  Top = 48\r\nend\r\n")
                                              << QStringLiteral("Chime at 40,48");
  QTest::newRow("prose") << QStringLiteral("Dear diary") << QStringLiteral("error: The clipboard holds no components");
  // Only the prefix is given, so the wording is left open: the row asks for one message box and an
  // untouched form.
  QTest::newRow("a class not on the palette") << QStringLiteral("object Button1: TButton\nend\n")
                                              << QStringLiteral("error: ");
}

void clipboard_test::paste_of_text_out_of_an_editor() {
  QFETCH(QString, text);
  QFETCH(QString, result);
  designer_window w;
  const auto before = w.saved();
  QGuiApplication::clipboard()->setText(text);
  run(w, "edit_paste");
  if (result.startsWith(QStringLiteral("error: "))) {
    QCOMPARE(w.prompts.boxes.size(), std::size_t(1));
    // mid(7) drops the seven characters of "error: " and leaves the expected start of the message.
    QVERIFY2(QString::fromStdString(w.prompts.boxes.front().text).startsWith(result.mid(7)),
             w.prompts.boxes.front().text.c_str());
    QVERIFY(w.saved() == before);
    // A refused paste must leave no empty undo step behind, besides leaving the form as it was.
    QVERIFY(!w.core.can_undo());
    return;
  }
  QVERIFY(w.prompts.boxes.empty());
  auto& c = named(w, "Chime");
  const auto at = designer::designer_core::position_of(c);
  QCOMPARE(QStringLiteral("%1 at %2,%3").arg(QString::fromStdString(c.Name())).arg(at.left).arg(at.top), result);
}

void clipboard_test::cut_and_duplicate() {
  designer_window w;
  two_waves(w);
  run(w, "edit_cut");
  // Asked through component_named, which gives a pointer: the reference from named() could not
  // stand for an absent component.
  QVERIFY(!w.core.component_named("Wave1"));
  QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("object Wave1: TWave")));
  run(w, "edit_paste"); // back where it was: the place is free again
  QCOMPARE(designer::designer_core::position_of(named(w, "Wave1")), (designer::design_position{8, 8}));
  QCOMPARE(wave_size(named(w, "Wave1")), std::string("300"));
  // Duplicate leaves the clipboard as it is.
  QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
  // The paste left Wave1 selected, so Wave2 is chosen explicitly. Its duplicate steps from 64,8 to
  // 72,16 and takes Wave3, the first free number.
  w.core.select({&named(w, "Wave2")});
  run(w, "edit_duplicate");
  QCOMPARE(designer::designer_core::position_of(named(w, "Wave3")), (designer::design_position{72, 16}));
  QCOMPARE(w.core.undo_text(), std::string("Duplicate"));
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

QTEST_MAIN(clipboard_test)
#include "clipboard_test.moc"
