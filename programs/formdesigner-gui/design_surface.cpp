// The design surface.
#include "design_surface.h"

#include "component_glyph.h"

#include <vcl/Component.h>

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>

#include <algorithm>
#include <limits>

namespace formdesigner::window {

namespace {

// Draws the form's components and turns mouse and key input into signals, changing no component
// itself. The form and the selection are asked for anew through two callbacks, and no component
// pointer is kept between events. A left press picks a gesture, moves advance it, and the release
// sends the resulting selection or move. Painting, hit testing and the rubber band share
// item_rect, so what is seen is what can be hit.
constexpr int label_gap = 2;
constexpr int margin = 48;        // empty room right and below the last component
constexpr int grid = 8;           // the form's dot grid, and a Shift+arrow step
constexpr int max_coordinate = std::numeric_limits<std::uint16_t>::max();

QString name_of(const TComponent& c) { return QString::fromStdString(c.Name()); }

} // namespace

design_surface::design_surface(std::function<TComponent*()> form_view, selection_view selected, QWidget* parent)
    : QWidget(parent), m_form(std::move(form_view)), m_selected(std::move(selected)),
      m_band(new QRubberBand(QRubberBand::Rectangle, this)) {
  setObjectName(QStringLiteral("surface"));
  setAccessibleName(QStringLiteral("Form"));
  setAccessibleDescription(
      QStringLiteral("The form's components at their design positions. Click selects, Ctrl+click adds, dragging "
                     "on empty space selects an area; drag or the arrow keys move, Delete deletes. Drop WAV "
                     "files here to add a sound for each. While a palette component is pressed, a click or Return places it."));
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0xf4, 0xf5, 0xf7));
  setPalette(pal);
  // The dot grid as one tiled brush: a point per grid cell would be thousands of calls.
  m_grid_cell = QPixmap(grid, grid);
  m_grid_cell.fill(pal.color(QPalette::Window));
  QPainter dot(&m_grid_cell);
  dot.setPen(QColor(0xc4, 0xc8, 0xcf));
  dot.drawPoint(0, 0);
}

std::vector<TComponent*> design_surface::components() const {
  std::vector<TComponent*> out;
  if (auto* form = m_form())
    for (int i = 0; i < form->ComponentCount(); ++i)
      out.push_back(form->Components(i));
  return out;
}

// The form can be selected but not moved, so a selection of the form alone counts as nothing to
// move.
bool design_surface::has_movable_selection() const {
  const auto sel = m_selected();
  return std::any_of(sel.begin(), sel.end(), [this](TComponent* c) { return c != m_form(); });
}

bool design_surface::is_selected(const TComponent* c) const {
  const auto sel = m_selected();
  return std::find(sel.begin(), sel.end(), c) != sel.end();
}

QRect design_surface::glyph_rect(const TComponent& c) {
  return {c.DesignLeft(), c.DesignTop(), glyph_size, glyph_size};
}

// The box is as wide as the wider of glyph and name, centred on the glyph. With the glyph at left
// 100 and a name 60 pixels wide, w is 64, the centre is 115 and the box starts at 83.
QRect design_surface::item_rect(const TComponent& c) const {
  const QRect g = glyph_rect(c);
  const auto fm = fontMetrics();
  const int w = std::max(g.width(), fm.horizontalAdvance(name_of(c)) + 4);
  return {g.center().x() - w / 2, g.top(), w, g.height() + label_gap + fm.height()};
}

TComponent* design_surface::component_at(QPoint p) const {
  const auto all = components();
  // Later components are drawn over earlier ones.
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (item_rect(**it).contains(p))
      return *it;
  return nullptr;
}

// Only grows the widget: a side already longer than the hint keeps its length, so removing
// components does not shrink the surface.
void design_surface::refresh() {
  updateGeometry();
  const QSize want = sizeHint();
  if (width() < want.width() || height() < want.height())
    resize(want.expandedTo(size()));
  update();
}

void design_surface::set_placing(bool on) {
  m_placing = on;
  setCursor(on ? Qt::CrossCursor : Qt::ArrowCursor);
}

// Never below 480 by 320. A component at top 400 with a 16 pixel font height needs 400 + 32 + 2 +
// 16 + 48 = 498 pixels of height.
QSize design_surface::sizeHint() const {
  QRect all(0, 0, 480, 320);
  for (auto* c : components())
    all |= item_rect(*c).adjusted(0, 0, margin, margin);
  return all.size();
}

QPoint design_surface::clamped_drag_offset(QPoint raw) const {
  // No dragged component may leave the 16-bit range of a design position.
  int dx = raw.x(), dy = raw.y();
  // One offset serves the whole group, which keeps its spacing. With components at left 5 and 40,
  // a drag of -20 is cut to -5 by the first and stays so for the second. Each range contains 0, so
  // a later clamp cannot undo an earlier one.
  for (auto* c : m_selected()) {
    if (c == m_form())
      continue;
    dx = std::clamp(dx, -int(c->DesignLeft()), max_coordinate - int(c->DesignLeft()));
    dy = std::clamp(dy, -int(c->DesignTop()), max_coordinate - int(c->DesignTop()));
  }
  return {dx, dy};
}

void design_surface::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  p.fillRect(e->rect(), QBrush(m_grid_cell));

  const auto sel = m_selected();
  const auto fm = fontMetrics();
  for (auto* c : components()) {
    const bool selected = std::find(sel.begin(), sel.end(), c) != sel.end();
    // Only the picture moves during a drag; the components keep their positions until the release
    // asks for the move.
    const QPoint shift = selected && m_gesture == gesture::dragging ? m_drag_offset : QPoint();
    const QRect g = glyph_rect(*c).translated(shift);
    const QRect item = item_rect(*c).translated(shift);
    if (selected) {
      p.setPen(QPen(palette().highlight().color(), 1, Qt::DashLine));
      p.setBrush(QColor(palette().highlight().color().red(), palette().highlight().color().green(),
                        palette().highlight().color().blue(), 40));
      // An outlined rectangle reaches one pixel further right and down than its size, so these
      // uneven numbers leave the same gap on all sides.
      p.drawRect(item.adjusted(-2, -2, 1, 1));
    }
    p.drawPixmap(g.topLeft(), component_pixmap(c->ClassName()));
    p.setPen(palette().windowText().color());
    const QRect label(item.left(), g.bottom() + 1 + label_gap, item.width(), fm.height());
    p.drawText(label, Qt::AlignHCenter | Qt::AlignTop, name_of(*c));
  }
  if (hasFocus()) {
    p.setPen(QPen(palette().highlight().color(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void design_surface::mousePressEvent(QMouseEvent* e) {
  setFocus(Qt::MouseFocusReason);
  if (e->button() != Qt::LeftButton)
    return QWidget::mousePressEvent(e);
  const QPoint at = e->position().toPoint();
  // Placing comes before hit testing, so a click on an existing component also places, and no
  // gesture starts.
  if (m_placing) {
    emit place_requested(at);
    return;
  }
  m_press = at;
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  auto* hit = component_at(at);
  if (!hit) {
    m_gesture = gesture::banding;
    m_band_adds = ctrl;
    m_band->setGeometry(QRect(at, QSize()));
    m_band->show();
    return;
  }
  auto sel = m_selected();
  // The form leaves the selection as soon as a component is added to it; it returns below when
  // nothing else is left.
  std::erase(sel, m_form());
  const bool was_selected = is_selected(hit);
  if (ctrl) {
    if (was_selected)
      std::erase(sel, hit);
    else
      sel.push_back(hit);
    if (sel.empty())
      sel.push_back(m_form());
    emit select_requested(sel);
    // A component just taken out of the selection must not be dragged along with the rest.
    m_gesture = was_selected ? gesture::none : gesture::pending_drag;
    return;
  }
  // Pressing an already selected component keeps the whole selection, so that a group can be
  // dragged by any member.
  if (!was_selected)
    emit select_requested({hit});
  m_gesture = gesture::pending_drag;
}

void design_surface::mouseMoveEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  switch (m_gesture) {
  case gesture::banding:
    m_band->setGeometry(QRect(m_press, at).normalized());
    break;
  case gesture::pending_drag:
    // Small jitters stay a click: a move by (2, 1) counts 3 and is ignored, (2, 2) counts 4 and
    // starts the drag.
    if ((at - m_press).manhattanLength() < 4)
      break;
    m_gesture = gesture::dragging;
    [[fallthrough]];
  case gesture::dragging:
    // Measured from the press and not added up, so a drag held back at the edge follows the
    // pointer again once it returns.
    m_drag_offset = clamped_drag_offset(at - m_press);
    update();
    break;
  case gesture::none:
    break;
  }
}

void design_surface::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton)
    return QWidget::mouseReleaseEvent(e);
  // Cleared before any signal goes out, so a repaint or event that a receiver causes does not see
  // the gesture as still running.
  const auto done = std::exchange(m_gesture, gesture::none);
  if (done == gesture::banding) {
    m_band->hide();
    const QRect area = QRect(m_press, e->position().toPoint()).normalized();
    std::vector<TComponent*> chosen;
    if (m_band_adds) {
      chosen = m_selected();
      std::erase(chosen, m_form());
    }
    for (auto* c : components())
      if (area.intersects(item_rect(*c)) && std::find(chosen.begin(), chosen.end(), c) == chosen.end())
        chosen.push_back(c);
    // A plain click on empty space is a band of one pixel that meets nothing, which selects the
    // form.
    if (chosen.empty() && m_form())
      chosen.push_back(m_form());
    emit select_requested(chosen);
  } else if (done == gesture::dragging) {
    // Reset before the request, or a repaint after the move would add the offset to the new
    // positions.
    const QPoint delta = std::exchange(m_drag_offset, QPoint());
    if (!delta.isNull() && has_movable_selection())
      emit move_requested(delta);
    update();
  }
}

void design_surface::keyPressEvent(QKeyEvent* e) {
  const int step = e->modifiers() & Qt::ShiftModifier ? grid : 1;
  QPoint delta;
  switch (e->key()) {
  case Qt::Key_Left:
    delta = {-step, 0};
    break;
  case Qt::Key_Right:
    delta = {step, 0};
    break;
  case Qt::Key_Up:
    delta = {0, -step};
    break;
  case Qt::Key_Down:
    delta = {0, step};
    break;
  // Return and Escape end here even when nothing is being placed; keys not listed go on to
  // QWidget.
  case Qt::Key_Return:
  case Qt::Key_Enter:
    if (m_placing)
      emit place_anywhere_requested();
    return;
  case Qt::Key_Escape:
    if (m_placing)
      emit placing_cancelled();
    return;
  default:
    return QWidget::keyPressEvent(e);
  }
  // At the left edge a step of -1 is cut to 0, and no request is sent.
  delta = clamped_drag_offset(delta);
  if (!delta.isNull() && has_movable_selection())
    emit move_requested(delta);
}

void design_surface::contextMenuEvent(QContextMenuEvent* e) {
  // A right click on a selected component keeps the group for the menu; on an unselected one it
  // selects that first, and on empty space it changes nothing.
  if (auto* hit = component_at(e->pos()); hit && !is_selected(hit))
    emit select_requested({hit});
  emit context_menu_requested(e->globalPos());
}

void design_surface::dragEnterEvent(QDragEnterEvent* e) {
  // Everything is let in, so that what cannot be used is refused with a reason.
  e->acceptProposedAction();
}

void design_surface::dragMoveEvent(QDragMoveEvent* e) { e->acceptProposedAction(); }

void design_surface::dropEvent(QDropEvent* e) {
  e->acceptProposedAction();
  // The mime data belongs to the drag, so a receiver must copy what it needs beyond this call.
  emit drop_received(e->mimeData(), e->position().toPoint());
}

void design_surface::focusInEvent(QFocusEvent* e) {
  update();
  QWidget::focusInEvent(e);
}

void design_surface::focusOutEvent(QFocusEvent* e) {
  update();
  QWidget::focusOutEvent(e);
}

} // namespace formdesigner::window
