// A one-line label that elides.
#include "elided_label.h"

namespace formdesigner::window {

elided_label::elided_label(QWidget* parent) : QLabel(parent) {
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setTextFormat(Qt::PlainText);
}

void elided_label::set_full_text(const QString& text) {
  m_full = text;
  elide();
}

QSize elided_label::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

// The width is the layout's to give; the label fits its text into it.
QSize elided_label::sizeHint() const { return {0, QLabel::sizeHint().height()}; }

void elided_label::resizeEvent(QResizeEvent* e) {
  QLabel::resizeEvent(e);
  elide();
}

void elided_label::elide() {
  const QString shown = fontMetrics().elidedText(m_full, Qt::ElideMiddle, contentsRect().width());
  if (shown != text())
    setText(shown);
  setToolTip(shown == m_full ? QString() : m_full);
}

} // namespace formdesigner::window
