// Layout aids: align and distribute a multi-selection as one undo step, and the grid that
// placing and dragging snap to (on by default, a toggle, its step in the settings).
#include "window_fixture.h"

#include <layout_commands.h>

#include <QAbstractButton>
#include <QAction>
#include <QSettings>
#include <QTest>

using namespace window_test;
using designer::design_position;

// Checks positions at three levels: the snapping function alone, the layout actions on a
// selection, and the mouse and the inspector's rows working through the window. Expected positions
// are worked out by hand and compared with what the core holds. The snap toggle and grid step live
// in QSettings, which windows share, so they are cleared before each test. Moves that should be
// one step are undone once and the saved form compared with the one before.
Q_DECLARE_METATYPE(formdesigner::window::arrangement)
Q_DECLARE_METATYPE(std::vector<design_position>)

namespace {

// Keeps the core's component order, so entry i of an expected list belongs to component i,
// whatever the order on the form.
std::vector<design_position> positions_of(const designer::designer_core& core) {
  std::vector<design_position> out;
  for (auto* c : core.components())
    out.push_back(designer::designer_core::position_of(*c));
  return out;
}

// A fresh default: the settings file is shared by the tests of this process.
void reset_settings() {
  // Removing the group name takes every key below it, the toggle as well as layout/grid_step.
  QSettings().remove(QStringLiteral("layout"));
}

} // namespace

class layout_test : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { prepare_process(); }
  // Qt Test runs this before every test function and every data row, but after initTestCase, so
  // the settings cleared are those of the prepared process.
  void init() { reset_settings(); }

  void arranging_moves_the_selection_as_one_step_data();
  void arranging_moves_the_selection_as_one_step();
  void snapping_keeps_inside_the_surface_data();
  void snapping_keeps_inside_the_surface();
  void placing_and_dragging_snap_to_the_grid();
  void the_toggle_and_the_step_are_kept_in_the_settings();
  void left_and_top_rows_move_as_one_step_data();
  void left_and_top_rows_move_as_one_step();
};

void layout_test::arranging_moves_the_selection_as_one_step_data() {
  QTest::addColumn<formdesigner::window::arrangement>("how");
  QTest::addColumn<QString>("action");
  QTest::addColumn<std::vector<design_position>>("expected");
  using formdesigner::window::arrangement;
  // From 40,10  8,90  100,50.
  QTest::newRow("align left") << arrangement::align_left << QStringLiteral("layout_align_left")
                              << std::vector<design_position>{{8, 10}, {8, 90}, {8, 50}};
  // The smallest top of the three, 10, goes to all; the lefts stay.
  QTest::newRow("align top") << arrangement::align_top << QStringLiteral("layout_align_top")
                             << std::vector<design_position>{{40, 10}, {8, 10}, {100, 10}};
  // The outermost two, at 8 and 100, stay, and the one between goes to (8 + 100) / 2 = 54. What
  // counts is the order by position: the component at 8 is the second in the list.
  QTest::newRow("distribute across") << arrangement::distribute_across << QStringLiteral("layout_distribute_across")
                                     << std::vector<design_position>{{54, 10}, {8, 90}, {100, 50}};
  // The tops 10, 50 and 90 are already 40 apart, so nothing moves. This is the row that ends early
  // in the test.
  QTest::newRow("distribute down") << arrangement::distribute_down << QStringLiteral("layout_distribute_down")
                                   << std::vector<design_position>{{40, 10}, {8, 90}, {100, 50}};
}

void layout_test::arranging_moves_the_selection_as_one_step() {
  QFETCH(QString, action);
  QFETCH(std::vector<design_position>, expected);
  designer_window w;
  for (int i = 0; i < 3; ++i)
    w.double_click_palette("TWave");
  const auto c = w.core.components();
  // Positions set through the core are not snapped: 10, 90 and 50 are no multiples of the grid
  // step and have to stay as given.
  w.core.move({{c[0], {40, 10}}, {c[1], {8, 90}}, {c[2], {100, 50}}});
  const auto before = w.saved();
  auto* a = w.window->action(action);
  w.core.select({c[0]});
  QVERIFY(!a->isEnabled()); // one component has nothing to line up with
  w.core.select(c);
  QVERIFY(a->isEnabled());
  // Worked out before the action runs; afterwards the positions would equal the expected ones in
  // every row.
  const bool moves = positions_of(w.core) != expected;
  a->trigger();
  QCOMPARE(positions_of(w.core), expected);
  if (!moves)
    return; // already evenly spaced: no step
  // The undo entry carries the action's own title. The ampersand marking the shortcut letter is
  // taken out of the copy before comparing.
  QVERIFY(w.window->action(QStringLiteral("edit_undo"))->text().contains(a->text().remove(u'&')));
  w.core.undo();
  QVERIFY(w.saved() == before);
}

void layout_test::snapping_keeps_inside_the_surface_data() {
  QTest::addColumn<int>("left");
  QTest::addColumn<int>("top");
  QTest::addColumn<int>("step");
  QTest::addColumn<int>("snapped_left");
  QTest::addColumn<int>("snapped_top");
  // 11 / 8 is 1.375 and goes down to 8; 13 / 8 is 1.625 and goes up to 16.
  QTest::newRow("down and up") << 11 << 13 << 8 << 8 << 16;
  QTest::newRow("half way goes up") << 4 << 0 << 8 << 8 << 0;
  // The nearest multiple of 8 is 65536 for both, one more than 16 bits hold. It has to stop at
  // 65535, though that is not on the grid, and not wrap round to 0.
  QTest::newRow("the far edge stays on the surface") << 65535 << 65533 << 8 << 65535 << 65535;
  QTest::newRow("a step of one leaves it") << 11 << 13 << 1 << 11 << 13;
}

void layout_test::snapping_keeps_inside_the_surface() {
  QFETCH(int, left);
  QFETCH(int, top);
  QFETCH(int, step);
  QFETCH(int, snapped_left);
  QFETCH(int, snapped_top);
  // The table holds int, and the braces do not allow narrowing, so both values are cast.
  const auto p = formdesigner::window::snapped(
      {static_cast<std::uint16_t>(left), static_cast<std::uint16_t>(top)}, step);
  QCOMPARE(int(p.left), snapped_left);
  QCOMPARE(int(p.top), snapped_top);
}

void layout_test::placing_and_dragging_snap_to_the_grid() {
  designer_window w;
  QVERIFY(w.window->action(QStringLiteral("layout_snap"))->isChecked());
  QTest::mouseClick(w.window->palette().button_for(designer::designer_core::find_palette_class("TWave")),
                    Qt::LeftButton);
  // The nearest multiples of 8: 61 becomes 64 and 45 becomes 48.
  QTest::mouseClick(&w.surface(), Qt::LeftButton, Qt::NoModifier, QPoint(61, 45));
  auto* wave = w.core.components().front();
  QCOMPARE(designer::designer_core::position_of(*wave), (design_position{64, 48}));
  const QPoint centre = w.centre_of("Wave1");
  // The new position is snapped, not the distance: 64 + 13 = 77 becomes 80, and 48 + 3 = 51 goes
  // back to 48.
  w.drag(centre, centre + QPoint(13, 3));
  QCOMPARE(designer::designer_core::position_of(*wave), (design_position{80, 48}));
  // Off: the drag goes where the mouse went.
  w.window->action(QStringLiteral("layout_snap"))->trigger();
  w.drag(w.centre_of("Wave1"), w.centre_of("Wave1") + QPoint(5, 3));
  QCOMPARE(designer::designer_core::position_of(*wave), (design_position{85, 51}));
}

void layout_test::the_toggle_and_the_step_are_kept_in_the_settings() {
  {
    // Each window lives in its own block, so the toggle can reach the next one only through the
    // settings.
    designer_window w;
    w.window->action(QStringLiteral("layout_snap"))->trigger();
  }
  {
    designer_window w;
    QVERIFY(!w.window->action(QStringLiteral("layout_snap"))->isChecked());
    w.window->action(QStringLiteral("layout_snap"))->trigger();
  }
  // Set before the window is made, so it starts with this step. With 10, a click at 44,26 gives
  // 40,30, where a step of 8 would give 48,24.
  QSettings().setValue(QStringLiteral("layout/grid_step"), 10);
  designer_window w;
  QVERIFY(w.window->action(QStringLiteral("layout_snap"))->isChecked());
  QTest::mouseClick(w.window->palette().button_for(designer::designer_core::find_palette_class("TWave")),
                    Qt::LeftButton);
  QTest::mouseClick(&w.surface(), Qt::LeftButton, Qt::NoModifier, QPoint(44, 26));
  QCOMPARE(designer::designer_core::position_of(*w.core.components().front()), (design_position{40, 30}));
  // The settings live under the test's private configuration directory.
  QVERIFY(QSettings().fileName().startsWith(QString::fromStdString(private_home())));
}

void layout_test::left_and_top_rows_move_as_one_step_data() {
  QTest::addColumn<QString>("row");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("refused"); // empty when taken
  QTest::newRow("Left") << QStringLiteral("Left") << QStringLiteral("40") << QString();
  // The largest value a 16-bit position holds; the next row is one past it and must be refused,
  // not wrapped to 0.
  QTest::newRow("Top at the far edge") << QStringLiteral("Top") << QStringLiteral("65535") << QString();
  QTest::newRow("past the surface") << QStringLiteral("Left") << QStringLiteral("65536")
                                    << QStringLiteral("Left takes a whole number from 0 to 65535");
  QTest::newRow("negative") << QStringLiteral("Top") << QStringLiteral("-1")
                            << QStringLiteral("Top takes a whole number from 0 to 65535");
  QTest::newRow("not a number") << QStringLiteral("Left") << QStringLiteral("4x")
                                << QStringLiteral("Left takes a whole number from 0 to 65535");
}

void layout_test::left_and_top_rows_move_as_one_step() {
  QFETCH(QString, row);
  QFETCH(QString, typed);
  QFETCH(QString, refused);
  designer_window w;
  w.double_click_palette("TWave");
  w.double_click_palette("TWave");
  const auto c = w.core.components();
  // Left and Top both differ between the two, so neither row has a shared value to show, and
  // typing one has to move both components.
  w.core.move({{c[0], {8, 16}}, {c[1], {64, 24}}});
  w.core.select(c);
  auto& inspector = w.inspector();
  // Several components: the rows show a value only where they share it.
  QCOMPARE(inspector.value_of("Left"), std::string());
  w.core.select({c[0]});
  QCOMPARE(inspector.value_of("Left"), std::string("8"));
  QCOMPARE(inspector.row_of("Left"), inspector.row_of("Name") + 1);
  w.core.select(c);
  const auto before = w.saved();
  inspector.item(inspector.row_of(row.toStdString()), 1)->setText(typed);
  designer_window::settle();
  if (!refused.isEmpty()) {
    QCOMPARE(w.prompts.boxes.size(), std::size_t(1));
    QVERIFY2(QString::fromStdString(w.prompts.boxes.front().text).startsWith(refused), w.prompts.boxes.front().text.c_str());
    // A refused value must leave both components alone, not move the first and stop at the second.
    QVERIFY(w.saved() == before);
    return;
  }
  QVERIFY(w.prompts.boxes.empty());
  for (auto* x : c) {
    const auto p = designer::designer_core::position_of(*x);
    QCOMPARE(QString::number(row == QStringLiteral("Left") ? p.left : p.top), typed);
  }
  QCOMPARE(inspector.value_of(row.toStdString()), typed.toStdString());
  // One undo for both: with a step for each component, the first would still be moved after it.
  w.core.undo();
  QVERIFY(w.saved() == before);
}

QTEST_MAIN(layout_test)
#include "layout_test.moc"
