// The form as the designer sees it: each component the form owns as a child item (its
// class's glyph with its name under it) at its design position, on a dot grid that
// grows to hold them all. The surface shows and asks; every change goes out as a
// request that the main window hands to the core.
#pragma once

#include <vcl/Component.h>

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>
#include <unordered_map>
#include <vector>

class QMimeData;
class QRubberBand;

namespace formdesigner::window {

class component_item;

class design_surface : public QWidget {
  Q_OBJECT
public:
  using selection_view = std::function<std::vector<TComponent*>()>;
  // form_view gives the form (null while none), selected the current selection.
  design_surface(std::function<TComponent*()> form_view, selection_view selected, QWidget* parent = nullptr);

  // Where a component's glyph and name are drawn, in surface coordinates.
  static QRect glyph_rect(const TComponent& c);
  QRect item_rect(const TComponent& c) const;
  // The component drawn at p, topmost first; null when none.
  TComponent* component_at(QPoint p) const;

  // Re-reads the form: sizes, positions, names.
  void refresh();
  // Re-reads the selection; focus, when on the surface, follows its current component.
  // Returns that component's item (null for the form) to be scrolled into view.
  component_item* show_selection();
  component_item* item_for(const TComponent* c) const;

  // Whether a click places the armed palette class instead of selecting.
  void set_placing(bool on);

  QSize sizeHint() const override;

signals:
  void select_requested(std::vector<TComponent*> components);
  // Moving the selected components (never the form) by delta.
  void move_requested(QPoint delta);
  // The same, at the end of a drag by the mouse: the receiver may snap it to a grid.
  void drag_move_requested(QPoint delta);
  // A click while placing.
  void place_requested(QPoint at);
  // Return while placing: wherever there is room.
  void place_anywhere_requested();
  // Escape while placing.
  void placing_cancelled();
  void context_menu_requested(QPoint global);
  // A double-click on a component: its editor's default verb.
  void default_verb_requested(TComponent* component);
  // Anything dropped from outside: the receiver takes what it can and says why not.
  void drop_received(const QMimeData* mime, QPoint at);

protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void contextMenuEvent(QContextMenuEvent*) override;
  void dragEnterEvent(QDragEnterEvent*) override;
  void dragMoveEvent(QDragMoveEvent*) override;
  void dropEvent(QDropEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  void focusOutEvent(QFocusEvent*) override;
  bool event(QEvent*) override;

private:
  // Tab and Shift+Tab: the next or previous component; past either end, the next control.
  void step_selection(bool forward);
  // Focus to the control after (or before) the surface.
  void leave(bool forward);
  // Focus on the surface itself, not passed on to the current component.
  void focus_self();
  // The component that Tab counts from and focus shows: the last one selected.
  TComponent* current() const;
  void place_items();
  void move_dragged_items();
  std::vector<TComponent*> components() const;
  bool is_selected(const TComponent* c) const;
  bool has_movable_selection() const;
  // The offset the components being dragged are drawn at.
  QPoint clamped_drag_offset(QPoint raw) const;

  std::function<TComponent*()> m_form;
  selection_view m_selected;
  QRubberBand* m_band = nullptr;
  QPoint m_press;
  enum class gesture { none, pending_drag, dragging, banding } m_gesture = gesture::none;
  bool m_band_adds = false;
  QPoint m_drag_offset;
  bool m_placing = false;
  bool m_focusing_self = false;
  QPixmap m_grid_cell;
  std::unordered_map<const TComponent*, component_item*> m_items;
  std::vector<component_item*> m_order; // the form's order: drawing and the accessible tree
};

} // namespace formdesigner::window
