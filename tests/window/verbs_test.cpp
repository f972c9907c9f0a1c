// The component editor's verbs in the window: the context menu lists them beside the edit
// commands, and a double-click runs the default one, "Load sound…", as one undo step.
#include "window_fixture.h"

#include <QAction>
#include <QMenu>
#include <QTest>

using namespace window_test;
using namespace test_support;

namespace {

// Checks the surface's context menu as a list of texts, then runs the default verb by a
// double-click with a queued answer for its file dialog. The first test follows the menu from an
// empty form to one and then two selected components. The second compares saved bytes and the undo
// text around the double-click, for a chosen file and for a cancelled dialog.
const format mono8{1, 1, 8000, 8000, 1, 8};

QStringList menu_texts(main_window& window) {
  auto* menu = window.findChild<QMenu*>(QStringLiteral("surface_menu"));
  // The signal is sent by hand so the menu brings its entries up to date without being opened,
  // which would block the test.
  emit menu->aboutToShow();
  QStringList out;
  // Flattens each entry to one string: "&Cut" becomes "Cut", a disabled one "Cut (off)", a
  // separator "-".
  for (auto* a : menu->actions())
    out << (a->isSeparator() ? QStringLiteral("-") : a->text().remove(u'&') + (a->isEnabled() ? "" : " (off)"));
  return out;
}

} // namespace

class verbs_test : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { prepare_process(); }

  void the_context_menu_lists_the_verbs_beside_the_edit_commands();
  void double_click_loads_a_sound_as_one_undo_step_data();
  void double_click_loads_a_sound_as_one_undo_step();
};

void verbs_test::the_context_menu_lists_the_verbs_beside_the_edit_commands() {
  designer_window w;
  const QStringList edits_off{QStringLiteral("Cut (off)"), QStringLiteral("Copy (off)"), QStringLiteral("Paste"),
                              QStringLiteral("Delete (off)"), QStringLiteral("Select All")};
  QCOMPARE(menu_texts(*w.window), edits_off);
  w.double_click_palette("TWave");
  QCOMPARE(menu_texts(*w.window),
           (QStringList{QStringLiteral("Load sound…"), QStringLiteral("Play"), QStringLiteral("Stop (off)"),
                        QStringLiteral("-"), QStringLiteral("Cut"), QStringLiteral("Copy"), QStringLiteral("Paste"),
                        QStringLiteral("Delete"), QStringLiteral("Select All")}));
  // Several components have no one set of verbs.
  w.double_click_palette("TWave");
  w.core.select(w.core.components());
  // Five entries are the edit commands alone; a single TWave gives nine, with three verbs and a
  // separator in front.
  QCOMPARE(menu_texts(*w.window).size(), 5);
}

void verbs_test::double_click_loads_a_sound_as_one_undo_step_data() {
  QTest::addColumn<bool>("chosen");
  QTest::newRow("a file chosen") << true;
  QTest::newRow("the dialog cancelled") << false;
}

void verbs_test::double_click_loads_a_sound_as_one_undo_step() {
  QFETCH(bool, chosen);
  designer_window w;
  w.double_click_palette("TWave");
  w.double_click_palette("TWave");
  const auto before = w.saved();
  const auto undo_before = w.core.undo_text();
  // An empty optional answers the dialog as a cancel. Either way the queue must be empty
  // afterwards, which proves the dialog was asked for.
  w.prompts.files.push_back(chosen ? std::optional(wav_file("verb.wav", mono8, 400)) : std::nullopt);
  QTest::mouseDClick(&w.surface(), Qt::LeftButton, Qt::NoModifier, w.centre_of("Wave1"));
  designer_window::settle();
  QVERIFY(w.prompts.files.empty()); // the dialog ran
  QCOMPARE(w.core.selection().front()->Name(), std::string("Wave1"));
  QCOMPARE(w.inspector().value_of("WaveSize"), std::string(chosen ? "400" : "0"));
  QCOMPARE(w.inspector().value_of("WaveSize") == "0", !chosen);
  if (!chosen) {
    // The same undo text and the same bytes show that a cancelled load records no step.
    QCOMPARE(w.core.undo_text(), undo_before);
    QVERIFY(w.saved() == before);
    return;
  }
  QCOMPARE(w.core.undo_text(), std::string("Load sound"));
  QVERIFY(w.core.components()[1]->Name() == "Wave2" && w.saved() != before);
  // A single undo must restore the bytes from before the double-click, so the load may not be
  // split into several steps.
  w.core.undo();
  QVERIFY(w.saved() == before);
}

QTEST_MAIN(verbs_test)
#include "verbs_test.moc"
