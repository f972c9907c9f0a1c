// The structure view: the form's components as a tree, its selection the core's both
// ways, rename in place, Delete and the filter.
#include "window_fixture.h"

#include <structure_view.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

using namespace window_test;

namespace {

// Checks that the tree, the surface and the core agree after each change, mostly by turning what
// they hold into lists of strings that can be compared whole. Here each item becomes name:class,
// the form first, and hidden rows are left out, so the filter tests can use the same lists.
// selected_names reads the core and not the tree, which shows that a click on an item got through.
// Every test starts with a fresh window and an empty Form1; double clicks on the palette then add
// Wave1, Wave2 and so on.
QStringList shown_names(const structure_view& s) {
  QStringList out;
  auto* form = s.tree().topLevelItem(0);
  out << form->text(0) + QStringLiteral(":") + form->text(1);
  for (int i = 0; i < form->childCount(); ++i)
    if (!form->child(i)->isHidden())
      out << form->child(i)->text(0) + QStringLiteral(":") + form->child(i)->text(1);
  return out;
}

QStringList selected_names(const designer::designer_core& core) {
  QStringList out;
  // Names come out in the order the core keeps, not the order of the clicks. The form can be in
  // the selection as well, and then Form1 is listed.
  for (auto* c : core.selection())
    out << QString::fromStdString(c->Name());
  return out;
}

// Sends a real mouse click to the middle of the item's row. It goes to the viewport because
// visualItemRect gives viewport coordinates.
void click_item(structure_view& s, const QString& name, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  auto* item = s.item_named(name);
  // A missing item marks the test as failed but returns only from this helper; the caller runs on.
  QVERIFY(item);
  QTest::mouseClick(s.tree().viewport(), Qt::LeftButton, mods, s.tree().visualItemRect(item).center());
}

} // namespace

class structure_test : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { prepare_process(); }

  void the_tree_shows_the_form_and_its_components();
  void selection_is_shared_both_ways();
  void f2_renames_in_place_and_a_refused_name_goes_back();
  void delete_in_the_tree_deletes_the_selection();
  void the_filter_keeps_what_matches_data();
  void the_filter_keeps_what_matches();
};

void structure_test::the_tree_shows_the_form_and_its_components() {
  designer_window w;
  auto& s = w.window->structure();
  QCOMPARE(shown_names(s), QStringList{QStringLiteral("Form1:TForm")});
  w.double_click_palette("TWave");
  w.double_click_palette("TWave");
  QCOMPARE(shown_names(s), (QStringList{QStringLiteral("Form1:TForm"), QStringLiteral("Wave1:TWave"),
                                        QStringLiteral("Wave2:TWave")}));
  // Takes back the second palette double click only, so the form and Wave1 are left: two rows.
  w.core.undo();
  QCOMPARE(shown_names(s).size(), 2);
  // Asks the accessibility interface for the names a screen reader would announce for the tree and
  // the filter box.
  auto* tree = QAccessible::queryAccessibleInterface(&s.tree());
  QCOMPARE(tree->text(QAccessible::Name), QStringLiteral("Form structure"));
  QCOMPARE(QAccessible::queryAccessibleInterface(&s.filter())->text(QAccessible::Name),
           QStringLiteral("Filter components"));
}

void structure_test::selection_is_shared_both_ways() {
  designer_window w;
  auto& s = w.window->structure();
  for (int i = 0; i < 3; ++i)
    w.double_click_palette("TWave");
  // From the surface to the tree.
  w.click("Wave2");
  // Exactly one item: the click on the surface must also clear what the tree had selected when
  // Wave3 was added.
  QCOMPARE(s.tree().selectedItems().size(), 1);
  QCOMPARE(s.tree().selectedItems().front()->text(0), QStringLiteral("Wave2"));
  // From the tree to the core, extended with Ctrl, kept in the form's order.
  click_item(s, QStringLiteral("Wave3"));
  QCOMPARE(selected_names(w.core), QStringList{QStringLiteral("Wave3")});
  click_item(s, QStringLiteral("Wave1"), Qt::ControlModifier);
  // Wave3 was clicked first, yet Wave1 comes first in the list.
  QCOMPARE(selected_names(w.core), (QStringList{QStringLiteral("Wave1"), QStringLiteral("Wave3")}));
  // The inspector must follow a selection made in the tree just as it follows one made on the
  // surface.
  QCOMPARE(w.inspector().heading(), std::string("2 components"));
  // The form's item selects the form.
  click_item(s, QStringLiteral("Form1"));
  QCOMPARE(selected_names(w.core), QStringList{QStringLiteral("Form1")});
  QVERIFY(w.prompts.boxes.empty());
}

void structure_test::f2_renames_in_place_and_a_refused_name_goes_back() {
  designer_window w;
  auto& s = w.window->structure();
  w.double_click_palette("TWave");
  w.double_click_palette("TWave");
  s.tree().setFocus();
  // Focus arrives through the event loop, so it is polled before any key is sent.
  QTRY_VERIFY(s.tree().hasFocus());
  // Renames as a person would: select the item, press F2, type, press Return. It checks nothing
  // about the outcome, so it serves both the accepted and the refused name.
  const auto rename = [&](const QString& from, const QString& to) {
    click_item(s, from);
    QTest::keyClick(&s.tree(), Qt::Key_F2);
    // The line edit exists only while an item is being edited, so it is looked up after F2 and not
    // kept between calls.
    auto* editor = s.tree().findChild<QLineEdit*>();
    QVERIFY(editor);
    // With the old name selected, typing replaces it instead of adding to it.
    editor->selectAll();
    QTest::keyClicks(editor, to);
    QTest::keyClick(editor, Qt::Key_Return);
    // Lets pending events run, so that the rename or its refusal has been dealt with before the
    // caller looks.
    designer_window::settle();
  };
  rename(QStringLiteral("Wave2"), QStringLiteral("Chime"));
  QCOMPARE(w.core.components()[1]->Name(), std::string("Chime"));
  QVERIFY(s.item_named(QStringLiteral("Chime")));
  // Only the first six letters are compared; the wording after "Rename" is left open.
  QCOMPARE(QString::fromStdString(w.core.undo_text()).left(6), QStringLiteral("Rename"));
  // A taken name is refused with the core's reason, and the tree shows the name held.
  rename(QStringLiteral("Chime"), QStringLiteral("wave1"));
  QCOMPARE(w.prompts.boxes.size(), std::size_t(1));
  QCOMPARE(w.core.components()[1]->Name(), std::string("Chime"));
  QVERIFY(s.item_named(QStringLiteral("Chime")));
}

void structure_test::delete_in_the_tree_deletes_the_selection() {
  designer_window w;
  auto& s = w.window->structure();
  for (int i = 0; i < 3; ++i)
    w.double_click_palette("TWave");
  // Selects the first and last of three, so the one left in the middle proves that just the
  // selected ones went.
  click_item(s, QStringLiteral("Wave1"));
  click_item(s, QStringLiteral("Wave3"), Qt::ControlModifier);
  QTest::keyClick(&s.tree(), Qt::Key_Delete);
  QCOMPARE(shown_names(s), (QStringList{QStringLiteral("Form1:TForm"), QStringLiteral("Wave2:TWave")}));
  // The form's own item deletes nothing.
  click_item(s, QStringLiteral("Form1"));
  QTest::keyClick(&s.tree(), Qt::Key_Delete);
  // Still the form and Wave2, as before the key press.
  QCOMPARE(shown_names(s).size(), 2);
  QVERIFY(w.prompts.boxes.empty());
}

void structure_test::the_filter_keeps_what_matches_data() {
  QTest::addColumn<QString>("filter");
  QTest::addColumn<QStringList>("shown");
  const QString form = QStringLiteral("Form1:TForm");
  QTest::newRow("nothing typed") << QString() << QStringList{form, QStringLiteral("Wave1:TWave"), QStringLiteral("Chime:TWave")};
  // Typed in capitals against Chime, so a match that minded case would hide it.
  QTest::newRow("part of a name, case ignored") << QStringLiteral("CHI") << QStringList{form, QStringLiteral("Chime:TWave")};
  // Both components are of class TWave, so a match on the class column keeps both although neither
  // name contains the text.
  QTest::newRow("the class") << QStringLiteral("twave") << QStringList{form, QStringLiteral("Wave1:TWave"), QStringLiteral("Chime:TWave")};
  // The form's row stays even when nothing matches, as the parent of all the others.
  QTest::newRow("no match") << QStringLiteral("zz") << QStringList{form};
}

void structure_test::the_filter_keeps_what_matches() {
  QFETCH(QString, filter);
  QFETCH(QStringList, shown);
  designer_window w;
  auto& s = w.window->structure();
  w.double_click_palette("TWave");
  w.double_click_palette("TWave");
  // Renaming the second component gives the table a name unlike Wave1, and frees the name Wave2
  // for the component added at the end.
  w.core.rename(*w.core.components()[1], "Chime");
  // For the empty row this types nothing, which leaves the filter as it starts.
  QTest::keyClicks(&s.filter(), filter);
  QCOMPARE(shown_names(s), shown);
  // A change to the form keeps the filter.
  w.double_click_palette("TWave");
  // The new Wave2 should show with no filter or with "twave", which matches its class. With "CHI"
  // or "zz" it must be hidden from the start.
  QCOMPARE(shown_names(s).contains(QStringLiteral("Wave2:TWave")), filter.isEmpty() || filter == QStringLiteral("twave"));
}

QTEST_MAIN(structure_test)
#include "structure_test.moc"
