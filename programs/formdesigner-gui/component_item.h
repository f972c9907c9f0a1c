// One component on the design surface: its glyph, its name under it, and its frame
// when selected. A real child widget, so that it has focus, a tooltip and a place in
// the accessible tree of its own; the surface keeps the mouse and the layout.
#pragma once

#include <vcl/Component.h>

#include <QRect>
#include <QString>
#include <QWidget>

#include <string>

namespace formdesigner::window {

class component_item : public QWidget {
  Q_OBJECT
public:
  // Room around the glyph and label for the selection frame.
  static constexpr int frame = 2;

  component_item(TComponent& c, QWidget* surface);

  TComponent& component() const noexcept { return *m_component; }
  // Takes the component's name, class and position; the label gets label_width pixels
  // at most, elided beyond.
  void show_component(int label_width);
  // Glyph and label in surface coordinates: what a click hits.
  QRect hit_rect() const { return m_hit.translated(pos() - m_home); }
  // The name as the label shows it, elided or whole.
  const QString& shown_name() const noexcept { return m_shown_name; }

  // Drawn off its design position while dragged; show_component puts it back.
  void shift_by(QPoint d) { move(m_home + d); }

  void set_selected(bool on);
  bool is_selected() const noexcept { return m_selected; }

protected:
  void paintEvent(QPaintEvent*) override;
  bool event(QEvent*) override;

private:
  QPixmap glyph() const;

  TComponent* m_component;
  QString m_name;
  QString m_class;
  QString m_shown_name;
  std::string m_component_class;
  bool m_selected = false;
  QPoint m_home;   // top left when not dragged
  QRect m_hit;     // at home
  QPoint m_glyph_at;
};

} // namespace formdesigner::window
