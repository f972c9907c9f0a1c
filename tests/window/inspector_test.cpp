// Palette and inspector: dropping a component, its rows, the ellipsis and its dialog,
// a multiple selection, values edited in place.
#include "window_fixture.h"

#include <form_builder.h>
#include <scratch_dir.h>

#include <vcl/Component.h>

#include <QAbstractButton>
#include <QLabel>
#include <QSplitter>
#include <QToolBar>
#include <QTest>

#include <algorithm>

using namespace window_test;

// Works the palette, the form's surface and the inspector's rows as a user would, then compares
// the inspector, the core and the saved bytes. Answers for dialogs are queued in the fixture's
// prompts before the step that needs them, and the boxes shown are recorded there for checking.
// Edits made straight in a table cell are followed by settle() before the outcome is read. Many
// tests compare whole saved forms, as that also catches changes no row shows.
class inspector_test : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { prepare_process(); }

  void drop_from_palette_shows_an_empty_wave_data();
  void drop_from_palette_shows_an_empty_wave();
  void ellipsis_loads_the_chosen_file_data();
  void ellipsis_loads_the_chosen_file();
  void cancelled_dialog_changes_nothing();
  void a_file_that_is_no_wave_shows_the_parsers_message_and_stays_held();
  void two_selected_both_get_the_file();
  void format_rows_cannot_be_edited();
  void boolean_row_is_a_checkbox_that_clears_with_an_undo_step();
  void typed_value_that_is_refused_shows_an_error_and_keeps_the_old_one();
  void a_long_name_changes_no_panel_or_button_size();
};

void inspector_test::drop_from_palette_shows_an_empty_wave_data() {
  QTest::addColumn<bool>("double_click");
  QTest::newRow("double-click on the palette") << true;
  QTest::newRow("click the palette, then the form") << false;
}

void inspector_test::drop_from_palette_shows_an_empty_wave() {
  QFETCH(bool, double_click);
  designer_window w;
  // Both numbers are multiples of 8, the default grid step, so snapping leaves the point alone and
  // the position can be compared exactly.
  const QPoint at(120, 72);
  if (double_click) {
    w.double_click_palette("TWave");
  } else {
    auto* b = w.window->palette().button_for(designer::designer_core::find_palette_class("TWave"));
    QVERIFY(b);
    // The first click only arms the palette; the next one on the surface places the component and
    // disarms it, so one choice gives one component.
    QTest::mouseClick(b, Qt::LeftButton);
    QVERIFY(w.window->palette().armed());
    QTest::mouseClick(&w.surface(), Qt::LeftButton, Qt::NoModifier, at);
    QVERIFY(!w.window->palette().armed());
  }
  auto* wave = w.core.component_named("Wave1");
  QVERIFY(wave);
  // A double-click names no point, so the position is checked only when the form was clicked.
  if (!double_click) {
    QCOMPARE(int(wave->DesignLeft()), at.x());
    QCOMPARE(int(wave->DesignTop()), at.y());
  }
  // The new component becomes the whole selection, and the inspector follows the selection.
  QCOMPARE(w.core.selection(), std::vector<TComponent*>{wave});
  QCOMPARE(w.inspector().heading(), std::string("Wave1: TWave"));
  // Empty: no image, every format value 0, the WaveData written as a bare count.
  for (const char* prop : {"AvgBytesPerSecond", "BitsPerSample", "BlockAlign", "Channels", "SamplesPerSecond",
                           "WaveSize"})
    QCOMPARE(w.inspector().value_of(prop), std::string("0"));
  QCOMPARE(w.inspector().value_of("HasWaveData"), std::string("False"));
  QCOMPARE(w.inspector().value_of("Name"), std::string("Wave1"));
  QVERIFY(w.inspector().ellipsis_of("WaveLoadFile"));
  QVERIFY(w.core.modified());
  QVERIFY(w.window->isWindowModified());
  QVERIFY(w.prompts.unexpected.empty());
}

void inspector_test::ellipsis_loads_the_chosen_file_data() {
  QTest::addColumn<int>("channels");
  QTest::addColumn<int>("rate");
  QTest::addColumn<int>("bits");
  QTest::addColumn<int>("samples");
  QTest::newRow("8-bit mono 8000 Hz") << 1 << 8000 << 8 << 800;
  // The last column counts bytes: a stereo 16-bit block is 2 * 16 / 8 = 4 bytes, so 4410 blocks
  // make 17640 bytes, a fifth of a second at 22050 Hz.
  QTest::newRow("16-bit stereo 22050 Hz") << 2 << 22050 << 16 << 4410 * 4;
  QTest::newRow("no samples") << 1 << 11025 << 8 << 0;
}

void inspector_test::ellipsis_loads_the_chosen_file() {
  QFETCH(int, channels);
  QFETCH(int, rate);
  QFETCH(int, bits);
  QFETCH(int, samples);
  // Bytes for one sample of every channel: 1 for 8-bit mono, 4 for 16-bit stereo. The bytes per
  // second follow from it, 22050 * 4 = 88200.
  const auto block = static_cast<std::uint16_t>(channels * bits / 8);
  const test_support::format f{1, static_cast<std::uint16_t>(channels), static_cast<std::uint32_t>(rate),
                               static_cast<std::uint32_t>(rate) * block, block, static_cast<std::uint16_t>(bits)};
  const auto file = wav_file("chosen.wav", f, static_cast<std::size_t>(samples));
  designer_window w;
  w.double_click_palette("TWave");
  w.prompts.files.push_back(file);
  w.click_ellipsis("WaveLoadFile");
  QVERIFY2(w.prompts.unexpected.empty(), w.prompts.first_unexpected());
  // Comparing the whole list also shows that the dialog opened just once.
  QCOMPARE(w.prompts.dialog_titles, std::vector<std::string>{"Select Sound File|Wave Files (*.WAV)|*.WAV|WAV"});
  QCOMPARE(w.prompts.box_texts(), std::vector<std::string>{"Wave Data loaded from File " + file});
  QCOMPARE(w.prompts.boxes.front().kind, box_kind::information);
  QCOMPARE(w.inspector().value_of("Channels"), std::to_string(channels));
  QCOMPARE(w.inspector().value_of("SamplesPerSecond"), std::to_string(rate));
  QCOMPARE(w.inspector().value_of("BitsPerSample"), std::to_string(bits));
  QCOMPARE(w.inspector().value_of("BlockAlign"), std::to_string(block));
  QCOMPARE(w.inspector().value_of("AvgBytesPerSecond"), std::to_string(rate * block));
  // WaveSize is the sample data in bytes, neither the size of the file nor a count of blocks.
  QCOMPARE(w.inspector().value_of("WaveSize"), std::to_string(samples));
  // True for the row without samples as well: the property tells whether a valid wave is held, not
  // whether there is anything to hear. WaveSize is 0 there.
  QCOMPARE(w.inspector().value_of("HasWaveData"), std::string("True"));
  QCOMPARE(w.inspector().value_of("Encoding"), std::string("PCM"));
  QVERIFY(w.window->sound_status().contains(QStringLiteral("Encoding: PCM")));
}

void inspector_test::cancelled_dialog_changes_nothing() {
  designer_window w;
  w.double_click_palette("TWave");
  const auto before = w.saved();
  // The undo text still names the drop; if cancelling had made a step of its own, the text would
  // have changed while the saved bytes stayed equal.
  const auto undo_before = w.core.undo_text();
  // An empty optional stands for a dialog that was cancelled.
  w.prompts.files.push_back(std::nullopt);
  w.click_ellipsis("WaveLoadFile");
  QCOMPARE(w.saved(), before);
  QVERIFY(w.prompts.boxes.empty());
  QCOMPARE(w.core.undo_text(), undo_before);
}

void inspector_test::a_file_that_is_no_wave_shows_the_parsers_message_and_stays_held() {
  test_support::scratch_dir dir;
  // The name ends in .wav but the content does not fit, so the refusal has to come from reading
  // the bytes.
  const auto file = dir.file("notes.wav", "these are not the bytes of a sound\n");
  designer_window w;
  w.double_click_palette("TWave");
  w.prompts.files.push_back(file);
  w.click_ellipsis("WaveLoadFile");
  QCOMPARE(w.prompts.boxes.size(), std::size_t(1));
  QCOMPARE(w.prompts.boxes.front().kind, box_kind::error);
  QVERIFY2(w.prompts.boxes.front().text.find("Not a valid Wave File") != std::string::npos,
           w.prompts.boxes.front().text.c_str());
  // The component keeps what it was given: the form holds the bytes, and an undo drops them.
  QCOMPARE(w.inspector().value_of("HasWaveData"), std::string("False"));
  const auto saved = w.saved();
  const auto held = test_support::to_bytes("these are not the bytes of a sound\n");
  // HasWaveData says False here just as for an empty component, so only the saved form can show
  // that the bytes are held. They are looked for as one unbroken run.
  QVERIFY(std::search(saved.begin(), saved.end(), held.begin(), held.end()) != saved.end());
  w.window->action(QStringLiteral("edit_undo"))->trigger();
  const auto undone = w.saved();
  QVERIFY(std::search(undone.begin(), undone.end(), held.begin(), held.end()) == undone.end());
}

void inspector_test::two_selected_both_get_the_file() {
  const auto file = wav_file("both.wav", {1, 1, 8000, 8000, 1, 8}, 400);
  designer_window w;
  w.double_click_palette("TWave");
  w.double_click_palette("TWave");
  w.click("Wave1");
  // Control adds to the selection; a plain click would replace Wave1 by Wave2.
  w.click("Wave2", Qt::ControlModifier);
  QCOMPARE(w.core.selection().size(), std::size_t(2));
  QCOMPARE(w.inspector().heading(), std::string("2 components"));
  QCOMPARE(w.inspector().row_of("Name"), -1); // a name is never shared
  w.prompts.files.push_back(file);
  w.click_ellipsis("WaveLoadFile");
  // One file is queued and two messages come: the dialog is asked once for the whole selection,
  // while each component reports its own loading.
  QCOMPARE(w.prompts.box_texts(), (std::vector<std::string>{"Wave Data loaded from File " + file,
                                                             "Wave Data loaded from File " + file}));
  for (const char* name : {"Wave1", "Wave2"}) {
    // Selecting one at a time shows that component's own value and not one shared by the two.
    w.click(name);
    QCOMPARE(w.inspector().value_of("WaveSize"), std::string("400"));
    QCOMPARE(w.inspector().value_of("HasWaveData"), std::string("True"));
  }
  // One dialog, one step: a single undo empties both.
  w.window->action(QStringLiteral("edit_undo"))->trigger();
  for (const char* name : {"Wave1", "Wave2"}) {
    w.click(name);
    QCOMPARE(w.inspector().value_of("WaveSize"), std::string("0"));
  }
}

void inspector_test::format_rows_cannot_be_edited() {
  designer_window w;
  w.double_click_palette("TWave");
  for (const char* prop : {"AvgBytesPerSecond", "BitsPerSample", "BlockAlign", "Channels", "SamplesPerSecond",
                           "WaveSize"}) {
    // row_of() gives -1 for a property without a row, so this is checked before the number is used
    // to fetch an item.
    const int r = w.inspector().row_of(prop);
    QVERIFY2(r >= 0, prop);
    QVERIFY2(!(w.inspector().item(r, 1)->flags() & Qt::ItemIsEditable), prop);
    // A widget in the cell would be another way to change the value, even with the item itself not
    // editable.
    QVERIFY2(!w.inspector().cellWidget(r, 1), prop);
  }
  // The counterpart: Tag is an ordinary property and must be editable, so the checks above cannot
  // pass just because the whole table is read-only.
  const int tag = w.inspector().row_of("Tag");
  QVERIFY(tag >= 0);
  QVERIFY(w.inspector().item(tag, 1)->flags() & Qt::ItemIsEditable);
}

void inspector_test::boolean_row_is_a_checkbox_that_clears_with_an_undo_step() {
  const auto file = wav_file("clear.wav", {1, 1, 8000, 8000, 1, 8}, 100);
  designer_window w;
  w.double_click_palette("TWave");
  w.prompts.files.push_back(file);
  w.click_ellipsis("WaveLoadFile");
  // Taken after loading, so the undo at the end has to bring back the complete sound and not only
  // the checkbox.
  const auto loaded = w.saved();
  // Drops the message from loading, so that the count below is only about the clearing.
  w.prompts.boxes.clear();
  const int r = w.inspector().row_of("HasWaveData");
  QVERIFY(r >= 0);
  auto* box = w.inspector().item(r, 1);
  QVERIFY(box->flags() & Qt::ItemIsUserCheckable);
  QCOMPARE(box->checkState(), Qt::Checked);
  // Changing the item stands for the user's click. The pointer is not used after settle(); values
  // are read through the inspector again.
  box->setCheckState(Qt::Unchecked);
  w.settle();
  QCOMPARE(w.inspector().value_of("HasWaveData"), std::string("False"));
  QCOMPARE(w.inspector().value_of("WaveSize"), std::string("0"));
  QCOMPARE(w.prompts.boxes.size(), std::size_t(1)); // the sound's going is said
  w.window->action(QStringLiteral("edit_undo"))->trigger();
  QCOMPARE(w.saved(), loaded);
}

void inspector_test::typed_value_that_is_refused_shows_an_error_and_keeps_the_old_one() {
  designer_window w;
  w.double_click_palette("TWave");
  const int r = w.inspector().row_of("Tag");
  QVERIFY(r >= 0);
  // Goes into the cell as if typed. Tag is a number, so the core has to refuse it.
  w.inspector().item(r, 1)->setText(QStringLiteral("not a number"));
  w.settle();
  QCOMPARE(w.prompts.boxes.size(), std::size_t(1));
  QCOMPARE(w.prompts.boxes.front().kind, box_kind::error);
  QCOMPARE(w.inspector().value_of("Tag"), std::string("0"));
  // The cell is checked besides the value, because it held the refused text and has to be put
  // back. The row is looked up afresh after each settle() and no old item pointer is kept.
  QCOMPARE(w.inspector().item(w.inspector().row_of("Tag"), 1)->text(), QStringLiteral("0"));
  w.inspector().item(w.inspector().row_of("Tag"), 1)->setText(QStringLiteral("7"));
  w.settle();
  QCOMPARE(w.inspector().value_of("Tag"), std::string("7"));
  QVERIFY(!w.core.undo_text().empty());
}

void inspector_test::a_long_name_changes_no_panel_or_button_size() {
  designer_window w;
  w.double_click_palette("TWave");
  // Found by object name, so the names "panels", "toolbar" and "inspector_heading" in the window
  // are part of what this test relies on.
  auto* split = w.window->findChild<QSplitter*>(QStringLiteral("panels"));
  auto* tools = w.window->findChild<QToolBar*>(QStringLiteral("toolbar"));
  QVERIFY(split && tools);
  auto* undo = w.window->action(QStringLiteral("edit_undo"));
  auto* redo = w.window->action(QStringLiteral("edit_redo"));
  w.settle();
  // Measured after settle(), when the first layout is done; otherwise that layout itself could
  // pass for a change of size.
  const auto sizes = split->sizes();
  const QSize undo_size = tools->widgetForAction(undo)->size(), redo_size = tools->widgetForAction(redo)->size();
  // 204 characters, far wider than the inspector, yet still a valid component name as it has only
  // letters.
  const QString long_name = QStringLiteral("Wave") + QString(200, u'x');
  w.inspector().item(w.inspector().row_of("Name"), 1)->setText(long_name);
  w.settle();
  QVERIFY2(w.core.component_named(long_name.toStdString()), w.prompts.first_unexpected());
  // Going back and forth puts the long name on Redo after an undo and on Undo after a redo. It
  // ends with a redo, so the rename is in effect when the tooltip and heading are read.
  w.window->action(QStringLiteral("edit_undo"))->trigger();
  w.window->action(QStringLiteral("edit_redo"))->trigger(); // a long step on both
  w.window->action(QStringLiteral("edit_undo"))->trigger();
  w.window->action(QStringLiteral("edit_redo"))->trigger();
  w.settle();
  QCOMPARE(split->sizes(), sizes);
  QCOMPARE(tools->widgetForAction(undo)->size(), undo_size);
  QCOMPARE(tools->widgetForAction(redo)->size(), redo_size);
  // The step in the tooltip in full, in the menu elided.
  QVERIFY2(undo->toolTip().contains(long_name), qPrintable(undo->toolTip()));
  QVERIFY(undo->text().startsWith(QStringLiteral("&Undo Rename")));
  // The whole menu text, "&Undo Rename" included, is shorter than the name alone, so the name must
  // have been cut.
  QVERIFY(undo->text().size() < long_name.size());
  // The heading: elided, in full in its tooltip.
  auto* heading = w.window->findChild<QLabel*>(QStringLiteral("inspector_heading"));
  QVERIFY(heading);
  QVERIFY(heading->text().size() < long_name.size());
  QVERIFY(heading->toolTip().contains(long_name));
  // Fewer characters would not prove that it fits: this measures the shown text in pixels against
  // the room inside the label.
  QVERIFY(heading->fontMetrics().horizontalAdvance(heading->text()) <= heading->contentsRect().width());
}

QTEST_MAIN(inspector_test)
#include "inspector_test.moc"
