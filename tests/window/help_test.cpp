// Help: F1 opens the manual page through the desktop, or says where it is; Help > About
// gives the version and the licence.
#include "window_fixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QUrl>

using namespace window_test;

// Drives the help actions of a real window and checks what comes out at its two ends: the address
// handed to the URL opener and the message boxes the fixture records. The opener is replaced in
// the test, so no browser is started and its result can be chosen.
class help_test : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { prepare_process(); }

  void f1_opens_the_manual_data();
  void f1_opens_the_manual();
  void about_gives_the_version_and_licence();
};

void help_test::f1_opens_the_manual_data() {
  QTest::addColumn<bool>("desktop_shows_it");
  QTest::newRow("a help browser") << true;
  QTest::newRow("none") << false;
}

void help_test::f1_opens_the_manual() {
  QFETCH(bool, desktop_shows_it);
  designer_window w;
  QStringList asked;
  // Returning false plays a desktop that cannot show the page. The window must then fall back to a
  // box naming the command to type.
  w.window->set_url_opener([&](const QUrl& u) {
    asked << u.toString();
    return desktop_shows_it;
  });
  QTest::keyClick(w.window.get(), Qt::Key_F1);
  QCOMPARE(asked, QStringList{QStringLiteral("man:formdesigner-gui(1)")});
  if (desktop_shows_it) {
    QVERIFY(w.prompts.boxes.empty());
  } else {
    QCOMPARE(w.prompts.boxes.size(), std::size_t(1));
    QVERIFY(w.prompts.boxes.front().text.find("man formdesigner-gui") != std::string::npos);
  }
}

void help_test::about_gives_the_version_and_licence() {
  designer_window w;
  QAction* about = nullptr;
  // value(1) gives null when the menu has fewer than two entries, so a changed menu fails the
  // check below and does not crash. About has to be the second entry.
  for (auto* menu : w.window->menuBar()->findChildren<QMenu*>())
    if (menu->title() == QStringLiteral("&Help"))
      about = menu->actions().value(1);
  QVERIFY(about && about == w.window->action(QStringLiteral("help_about")));
  about->trigger();
  QCOMPARE(w.prompts.boxes.size(), std::size_t(1));
  const auto& text = w.prompts.boxes.front().text;
  QVERIFY2(text.find(PROJECT_VERSION) != std::string::npos, text.c_str());
  QVERIFY(text.find("MIT License") != std::string::npos);
}

QTEST_MAIN(help_test)
#include "help_test.moc"
