// The form as the designer sees it: each component the form owns drawn as its class's
// glyph with its name under it, at its design position. The surface shows and asks;
// every change goes out as a request that the main window hands to the core.
#pragma once

#include <vcl/Component.h>

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>
#include <vector>

class QMimeData;
class QRubberBand;

namespace formdesigner::window {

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

  // Whether a click places the armed palette class instead of selecting.
  void set_placing(bool on);

  QSize sizeHint() const override;

signals:
  void select_requested(std::vector<TComponent*> components);
  // Moving the selected components (never the form) by delta.
  void move_requested(QPoint delta);
  // A click while placing.
  void place_requested(QPoint at);
  // Return while placing: wherever there is room.
  void place_anywhere_requested();
  // Escape while placing.
  void placing_cancelled();
  void context_menu_requested(QPoint global);
  // Anything dropped from outside: the receiver takes what it can and says why not.
  void drop_received(const QMimeData* mime, QPoint at);

protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void contextMenuEvent(QContextMenuEvent*) override;
  void dragEnterEvent(QDragEnterEvent*) override;
  void dragMoveEvent(QDragMoveEvent*) override;
  void dropEvent(QDropEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  void focusOutEvent(QFocusEvent*) override;

private:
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
  QPixmap m_grid_cell;
};

} // namespace formdesigner::window
