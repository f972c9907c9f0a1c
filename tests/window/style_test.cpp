// The application's style: pictures drawn late are the pictures the style draws.
#include "window_fixture.h"

#include <deferred_icon_style.h>

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>

#include <memory>

using namespace window_test;

class style_test : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { prepare_process(); }

  void icons_match_the_base_style_data();
  void icons_match_the_base_style();
  void icon_after_the_style_is_gone_is_empty();
};

namespace {

// Draws the icon through its own paint path, which need not be the path that makes a pixmap. The
// image is cleared first because a new QImage holds undefined pixels, which would make equal icons
// compare as different.
QImage painted(const QIcon& icon, int size) {
  QImage out(size, size, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  QPainter p(&out);
  icon.paint(&p, out.rect());
  return out;
}

} // namespace

void style_test::icons_match_the_base_style_data() {
  QTest::addColumn<int>("which");
  QTest::addColumn<int>("direction");
  const std::pair<const char*, QStyle::StandardPixmap> icons[] = {
      {"menu and tool bar overflow", QStyle::SP_ToolBarHorizontalExtensionButton},
      {"vertical tool bar overflow", QStyle::SP_ToolBarVerticalExtensionButton},
      {"another picture, passed through", QStyle::SP_ArrowBack}};
  // Three pictures in two directions give six rows; a style may mirror a picture for right to
  // left.
  for (auto [name, which] : icons) {
    QTest::addRow("%s, left to right", name) << int(which) << int(Qt::LeftToRight);
    QTest::addRow("%s, right to left", name) << int(which) << int(Qt::RightToLeft);
  }
}

void style_test::icons_match_the_base_style() {
  QFETCH(int, which);
  QFETCH(int, direction);
  // Two separate Fusion styles, one asked directly and one through the deferred style, so any
  // difference comes from the deferring.
  const std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
  formdesigner::window::deferred_icon_style deferred(QStyleFactory::create(QStringLiteral("Fusion")));
  QStyleOption option;
  option.direction = static_cast<Qt::LayoutDirection>(direction);
  const auto pixmap = static_cast<QStyle::StandardPixmap>(which);
  const QIcon expected = plain->standardIcon(pixmap, &option);
  const QIcon got = deferred.standardIcon(pixmap, &option);
  // Without this, two empty icons would agree on everything below and the test would prove
  // nothing.
  QVERIFY(!expected.isNull());
  QCOMPARE(got.isNull(), expected.isNull());
  QCOMPARE(got.availableSizes(), expected.availableSizes());
  // Each size is compared in three ways: the size the icon claims, the pixmap it gives, and what
  // it paints.
  for (int size : {16, 24, 32}) {
    QCOMPARE(got.actualSize(QSize(size, size)), expected.actualSize(QSize(size, size)));
    QCOMPARE(got.pixmap(size).toImage(), expected.pixmap(size).toImage());
    QCOMPARE(painted(got, size), painted(expected, size));
  }
}

void style_test::icon_after_the_style_is_gone_is_empty() {
  QIcon icon;
  {
    formdesigner::window::deferred_icon_style deferred(QStyleFactory::create(QStringLiteral("Fusion")));
    // The icon is fetched but not drawn while the style lives, then outlives it. It must turn
    // empty instead of reaching for a style that is gone.
    icon = deferred.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
  }
  QVERIFY(icon.isNull());
  QVERIFY(icon.pixmap(16).isNull());
}

QTEST_MAIN(style_test)
#include "style_test.moc"
