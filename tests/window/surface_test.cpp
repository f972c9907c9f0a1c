// The design surface: selecting, moving, deleting, dropping files, and every change
// undone and redone to the exact bytes.
#include "window_fixture.h"

#include <form_builder.h>
#include <scratch_dir.h>

#include <component_item.h>

#include <vcl/Component.h>

#include <QMimeData>
#include <QScrollArea>
#include <QTest>
#include <QUrl>

#include <functional>

using namespace window_test;
using test_support::bytes;

namespace {

// Drives a real designer window with synthetic mouse, key and drop events, then checks the core,
// the inspector and the surface behind it. Answers to file dialogs are queued in the window's
// prompts before the step that opens the dialog, and message boxes and unexpected prompts are
// collected there for later checks. Tests of editing compare whole saved forms, so any stray
// difference in the bytes fails them. Tests of layout compare item rectangles with the scroll
// viewport or with neighbouring items. Each test builds its own window, so no form state passes
// from one to the next.
const test_support::format tiny_format{1, 1, 8000, 8000, 1, 8};

// A TWave loaded with the 44-byte image of the hand-made fixture: 8000 Hz, 8-bit mono,
// no samples.
void drop_loaded_wave(designer_window& w) {
  // The order matters: the new component's properties must be in the inspector before its ellipsis
  // is clicked, and the file must be queued before the click asks for it. Loading reports itself
  // in a message box, so the boxes are cleared to let callers check that their own steps show
  // none.
  w.double_click_palette("TWave");
  w.prompts.files.push_back(wav_file("empty.wav", tiny_format, 0));
  w.click_ellipsis("WaveLoadFile");
  w.prompts.boxes.clear();
}

// Sends the enter and the drop straight to the surface, with no real drag loop. Both events only
// point at the mime data, so it must outlive the two sendEvent calls, which return after the
// surface has handled them.
void drop_urls(designer_window& w, const QList<QUrl>& urls, QPoint at) {
  QMimeData mime;
  mime.setUrls(urls);
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&w.surface(), &enter);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&w.surface(), &drop);
}

} // namespace

// Lets a QTest data column hold a std::function, which addColumn and QFETCH below rely on. The
// macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(std::function<void(designer_window&)>)

class surface_test : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { prepare_process(); }

  // Qt Test pairs a slot with its table by name: the slot ending in _data runs first, then the
  // test runs once for each row. Renaming one without the other breaks the pair.
  void a_drag_saves_left_and_top_byte_equal_to_the_fixture_data();
  void a_drag_saves_left_and_top_byte_equal_to_the_fixture();
  void each_change_undoes_and_redoes_to_the_exact_bytes_data();
  void each_change_undoes_and_redoes_to_the_exact_bytes();
  void selection_by_click_ctrl_click_and_rubber_band();
  void arrows_move_the_selection_one_step_each();
  void a_component_anywhere_is_shown_and_selectable_data();
  void a_component_anywhere_is_shown_and_selectable();
  void a_component_selected_before_the_window_shows_is_scrolled_to();
  void labels_never_overprint_and_long_names_are_elided();
  void labels_at_the_left_edge_are_whole_data();
  void labels_at_the_left_edge_are_whole();
  void dropped_files_data();
  void dropped_files();
};

void surface_test::a_drag_saves_left_and_top_byte_equal_to_the_fixture_data() {
  QTest::addColumn<bool>("as_text");
  QTest::newRow("binary") << false;
  QTest::newRow("text") << true;
}

void surface_test::a_drag_saves_left_and_top_byte_equal_to_the_fixture() {
  QFETCH(bool, as_text);
  designer_window w;
  drop_loaded_wave(w);
  auto* wave = w.core.component_named("Wave1");
  const QPoint from = w.centre_of("Wave1");
  // The distance is worked out from where the palette put the component, so the drag ends at 16,
  // 24 wherever it began; from 48, 40 it would be -32, -16. Both targets are multiples of the
  // grid's 8 pixels, so snapping leaves them alone.
  const QPoint delta(16 - wave->DesignLeft(), 24 - wave->DesignTop());
  w.drag(from, from + delta);
  QCOMPARE(int(wave->DesignLeft()), 16);
  QCOMPARE(int(wave->DesignTop()), 24);
  test_support::scratch_dir dir;
  w.prompts.save_as.push_back(save_choice{dir / "moved.dfm", as_text});
  w.window->action(QStringLiteral("file_save_as"))->trigger();
  QVERIFY(w.prompts.unexpected.empty());
  QVERIFY(w.prompts.boxes.empty());
  QVERIFY(!w.window->isWindowModified());
  // The expected file is stored test data, not something this run wrote, so a change in the writer
  // shows up even if the designer could still read its own output.
  QCOMPARE(test_support::read_file(dir / "moved.dfm"),
           test_support::test_data(as_text ? "forms/wave_at_16_24.txt" : "forms/wave_at_16_24.dfm"));
}

void surface_test::each_change_undoes_and_redoes_to_the_exact_bytes_data() {
  using change = std::function<void(designer_window&)>;
  QTest::addColumn<change>("make");
  QTest::newRow("drop from the palette") << change([](designer_window& w) { w.double_click_palette("TWave"); });
  QTest::newRow("load through the ellipsis") << change([](designer_window& w) {
    w.click("Wave1");
    // 300 bytes of sound replace the empty one loaded during setup. Loading another empty file
    // could leave the form's bytes as they were, and the test demands a difference.
    w.prompts.files.push_back(wav_file("step.wav", tiny_format, 300));
    w.click_ellipsis("WaveLoadFile");
  });
  QTest::newRow("drag") << change([](designer_window& w) {
    const auto c = w.centre_of("Wave1");
    // 40 and 8 are whole grid steps, so the move survives snapping. The arrow key row covers a
    // move of a single pixel instead.
    w.drag(c, c + QPoint(40, 8));
  });
  QTest::newRow("arrow key") << change([](designer_window& w) {
    w.click("Wave1");
    QTest::keyClick(&w.surface(), Qt::Key_Right, Qt::ControlModifier);
  });
  QTest::newRow("Delete") << change([](designer_window& w) {
    w.click("Wave1");
    QTest::keyClick(&w.surface(), Qt::Key_Delete);
  });
  QTest::newRow("typed value") << change([](designer_window& w) {
    w.click("Wave1");
    // Column 1 holds the value. Setting the item's text stands in for typing into the cell, and
    // the window must settle before the form is saved and compared.
    w.inspector().item(w.inspector().row_of("Tag"), 1)->setText(QStringLiteral("42"));
    w.settle();
  });
  QTest::newRow("rename") << change([](designer_window& w) {
    w.click("Wave1");
    w.inspector().item(w.inspector().row_of("Name"), 1)->setText(QStringLiteral("Chime"));
    w.settle();
  });
}

void surface_test::each_change_undoes_and_redoes_to_the_exact_bytes() {
  QFETCH(std::function<void(designer_window&)>, make);
  designer_window w;
  // Every change but the first acts on a loaded Wave1 beside a second TWave.
  drop_loaded_wave(w);
  // The second TWave is the one dropped last, so rows that mean Wave1 click it first instead of
  // relying on the selection.
  w.double_click_palette("TWave");
  const auto before = w.saved();
  make(w);
  QVERIFY(w.prompts.unexpected.empty());
  const auto after = w.saved();
  // Without this check a change that did nothing would pass every comparison below, since before
  // and after would be equal.
  QVERIFY(after != before);
  QVERIFY(w.core.can_undo());
  // One undo must bring back all the old bytes, so a change recorded as two steps fails here. The
  // second round undoes through the menu action and redoes with Ctrl+Y, which covers the other
  // ways in and shows that a redone change can be undone again.
  QTest::keyClick(w.window.get(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(w.saved(), before);
  QTest::keyClick(w.window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(w.saved(), after);
  w.window->action(QStringLiteral("edit_undo"))->trigger();
  QCOMPARE(w.saved(), before);
  QTest::keyClick(w.window.get(), Qt::Key_Y, Qt::ControlModifier);
  QCOMPARE(w.saved(), after);
}

void surface_test::selection_by_click_ctrl_click_and_rubber_band() {
  designer_window w;
  for (int i = 0; i < 3; ++i)
    w.double_click_palette("TWave");
  auto* w1 = w.core.component_named("Wave1");
  auto* w2 = w.core.component_named("Wave2");
  auto* w3 = w.core.component_named("Wave3");
  w.click("Wave2");
  QCOMPARE(w.core.selection(), std::vector<TComponent*>{w2});
  // Ctrl+click adds an unselected component at the end and takes a selected one out. The
  // comparisons are on ordered vectors, so w2 must come before w3.
  w.click("Wave3", Qt::ControlModifier);
  QCOMPARE(w.core.selection(), (std::vector<TComponent*>{w2, w3}));
  w.click("Wave2", Qt::ControlModifier);
  QCOMPARE(w.core.selection(), std::vector<TComponent*>{w3});
  // A band from empty space over the first two.
  const QRect r1 = w.surface().item_rect(*w1), r2 = w.surface().item_rect(*w2);
  const QRect both = r1 | r2;
  // Four pixels up and left of both items. A press on a component would start a move instead of a
  // band, so the next line makes sure the point is empty.
  QPoint start = both.topLeft() - QPoint(4, 4);
  QVERIFY(!w.surface().component_at(start));
  w.drag(start, both.bottomRight());
  auto sel = w.core.selection();
  // Both lists are sorted by address because only membership matters for a band, not the order in
  // which it collects components.
  std::sort(sel.begin(), sel.end());
  std::vector<TComponent*> want{w1, w2};
  // The rectangle joining the first two items may also reach the third, depending on where the
  // palette placed it and how wide the labels are. The band then rightly takes it too.
  if (both.intersects(w.surface().item_rect(*w3)))
    want.push_back(w3);
  std::sort(want.begin(), want.end());
  QCOMPARE(sel, want);
  // A click on empty space selects the form.
  QTest::mouseClick(&w.surface(), Qt::LeftButton, Qt::NoModifier, start);
  QCOMPARE(w.core.selection(), std::vector<TComponent*>{&w.core.form()});
  QCOMPARE(w.inspector().heading(), std::string("Form1: TForm"));
}

void surface_test::arrows_move_the_selection_one_step_each() {
  designer_window w;
  w.double_click_palette("TWave");
  auto* wave = w.core.component_named("Wave1");
  // Kept as plain numbers, since the component itself may be replaced by the undo further down.
  const int left = wave->DesignLeft(), top = wave->DesignTop();
  w.click("Wave1");
  // Arrows move by the grid's 8 pixels, Ctrl+arrows by one; sent where focus is.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ControlModifier);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
  // The moves add up without snapping: from a left of 40, Ctrl+Right gives 41 and Left gives 33,
  // not 32.
  QCOMPARE(int(wave->DesignLeft()), left + 1 - 8);
  QCOMPARE(int(wave->DesignTop()), top + 8);
  // Takes back only the last key, Left, so the earlier Down and Ctrl+Right must still hold. Arrow
  // presses are therefore not merged into one step.
  w.window->action(QStringLiteral("edit_undo"))->trigger();
  wave = w.core.component_named("Wave1"); // an undo may make components anew
  QVERIFY(wave);
  QCOMPARE(int(wave->DesignTop()), top + 8);
  QCOMPARE(int(wave->DesignLeft()), left + 1);
}

void surface_test::a_component_anywhere_is_shown_and_selectable_data() {
  QTest::addColumn<int>("left");
  QTest::addColumn<int>("top");
  QTest::newRow("past the window") << 1500 << 900;
  // 65535 is the largest value the 16-bit position fields can hold, so the surface must grow to
  // the full range plus the item's own size.
  QTest::newRow("the farthest corner") << 65535 << 65535;
  QTest::newRow("the origin") << 0 << 0;
}

void surface_test::a_component_anywhere_is_shown_and_selectable() {
  QFETCH(int, left);
  QFETCH(int, top);
  designer_window w;
  auto& far = w.core.drop("TWave", designer::design_position{std::uint16_t(left), std::uint16_t(top)});
  w.double_click_palette("TWave"); // selected, near the origin: the view scrolls back to it
  auto* item = w.surface().item_for(&far);
  QVERIFY(item);
  // The surface holds it, with room for its name.
  QVERIFY(w.surface().rect().contains(item->geometry()));
  auto* scroll = w.window->findChild<QScrollArea*>(QStringLiteral("surface_scroll"));
  QVERIFY(scroll);
  // Maps the item's corner into viewport coordinates and asks for its whole rectangle, label
  // included, to be visible. It is evaluated afresh at each call, after the view has scrolled.
  const auto shown = [&] {
    const QRect in_view(item->mapTo(scroll->viewport(), QPoint()), item->size());
    return scroll->viewport()->rect().contains(in_view);
  };
  // Selecting it scrolls it into view, and what is shown there is it.
  w.core.select({&far});
  QVERIFY(shown());
  QCOMPARE(w.surface().component_at(w.surface().item_rect(far).center()), &far);
  // Selecting the other component first makes the click below a real change of selection, not a
  // click on what is already selected.
  w.core.select({w.core.component_named("Wave2")});
  w.click(far.Name());
  QCOMPARE(w.core.selection(), std::vector<TComponent*>{&far});
  QVERIFY(shown());
}

void surface_test::a_component_selected_before_the_window_shows_is_scrolled_to() {
  designer_window w;
  auto& far = w.core.drop("TWave", designer::design_position{1500, 900});
  w.core.drop("TWave", designer::design_position{16, 16});
  // A new window over a core whose selection was made before it (as --select does).
  w.window.reset();
  w.core.select({&far});
  w.window = std::make_unique<main_window>(w.core, answering(w.prompts));
  w.window->show();
  // The viewport gets its real size only once the window is on screen; measuring earlier would
  // test a provisional layout.
  QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
  auto* scroll = w.window->findChild<QScrollArea*>(QStringLiteral("surface_scroll"));
  auto* item = w.surface().item_for(&far);
  QVERIFY(scroll && item);
  const QRect in_view(item->mapTo(scroll->viewport(), QPoint()), item->size());
  QVERIFY(scroll->viewport()->rect().contains(in_view));
}

void surface_test::labels_never_overprint_and_long_names_are_elided() {
  designer_window w;
  // Close neighbours on one line, from the form's left edge, and one with a long name.
  std::vector<TComponent*> row;
  // The lefts are 0, 40, 80 and 120, far too close for the 48-character and 201-character names
  // given to the first two. The second is also selected, so a selected label is held to the same
  // limit.
  for (int i = 0; i < 4; ++i)
    row.push_back(&w.core.drop("TWave", designer::design_position{std::uint16_t(40 * i), 16}));
  w.core.rename(*row[0], "Leftmost" + std::string(40, 'x'));
  w.core.select({row[1]});
  const std::string long_name = "A" + std::string(200, 'b');
  w.core.rename(*row[1], long_name);
  auto& alone = w.core.drop("TWave", designer::design_position{16, 200});
  // The added c keeps this name distinct from the one row[1] already has. With no close neighbour,
  // the label must still be limited in width by itself.
  w.core.rename(alone, long_name + "c");
  QVERIFY(w.surface().item_rect(*row[0]).left() >= 0);
  for (std::size_t i = 0; i + 1 < row.size(); ++i) {
    const QRect a = w.surface().item_rect(*row[i]), b = w.surface().item_rect(*row[i + 1]);
    // QRect::right() is the last column inside the rectangle, so this permits an overlap of at
    // most four pixels: with a neighbour starting at 80, the item may end at 83 but not at 84.
    QVERIFY2(a.right() < b.left() + 4, qPrintable(QStringLiteral("%1 over %2").arg(i).arg(i + 1)));
  }
  auto* item = w.surface().item_for(&alone);
  QVERIFY(item->width() < 200);
  // The shortened label drops most of the name, so the full one must stay reachable through the
  // tooltip and for assistive tools.
  QVERIFY(item->toolTip().contains(QString::fromStdString(long_name + "c")));
  QCOMPARE(item->accessibleName(), QString::fromStdString(long_name + "c"));
}

void surface_test::labels_at_the_left_edge_are_whole_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("neighbour_left"); // a TWave named Bell on the same line, or -1
  QTest::addColumn<bool>("elided");
  QTest::newRow("short name") << QStringLiteral("Chime") << -1 << false;
  QTest::newRow("short name, neighbour") << QStringLiteral("Chime") << 64 << false;
  QTest::newRow("long name") << QStringLiteral("Long%1").arg(QString(60, QLatin1Char('x'))) << -1 << true;
  QTest::newRow("long name, close neighbour") << QStringLiteral("Long%1").arg(QString(60, QLatin1Char('x'))) << 48
                                              << true;
}

void surface_test::labels_at_the_left_edge_are_whole() {
  QFETCH(QString, name);
  QFETCH(int, neighbour_left);
  QFETCH(bool, elided);
  designer_window w;
  auto& at_edge = w.core.drop("TWave", designer::design_position{0, 0});
  w.core.rename(at_edge, name.toStdString());
  TComponent* bell = nullptr;
  if (neighbour_left >= 0) {
    bell = &w.core.drop("TWave", designer::design_position{std::uint16_t(neighbour_left), 0});
    w.core.rename(*bell, "Bell");
  }
  auto* item = w.surface().item_for(&at_edge);
  QVERIFY(item);
  const QString shown = item->shown_name();
  if (elided) {
    QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
    // What is left after removing the ellipsis must be the start of the real name: "Longxx…" gives
    // "Longxx", which begins "Longxxxx". Text cut from the middle or the front would fail.
    QVERIFY(name.startsWith(shown.chopped(1)));
  } else
    QCOMPARE(shown, name);
  const QRect label = w.surface().item_rect(at_edge);
  QVERIFY(label.left() >= 0);
  // The component sits at 0, 0, so keeping the label inside the surface must not push the item off
  // the 32 by 32 square at its own position.
  QVERIFY(label.contains(QRect(0, 0, 32, 32)));
  if (bell) {
    QCOMPARE(w.surface().item_for(bell)->shown_name(), QStringLiteral("Bell"));
    const QRect next = w.surface().item_rect(*bell);
    QVERIFY2(label.right() < next.left() + 4, qPrintable(QStringLiteral("%1 over %2").arg(label.right()).arg(next.left())));
  }
}

void surface_test::dropped_files_data() {
  QTest::addColumn<QStringList>("names");   // files made in a scratch directory; "DIR" is a folder
  QTest::addColumn<int>("waves");           // TWaves made
  QTest::addColumn<QStringList>("refused"); // the reason given for each refused one
  QTest::newRow("two WAV files") << QStringList{"a.wav", "b.WAV"} << 2 << QStringList{};
  QTest::newRow("a text file") << QStringList{"notes.txt"} << 0 << QStringList{"not a WAV file"};
  QTest::newRow("a WAV file and a folder") << QStringList{"a.wav", "DIR"} << 1 << QStringList{"a folder"};
  QTest::newRow("a web address") << QStringList{"http://example.org/a.wav"} << 0
                                 << QStringList{"not a local file"};
  // "bad" files are named .wav but hold text.
  QTest::newRow("a good and a bad WAV file") << QStringList{"good.wav", "bad.wav"} << 1 << QStringList{"bad.wav: "};
  QTest::newRow("a bad one between good ones")
      << QStringList{"a.wav", "bad.wav", "b.wav", "notes.txt"} << 2 << QStringList{"bad.wav: ", "not a WAV file"};
  QTest::newRow("only bad ones") << QStringList{"bad.wav", "bad2.WAV"} << 0
                                 << QStringList{"bad.wav: ", "bad2.WAV: "};
}

void surface_test::dropped_files() {
  QFETCH(QStringList, names);
  QFETCH(int, waves);
  QFETCH(QStringList, refused);
  test_support::scratch_dir dir;
  QList<QUrl> urls;
  for (const auto& n : names) {
    // Web addresses go into the list untouched; they have no file to create, and the surface
    // should refuse them for not being local.
    if (n.startsWith(QStringLiteral("http"))) {
      urls << QUrl(n);
      continue;
    }
    const auto path = dir / n.toStdString();
    // The name decides what is made: DIR a folder, .txt and names starting with "bad" plain text,
    // the rest a copy of a WAV file with 80 bytes of sound. So "bad2.WAV" has the right extension
    // and the wrong contents.
    if (n == QStringLiteral("DIR"))
      std::filesystem::create_directory(path);
    else if (n.endsWith(QStringLiteral(".txt")) || n.startsWith(QStringLiteral("bad")))
      dir.file(n.toStdString(), "some text\n");
    else
      std::filesystem::copy_file(wav_file("drop.wav", tiny_format, 80), path);
    urls << QUrl::fromLocalFile(QString::fromStdString(path));
  }
  designer_window w;
  const auto before = w.saved();
  const QPoint at(200, 96);
  drop_urls(w, urls, at);
  // A refused file must leave no empty TWave behind, and files after it must still load: "a.wav",
  // "bad.wav", "b.wav", "notes.txt" make exactly two.
  QCOMPARE(w.core.components().size(), std::size_t(waves));
  for (auto* c : w.core.components()) {
    // Several waves from one drop may be spread out, but none may land left of or above the drop
    // point.
    QVERIFY(c->DesignLeft() >= at.x() && c->DesignTop() >= at.y());
    QCOMPARE(GetOrdProp(*c, "WaveSize"), std::int64_t(80));
  }
  std::vector<shown_box> boxes; // the refusals; each load also says what it loaded
  for (const auto& b : w.prompts.boxes)
    if (b.kind == box_kind::warning)
      boxes.push_back(b);
  // All refusals of one drop share a single warning box, so the reasons are all looked for in the
  // first one. With nothing refused there is no warning.
  QCOMPARE(boxes.size(), std::size_t(refused.isEmpty() ? 0 : 1));
  for (const auto& why : refused)
    QVERIFY2(QString::fromStdString(boxes.front().text).contains(why), boxes.front().text.c_str());

  if (waves > 0) {
    QCOMPARE(w.core.selection().size(), std::size_t(waves));
    // The whole drop is one step.
    w.window->action(QStringLiteral("edit_undo"))->trigger();
  }
  // Holds for both kinds of row: after the single undo when waves were made, and directly when
  // every file was refused, in which case the drop must not have recorded a step.
  QCOMPARE(w.saved(), before);
  QVERIFY(!w.core.can_undo());
}

QTEST_MAIN(surface_test)
#include "surface_test.moc"
