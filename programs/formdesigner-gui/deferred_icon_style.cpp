// Overflow pictures through an icon engine that asks the style only once it must draw.
#include "deferred_icon_style.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <QWidget>

#include <optional>

namespace formdesigner::window {

namespace {

// Stands in for a style's icon and fetches the real one at the first question that needs it. The
// proxy style hands out a QIcon around this engine for the two overflow buttons and passes other
// icons straight through. Painting, sizes, pixmaps, the name and the null test all go through
// icon(), which keeps its answer, while key and clone load nothing.
class deferred_icon_engine : public QIconEngine {
public:
  deferred_icon_engine(QPointer<QStyle> style, QStyle::StandardPixmap which, Qt::LayoutDirection direction)
      : m_style(std::move(style)), m_which(which), m_direction(direction) {}

  void paint(QPainter* p, const QRect& r, QIcon::Mode mode, QIcon::State state) override {
    icon().paint(p, r, Qt::AlignCenter, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().actualSize(size, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    return icon().pixmap(size, scale, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return icon().availableSizes(mode, state);
  }
  bool isNull() override { return icon().isNull(); }
  QString iconName() override { return icon().name(); }
  QString key() const override { return QStringLiteral("deferred_icon_engine"); }
  // A copy made before the first use is still unloaded and will ask the style itself; a later one
  // shares the loaded icon.
  QIconEngine* clone() const override { return new deferred_icon_engine(*this); }

private:
  // The optional tells "not asked yet" from "asked and got an empty icon", so a style without this
  // picture is not asked again.
  const QIcon& icon() {
    if (!m_icon) {
      QStyleOption option;
      option.direction = m_direction;
      m_icon = m_style ? m_style->standardIcon(m_which, &option) : QIcon();
    }
    return *m_icon;
  }

  // Turns null when the style is destroyed, in which case icon() settles for an empty icon instead
  // of calling a dead style.
  QPointer<QStyle> m_style;
  QStyle::StandardPixmap m_which;
  Qt::LayoutDirection m_direction;
  std::optional<QIcon> m_icon;
};

bool is_overflow_button(QStyle::StandardPixmap icon) {
  return icon == QStyle::SP_ToolBarHorizontalExtensionButton || icon == QStyle::SP_ToolBarVerticalExtensionButton;
}

} // namespace

deferred_icon_style::deferred_icon_style(QStyle* base) : QProxyStyle(base) {}

QIcon deferred_icon_style::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
  if (!is_overflow_button(icon))
    return QProxyStyle::standardIcon(icon, option, widget);
  // The direction now: the widget may be gone by the time the picture is drawn.
  const auto direction = option ? option->direction : widget ? widget->layoutDirection() : QGuiApplication::layoutDirection();
  // The engine must hold the base style: asking this proxy would only yield another deferred icon,
  // without end. The QIcon owns the engine.
  return QIcon(new deferred_icon_engine(QPointer<QStyle>(baseStyle()), icon, direction));
}

} // namespace formdesigner::window
