// The design surface.
#include "design_surface.h"

#include "component_glyph.h"
#include "component_item.h"

#include <vcl/Component.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace formdesigner::window {

namespace {

constexpr int margin = 48;          // empty room right and below the last component
constexpr int grid = 8;             // the form's dot grid, and an arrow key's step
constexpr int widest_label = 160;   // longer names are elided
constexpr int max_coordinate = std::numeric_limits<std::uint16_t>::max();

int centre_x(const TComponent& c) { return c.DesignLeft() + glyph_size / 2; }

// The widest label each component may have so that no two labels overprint: labels on
// one line share the room between their centres. A label that would reach left of the
// form is moved right to start at 0 (see component_item), so it must also end before
// the next label on its line begins.
std::vector<int> label_widths(const std::vector<TComponent*>& all, int line_height) {
  std::vector<std::size_t> by_top(all.size());
  std::vector<int> width(all.size(), widest_label);
  for (std::size_t i = 0; i < all.size(); ++i)
    by_top[i] = i;
  std::sort(by_top.begin(), by_top.end(),
            [&](std::size_t a, std::size_t b) { return all[a]->DesignTop() < all[b]->DesignTop(); });
  const auto for_each_pair_on_a_line = [&](auto&& f) {
    for (std::size_t k = 0; k < by_top.size(); ++k)
      for (std::size_t m = k + 1; m < by_top.size(); ++m) {
        if (all[by_top[m]]->DesignTop() - all[by_top[k]]->DesignTop() >= line_height)
          break;
        f(by_top[k], by_top[m]);
      }
  };
  for_each_pair_on_a_line([&](std::size_t a, std::size_t b) {
    const int room = std::abs(centre_x(*all[a]) - centre_x(*all[b]));
    width[a] = std::min(width[a], room);
    width[b] = std::min(width[b], room);
  });
  // Only a label with no other left of it on its line can be moved, and the one right of
  // it keeps its width: one pass settles them. Kept within its centred width it stays safe.
  for_each_pair_on_a_line([&](std::size_t a, std::size_t b) {
    if (centre_x(*all[a]) > centre_x(*all[b]))
      std::swap(a, b);
    const int start_of_next = centre_x(*all[b]) - width[b] / 2;
    width[a] = std::min(width[a], std::max(2 * centre_x(*all[a]), start_of_next));
  });
  return width;
}

} // namespace

design_surface::design_surface(std::function<TComponent*()> form_view, selection_view selected, QWidget* parent)
    : QWidget(parent), m_form(std::move(form_view)), m_selected(std::move(selected)),
      m_band(new QRubberBand(QRubberBand::Rectangle, this)) {
  setObjectName(QStringLiteral("surface"));
  setAccessibleName(QStringLiteral("Form"));
  setAccessibleDescription(
      QStringLiteral("The form's components at their design positions. Tab and Shift+Tab select the next and "
                     "previous component, Escape the form; click selects, Ctrl+click adds, dragging on empty "
                     "space selects an area; drag or the arrow keys move (8 pixels, Ctrl: 1 pixel), Delete "
                     "deletes. Drop WAV files here to add a sound for each. While a palette component is "
                     "pressed, a click or Return places it."));
  // Not one of the components: Qt leaves a widget of this name out of the accessible tree.
  m_band->setObjectName(QStringLiteral("qt_rubberband"));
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

component_item* design_surface::item_for(const TComponent* c) const {
  const auto it = m_items.find(c);
  return it == m_items.end() ? nullptr : it->second;
}

QRect design_surface::item_rect(const TComponent& c) const {
  if (auto* item = item_for(&c))
    return item->hit_rect();
  return glyph_rect(c);
}

TComponent* design_surface::component_at(QPoint p) const {
  // Later components are drawn over earlier ones.
  for (auto it = m_order.rbegin(); it != m_order.rend(); ++it)
    if ((*it)->hit_rect().contains(p))
      return &(*it)->component();
  return nullptr;
}

void design_surface::refresh() {
  const auto all = components();
  // An undo may make components anew: items follow the components by address.
  std::unordered_map<const TComponent*, component_item*> kept;
  std::vector<component_item*> order;
  order.reserve(all.size());
  for (auto* c : all) {
    auto* item = item_for(c);
    if (item)
      m_items.erase(c);
    else
      item = new component_item(*c, this);
    kept.emplace(c, item);
    order.push_back(item);
  }
  for (auto& [c, gone] : m_items) {
    // Focus stays on the form rather than leaving the surface with the deleted item.
    if (gone->hasFocus())
      focus_self();
    delete gone;
  }
  m_items = std::move(kept);
  // Stacking order is also the order of the accessible tree; raise only when it changed.
  if (order != m_order) {
    for (auto* item : order)
      item->raise();
    m_band->raise();
  }
  m_order = std::move(order);
  place_items();
  for (auto* item : m_order)
    item->show();

  QRect all_rect(0, 0, 480, 320);
  for (auto* item : m_order)
    all_rect |= item->geometry().adjusted(0, 0, margin, margin);
  // The scroll area gives the surface at least this: every component stays reachable.
  setMinimumSize(all_rect.size());
  if (width() < all_rect.width() || height() < all_rect.height())
    resize(all_rect.size().expandedTo(size()));
  show_selection();
  update();
}

void design_surface::place_items() {
  const auto all = components();
  const auto widths = label_widths(all, fontMetrics().height());
  for (std::size_t i = 0; i < all.size(); ++i)
    if (auto* item = item_for(all[i]))
      item->show_component(widths[i]);
}

TComponent* design_surface::current() const {
  const auto sel = m_selected();
  return sel.empty() || sel.back() == m_form() ? nullptr : sel.back();
}

component_item* design_surface::show_selection() {
  const auto sel = m_selected();
  for (auto* item : m_order)
    item->set_selected(std::find(sel.begin(), sel.end(), &item->component()) != sel.end());
  auto* shown = item_for(current());
  QWidget* focus = QApplication::focusWidget();
  const bool focus_here = focus == this || (focus && focus->parentWidget() == this);
  if (focus_here) {
    QWidget* want = shown ? static_cast<QWidget*>(shown) : this;
    if (focus != want)
      want->setFocus(Qt::OtherFocusReason);
  }
  return shown;
}

void design_surface::set_placing(bool on) {
  m_placing = on;
  setCursor(on ? Qt::CrossCursor : Qt::ArrowCursor);
}

QSize design_surface::sizeHint() const { return minimumSize().expandedTo(QSize(480, 320)); }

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
  if (hasFocus()) {
    p.setPen(QPen(palette().highlight().color(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void design_surface::move_dragged_items() {
  for (auto* c : m_selected())
    if (auto* item = item_for(c))
      item->shift_by(m_drag_offset);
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
    if ((at - m_press).manhattanLength() < 4)
      break;
    m_gesture = gesture::dragging;
    [[fallthrough]];
  case gesture::dragging:
    m_drag_offset = clamped_drag_offset(at - m_press);
    move_dragged_items();
    break;
  case gesture::none:
    break;
  }
}

void design_surface::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton)
    return QWidget::mouseReleaseEvent(e);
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
    if (chosen.empty() && m_form())
      chosen.push_back(m_form());
    emit select_requested(chosen);
  } else if (done == gesture::dragging) {
    const QPoint delta = std::exchange(m_drag_offset, QPoint());
    // Back home first: a refused move leaves them where they were.
    move_dragged_items();
    if (!delta.isNull() && has_movable_selection())
      emit drag_move_requested(delta);
  }
}

void design_surface::keyPressEvent(QKeyEvent* e) {
  const int step = e->modifiers() & Qt::ControlModifier ? 1 : grid;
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
  case Qt::Key_Return:
  case Qt::Key_Enter:
    if (m_placing)
      emit place_anywhere_requested();
    return;
  case Qt::Key_Escape:
    if (m_placing)
      emit placing_cancelled();
    else if (m_form())
      emit select_requested({m_form()});
    return;
  default:
    return QWidget::keyPressEvent(e);
  }
  delta = clamped_drag_offset(delta);
  if (!delta.isNull() && has_movable_selection())
    emit move_requested(delta);
}

bool design_surface::event(QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    const bool tab = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab;
    if (tab && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      step_selection(k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier));
      return true;
    }
    if (tab && (k->modifiers() & Qt::ControlModifier)) {
      // Ctrl+Tab leaves the surface at once, however many components it holds.
      leave(k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier));
      return true;
    }
  }
  return QWidget::event(e);
}

void design_surface::focus_self() {
  m_focusing_self = true;
  setFocus(Qt::OtherFocusReason);
  m_focusing_self = false;
}

void design_surface::leave(bool forward) {
  // The items are not in the focus chain: step from the surface's own place in it.
  focus_self();
  focusNextPrevChild(forward);
}

void design_surface::step_selection(bool forward) {
  const auto all = components();
  auto* from = current();
  const auto at = std::find(all.begin(), all.end(), from);
  const auto index = at == all.end() ? -1 : int(at - all.begin()); // -1: the form
  const int next = forward ? index + 1 : index - 1;
  if (next >= int(all.size()) || next < -1) {
    leave(forward);
    return;
  }
  if (next == -1)
    emit select_requested({m_form()});
  else
    emit select_requested({all[std::size_t(next)]});
}

void design_surface::mouseDoubleClickEvent(QMouseEvent* e) {
  auto* hit = e->button() == Qt::LeftButton && !m_placing ? component_at(e->position().toPoint()) : nullptr;
  if (!hit)
    return QWidget::mouseDoubleClickEvent(e);
  emit default_verb_requested(hit);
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
  // Focus shows on the current component, so that a screen reader names that, not the form.
  if (auto* item = item_for(current()); item && !m_focusing_self) {
    item->setFocus(e->reason());
    return;
  }
  update();
  QWidget::focusInEvent(e);
}

void design_surface::focusOutEvent(QFocusEvent* e) {
  update();
  QWidget::focusOutEvent(e);
}

} // namespace formdesigner::window
