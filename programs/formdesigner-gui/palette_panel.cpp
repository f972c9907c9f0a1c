// The component palette.
#include "palette_panel.h"

#include "component_glyph.h"
#include "page_tab_accessibility.h"

#include <vcl/Palette.h>

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTabBar>
#include <QToolButton>

namespace formdesigner::window {

namespace {

// Builds a checkable button for each registered class and keeps at most one class armed. A click
// leads to arm() or disarm(), which hold the checked buttons, m_armed and the armed_changed signal
// in step; a double click disarms and requests a drop instead. reload() replaces the pages and
// refills m_buttons, the list through which the other methods find a class's button.
class palette_button : public QToolButton {
public:
  using QToolButton::QToolButton;
  std::function<void()> on_double_click;

protected:
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    // A handled double click stops here. The base class would treat it as another press, and the
    // release after it would count as a click and arm the class again.
    if (e->button() == Qt::LeftButton && on_double_click) {
      on_double_click();
      return;
    }
    QToolButton::mouseDoubleClickEvent(e);
  }
};

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

} // namespace

palette_panel::palette_panel(QWidget* parent) : QTabWidget(parent), m_group(new QButtonGroup(this)) {
  setObjectName(QStringLiteral("palette"));
  setAccessibleName(QStringLiteral("Component palette"));
  setAccessibleDescription(
      QStringLiteral("The components the loaded packages offer, one tab per page. Press a component, then "
                     "click the form to place it, or double-click it to place it at a free spot."));
  setDocumentMode(true);
  describe_page_tabs(*tabBar());
  tabBar()->setAccessibleName(QStringLiteral("Palette pages"));
  tabBar()->setAccessibleDescription(QStringLiteral("One tab per palette page"));
  // An exclusive group would not let a click uncheck the checked button, so a second click could
  // not disarm. arm() unchecks the others itself.
  m_group->setExclusive(false);
  reload();
}

void palette_panel::reload() {
  // Comes before the deletes, because disarm() reaches the buttons through m_buttons, whose
  // pointers dangle from then until the clear().
  disarm();
  while (count() > 0) {
    auto* page = widget(0);
    removeTab(0);
    // removeTab() takes the page out of the tabs without deleting it.
    delete page;
  }
  m_buttons.clear();
  const auto pages = GetPalettePages();
  for (const auto& page : pages) {
    auto* holder = new QWidget;
    holder->setAccessibleName(qs(page.Name));
    holder->setAccessibleDescription(QStringLiteral("Palette page %1").arg(qs(page.Name)));
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(4, 2, 4, 2);
    for (TClass c : page.Classes) {
      auto* b = new palette_button(holder);
      const auto name = qs(c->ClassName);
      b->setObjectName(QStringLiteral("palette_") + name);
      b->setIcon(component_icon(c->ClassName));
      b->setIconSize(QSize(24, 24));
      b->setCheckable(true);
      b->setAutoRaise(true);
      b->setToolTip(QStringLiteral("%1 (page %2): click, then click the form; double-click to place it now")
                        .arg(name, qs(page.Name)));
      b->setAccessibleName(name);
      b->setAccessibleDescription(QStringLiteral("Places a %1 on the form").arg(name));
      b->on_double_click = [this, c] {
        // The first click of the pair has armed the class already. Listeners hear
        // armed_changed(c), armed_changed(nullptr), then drop_requested(c).
        disarm();
        emit drop_requested(c);
      };
      // clicked comes from a press, not from setChecked(), so the unchecking in arm() and disarm()
      // does not come back here.
      connect(b, &QToolButton::clicked, this, [this, c, b](bool on) {
        if (on)
          arm(c, b);
        else
          disarm();
      });
      m_group->addButton(b);
      m_buttons.emplace_back(c, b);
      row->addWidget(b);
    }
    row->addStretch(1);
    addTab(holder, qs(page.Name));
  }
  if (pages.empty()) {
    auto* none = new QLabel(QStringLiteral("No design package is loaded; start with --package PATH"));
    none->setAccessibleName(QStringLiteral("Empty palette"));
    none->setAccessibleDescription(none->text());
    addTab(none, QStringLiteral("(none)"));
  }
}

void palette_panel::arm(TClass c, QAbstractButton* button) {
  for (auto& [cls, b] : m_buttons)
    if (b != button)
      b->setChecked(false);
  // Set before the signal, so that a listener calling armed() gets the new class. Going from one
  // class to another sends one signal, with no null between.
  m_armed = c;
  emit armed_changed(c);
}

void palette_panel::disarm() {
  for (auto& [cls, b] : m_buttons)
    b->setChecked(false);
  // With nothing armed no signal goes out, so a reload() then is silent to listeners.
  if (m_armed) {
    m_armed = nullptr;
    emit armed_changed(nullptr);
  }
}

QAbstractButton* palette_panel::button_for(TClass c) const {
  for (const auto& [cls, b] : m_buttons)
    if (cls == c)
      return b;
  return nullptr;
}

} // namespace formdesigner::window
