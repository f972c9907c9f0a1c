// A one-line label that never asks for more width than it is given: a text too long is
// elided, in full in the tooltip. For names, which may be 255 characters long.
#pragma once

#include <QLabel>

namespace formdesigner::window {

class elided_label : public QLabel {
  Q_OBJECT
public:
  explicit elided_label(QWidget* parent = nullptr);

  void set_full_text(const QString& text);
  const QString& full_text() const noexcept { return m_full; }

  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

protected:
  void resizeEvent(QResizeEvent*) override;

private:
  void elide();

  QString m_full;
};

} // namespace formdesigner::window
