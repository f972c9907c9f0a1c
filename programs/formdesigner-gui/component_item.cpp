// A component on the design surface.
#include "component_item.h"

#include "accessible_children.h"
#include "component_glyph.h"

#include <vcl/Component.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QPainter>
#include <QPixmapCache>

#include <algorithm>

namespace formdesigner::window {

namespace {

constexpr int label_gap = 2;

// The width a label takes unelided.
int natural_label_width(const QFontMetrics& fm, const QString& name) { return fm.horizontalAdvance(name) + 4; }

class component_accessible : public QAccessibleWidget {
public:
  static constexpr const char* marker = "formdesigner_component_item";
  explicit component_accessible(component_item* item) : QAccessibleWidget(item, QAccessible::ListItem) {}

  QAccessible::State state() const override {
    auto s = QAccessibleWidget::state();
    s.selectable = true;
    s.selected = static_cast<const component_item*>(widget())->is_selected();
    s.focusable = true;
    return s;
  }
};

} // namespace

component_item::component_item(TComponent& c, QWidget* surface) : QWidget(surface), m_component(&c) {
  // The surface handles the mouse for all components: selecting, bands and drags span them.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Tab on the surface goes from component to component by selection, not by focus chain.
  setFocusPolicy(Qt::ClickFocus);
  describe_with<component_item, component_accessible>(*this);
}

void component_item::show_component(int label_width) {
  const QString name = QString::fromStdString(m_component->Name());
  const QString cls = QString::fromLatin1(m_component->ClassName());
  const auto fm = fontMetrics();
  const int text_w = std::min(natural_label_width(fm, name), label_width);
  const int w = std::max(glyph_size, text_w);
  const QPoint glyph_at(m_component->DesignLeft(), m_component->DesignTop());
  // A label wider than the glyph is centred under it, or starts at 0 where centring would
  // take it left of the form (the surface leaves it room for that).
  m_hit =
      QRect(std::max(0, glyph_at.x() + glyph_size / 2 - w / 2), glyph_at.y(), w, glyph_size + label_gap + fm.height());
  const QRect box = m_hit.adjusted(-frame, -frame, frame, frame) & QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  setGeometry(box);
  m_home = pos();
  m_glyph_at = glyph_at - box.topLeft();
  const QString shown = fm.elidedText(name, Qt::ElideRight, text_w);
  if (name != m_name || cls != m_class || shown != m_shown_name) {
    m_name = name;
    m_class = cls;
    m_component_class = m_component->ClassName();
    m_shown_name = shown;
    setToolTip(QStringLiteral("%1: %2").arg(name, cls));
    // Qt tells a screen reader of each change.
    setAccessibleName(name);
    update();
  }
  const QString where =
      QStringLiteral("%1 at Left %2, Top %3").arg(cls).arg(m_component->DesignLeft()).arg(m_component->DesignTop());
  if (where != accessibleDescription())
    setAccessibleDescription(where);
}

void component_item::set_selected(bool on) {
  if (on == m_selected)
    return;
  m_selected = on;
  QAccessible::State changed;
  changed.selected = true;
  QAccessibleStateChangeEvent ev(this, changed);
  QAccessible::updateAccessibility(&ev);
  update();
}

QPixmap component_item::glyph() const {
  // One picture per class, however many components show it.
  const QString key = QStringLiteral("component_glyph:") + m_class;
  QPixmap pm;
  if (!QPixmapCache::find(key, &pm)) {
    pm = component_pixmap(m_component_class);
    QPixmapCache::insert(key, pm);
  }
  return pm;
}

void component_item::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect content(m_hit.topLeft() - m_home, m_hit.size());
  const QRect outline = content.adjusted(-frame, -frame, frame - 1, frame - 1);
  const QColor mark = palette().highlight().color();
  if (m_selected) {
    p.setPen(QPen(mark, 1, Qt::DashLine));
    p.setBrush(QColor(mark.red(), mark.green(), mark.blue(), 40));
    p.drawRect(outline);
  }
  if (hasFocus()) {
    p.setPen(QPen(mark, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(outline.adjusted(1, 1, -1, -1));
  }
  p.drawPixmap(m_glyph_at, glyph());
  p.setPen(palette().windowText().color());
  const QRect label(content.left(), content.top() + glyph_size + label_gap, content.width(), fontMetrics().height());
  p.drawText(label, Qt::AlignHCenter | Qt::AlignTop, m_shown_name);
}

bool component_item::event(QEvent* e) {
  // Tab belongs to the surface, which selects the next component with it.
  if (e->type() == QEvent::KeyPress) {
    e->ignore();
    return false;
  }
  if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)
    update();
  return QWidget::event(e);
}

} // namespace formdesigner::window
