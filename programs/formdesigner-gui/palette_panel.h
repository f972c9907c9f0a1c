// The component palette: one tab per registered page, one button per class. A click
// arms a class for the next click on the form; a double click drops it at once.
#pragma once

#include <vcl/TypInfo.h>

#include <QTabWidget>

#include <vector>

class QAbstractButton;
class QButtonGroup;

namespace formdesigner::window {

class palette_panel : public QTabWidget {
  Q_OBJECT
public:
  explicit palette_panel(QWidget* parent = nullptr);

  // Rebuilds the tabs from the palette the loaded packages registered.
  void reload();
  // The class armed by a click, null when none.
  TClass armed() const noexcept { return m_armed; }
  void disarm();
  // The button of a class, null when it is not on the palette.
  QAbstractButton* button_for(TClass c) const;

signals:
  void armed_changed(TClass c);
  void drop_requested(TClass c);

private:
  void arm(TClass c, QAbstractButton* button);

  QButtonGroup* m_group;
  std::vector<std::pair<TClass, QAbstractButton*>> m_buttons;
  TClass m_armed = nullptr;
};

} // namespace formdesigner::window
