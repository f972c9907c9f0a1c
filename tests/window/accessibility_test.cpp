// The surface without a mouse: Tab, Shift+Tab and Escape choose, arrows move, and a
// screen reader finds each component as a selectable object with one focus at a time.
#include "window_fixture.h"

#include <component_item.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QTest>

using namespace window_test;

namespace {

const test_support::format tiny_format{1, 1, 8000, 8000, 1, 8};

QWidget* focused() { return QApplication::focusWidget(); }

void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QTest::keyClick(focused(), Qt::Key(key), mods);
  designer_window::settle();
}

// The objects under root that say they have focus, less those that only hold a focused
// one (a tab widget whose tab bar has it): two unrelated ones are two focuses.
bool collect_focused(QAccessibleInterface* root, QStringList& out, int depth = 0) {
  if (!root || depth > 40)
    return false;
  bool below = false;
  for (int i = 0; i < root->childCount(); ++i)
    below = collect_focused(root->child(i), out, depth + 1) || below;
  const bool here = root->state().focused;
  if (here && !below)
    out << root->text(QAccessible::Name);
  return here || below;
}

} // namespace

class accessibility_test : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { prepare_process(); }

  void tab_shift_tab_and_escape_choose_and_focus_follows();
  void each_component_is_a_selectable_accessible_object_in_form_order();
  void the_ellipsis_is_a_button_named_for_its_property();
  void one_object_reports_focus_at_a_time();
  void place_load_name_move_delete_and_undo_by_keyboard_alone();
};

void accessibility_test::tab_shift_tab_and_escape_choose_and_focus_follows() {
  designer_window w;
  for (int i = 0; i < 3; ++i)
    w.double_click_palette("TWave");
  const auto comps = w.core.components();
  w.core.select({&w.core.form()});
  w.surface().setFocus();
  QTRY_COMPARE(focused(), static_cast<QWidget*>(&w.surface()));
  for (auto* c : comps) {
    press(Qt::Key_Tab);
    QCOMPARE(w.core.selection(), std::vector<TComponent*>{c});
    QCOMPARE(focused(), static_cast<QWidget*>(w.surface().item_for(c)));
  }
  // Past the last: on to the inspector, the selection kept.
  press(Qt::Key_Tab);
  QCOMPARE(focused(), static_cast<QWidget*>(&w.inspector()));
  QCOMPARE(w.core.selection(), std::vector<TComponent*>{comps.back()});
  // Back into the surface: focus lands on the selected component.
  press(Qt::Key_Backtab, Qt::ShiftModifier);
  QCOMPARE(focused(), static_cast<QWidget*>(w.surface().item_for(comps.back())));
  press(Qt::Key_Backtab, Qt::ShiftModifier);
  QCOMPARE(w.core.selection(), std::vector<TComponent*>{comps[1]});
  press(Qt::Key_Escape);
  QCOMPARE(w.core.selection(), std::vector<TComponent*>{&w.core.form()});
  QCOMPARE(focused(), static_cast<QWidget*>(&w.surface()));
  // Before the first component is the form, before that the palette.
  press(Qt::Key_Tab);
  press(Qt::Key_Backtab, Qt::ShiftModifier);
  QCOMPARE(w.core.selection(), std::vector<TComponent*>{&w.core.form()});
  press(Qt::Key_Backtab, Qt::ShiftModifier);
  QVERIFY(w.window->palette().isAncestorOf(focused()));
  // Ctrl+Tab leaves from any component.
  w.core.select({comps[0]});
  w.surface().setFocus();
  press(Qt::Key_Tab, Qt::ControlModifier);
  QCOMPARE(focused(), static_cast<QWidget*>(&w.inspector()));
}

void accessibility_test::each_component_is_a_selectable_accessible_object_in_form_order() {
  designer_window w;
  for (int i = 0; i < 3; ++i)
    w.double_click_palette("TWave");
  const auto check_tree = [&w] {
    const auto comps = w.core.components();
    auto* surface = QAccessible::queryAccessibleInterface(&w.surface());
    QVERIFY(surface);
    QCOMPARE(surface->childCount(), int(comps.size()));
    for (int i = 0; i < int(comps.size()); ++i) {
      auto* c = comps[std::size_t(i)];
      auto* item = QAccessible::queryAccessibleInterface(w.surface().item_for(c));
      QVERIFY(item);
      QCOMPARE(surface->child(i)->object(), item->object());
      QCOMPARE(surface->indexOfChild(item), i);
      QCOMPARE(item->parent()->object(), static_cast<QObject*>(&w.surface()));
      QCOMPARE(item->role(), QAccessible::ListItem);
      QCOMPARE(item->text(QAccessible::Name), QString::fromStdString(c->Name()));
      QCOMPARE(item->text(QAccessible::Description),
               QStringLiteral("TWave at Left %1, Top %2").arg(c->DesignLeft()).arg(c->DesignTop()));
      QVERIFY(item->state().selectable);
      const auto sel = w.core.selection();
      QCOMPARE(bool(item->state().selected), std::find(sel.begin(), sel.end(), c) != sel.end());
    }
  };
  check_tree();
  w.click("Wave2");
  w.click("Wave3", Qt::ControlModifier);
  check_tree();
  // Deleted and brought back: the tree follows the form's order again.
  w.click("Wave1");
  press(Qt::Key_Delete);
  check_tree();
  w.window->action(QStringLiteral("edit_undo"))->trigger();
  check_tree();
}

void accessibility_test::the_ellipsis_is_a_button_named_for_its_property() {
  designer_window w;
  w.double_click_palette("TWave");
  auto* dots = QAccessible::queryAccessibleInterface(w.inspector().ellipsis_of("WaveLoadFile"));
  QVERIFY(dots);
  QCOMPARE(dots->role(), QAccessible::Button);
  QCOMPARE(dots->text(QAccessible::Name), QStringLiteral("WaveLoadFile dialog"));
  QVERIFY(dots->actionInterface());
  // A reader walking down from the inspector meets it in the row's value cell.
  auto* table = QAccessible::queryAccessibleInterface(&w.inspector());
  const int row = w.inspector().row_of("WaveLoadFile");
  auto* name = table->child((row + 1) * 2);
  auto* value = table->child((row + 1) * 2 + 1);
  QVERIFY(name && value);
  QCOMPARE(name->text(QAccessible::Name), QStringLiteral("WaveLoadFile"));
  QCOMPARE(name->role(), QAccessible::Cell);
  // Play and Stop sit beside it, the ellipsis last.
  QCOMPARE(value->childCount(), 3);
  QCOMPARE(value->child(0)->text(QAccessible::Name), QStringLiteral("Play"));
  QCOMPARE(value->child(1)->text(QAccessible::Name), QStringLiteral("Stop"));
  QCOMPARE(value->child(2), dots);
  QCOMPARE(table->child(0)->role(), QAccessible::ColumnHeader);
  QCOMPARE(table->child(0)->text(QAccessible::Name), QStringLiteral("Property"));
  // The current cell has focus while the inspector has.
  w.inspector().setFocus();
  w.inspector().setCurrentCell(row, 0);
  QTRY_VERIFY(w.inspector().hasFocus());
  QVERIFY(name->state().focused);
  QCOMPARE(table->focusChild(), name);
}

void accessibility_test::one_object_reports_focus_at_a_time() {
  designer_window w;
  w.double_click_palette("TWave");
  w.double_click_palette("TWave");
  const auto focused_objects = [&w] {
    QStringList out;
    collect_focused(QAccessible::queryAccessibleInterface(w.window.get()), out);
    return out;
  };
  w.click("Wave1");
  QCOMPARE(focused_objects(), QStringList{QStringLiteral("Wave1")});
  press(Qt::Key_Tab);
  QCOMPARE(focused_objects(), QStringList{QStringLiteral("Wave2")});
  press(Qt::Key_Escape);
  QCOMPARE(focused_objects(), QStringList{QStringLiteral("Form")});
  // The palette's page tab, when the tab bar has focus.
  w.window->palette().tabBar()->setFocus();
  QTRY_VERIFY(w.window->palette().tabBar()->hasFocus());
  QCOMPARE(focused_objects(), QStringList{QStringLiteral("Marrowlake")});
  auto* tabs = QAccessible::queryAccessibleInterface(w.window->palette().tabBar());
  QCOMPARE(tabs->childCount(), w.window->palette().count());
  QCOMPARE(tabs->child(0)->role(), QAccessible::PageTab);
  QVERIFY(tabs->child(0)->state().selected);
  QCOMPARE(tabs->indexOfChild(tabs->child(0)), 0);
}

void accessibility_test::place_load_name_move_delete_and_undo_by_keyboard_alone() {
  designer_window w;
  const auto empty = w.saved();
  auto* button = w.window->palette().button_for(designer::designer_core::find_palette_class("TWave"));
  button->setFocus();
  QTRY_VERIFY(button->hasFocus());
  // Place: the palette button pressed, then Return on the form.
  press(Qt::Key_Space);
  while (focused() != &w.surface() && !w.surface().isAncestorOf(focused()))
    press(Qt::Key_Tab);
  press(Qt::Key_Return);
  auto* wave = w.core.component_named("Wave1");
  QVERIFY(wave);
  QCOMPARE(focused(), static_cast<QWidget*>(w.surface().item_for(wave)));
  // Name and load in the inspector.
  press(Qt::Key_Tab, Qt::ControlModifier);
  QCOMPARE(focused(), static_cast<QWidget*>(&w.inspector()));
  const auto go_to_row = [&](const char* name) {
    press(Qt::Key_Home);
    for (int i = 0; i < 40 && w.inspector().currentRow() != w.inspector().row_of(name); ++i)
      press(Qt::Key_Down);
    QCOMPARE(w.inspector().currentRow(), w.inspector().row_of(name));
  };
  go_to_row("Name");
  press(Qt::Key_End); // the value column
  press(Qt::Key_F2);
  QTest::keyClicks(focused(), QStringLiteral("Chime"));
  press(Qt::Key_Return);
  QVERIFY2(w.core.component_named("Chime"), w.prompts.first_unexpected());
  go_to_row("WaveLoadFile");
  w.prompts.files.push_back(wav_file("keys.wav", tiny_format, 200));
  press(Qt::Key_Return, Qt::ControlModifier);
  wave = w.core.component_named("Chime");
  QCOMPARE(GetOrdProp(*wave, "WaveSize"), std::int64_t(200));
  // Move and delete on the surface.
  while (!w.surface().isAncestorOf(focused()))
    press(Qt::Key_Backtab, Qt::ShiftModifier);
  const int left = wave->DesignLeft();
  press(Qt::Key_Right);
  QCOMPARE(int(wave->DesignLeft()), left + 8);
  press(Qt::Key_Delete);
  QVERIFY(w.core.components().empty());
  QCOMPARE(focused(), static_cast<QWidget*>(&w.surface()));
  // Undo it all.
  for (int i = 0; i < 5; ++i)
    press(Qt::Key_Z, Qt::ControlModifier);
  QVERIFY(!w.core.can_undo());
  QCOMPARE(w.saved(), empty);
  QVERIFY2(w.prompts.unexpected.empty(), w.prompts.first_unexpected());
}

QTEST_MAIN(accessibility_test)
#include "accessibility_test.moc"
