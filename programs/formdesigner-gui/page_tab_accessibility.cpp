// The palette's page tabs for screen readers.
#include "page_tab_accessibility.h"

#include "accessible_children.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QTabBar>


namespace formdesigner::window {

namespace {

// Gives screen readers an object for the tab bar and one for each tab. page_tabs makes a page_tab
// when a child is asked for by index. That object stores its index and reads label, place and
// state from the bar at each call. Because tabs can go while such an object lives on, the methods
// that read the bar check isValid() first. A press takes the opposite path, from doAction() to the
// bar's current index.
class page_tab : public owned_accessible<QTabBar>, public QAccessibleActionInterface {
public:
  page_tab(QTabBar* bar, int index) : owned_accessible(bar), m_index(index) {}

  bool isValid() const override { return owner() && m_index < owner()->count(); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessible::Role role() const override { return QAccessible::PageTab; }

  QString text(QAccessible::Text t) const override {
    if (!isValid())
      return {};
    // The & marks a shortcut letter in Qt's tab text, so "S&ystem" is read out as "System".
    if (t == QAccessible::Name)
      return QString(owner()->tabText(m_index)).remove(u'&');
    if (t == QAccessible::Description)
      return QStringLiteral("Palette page %1").arg(QString(owner()->tabText(m_index)).remove(u'&'));
    return {};
  }

  QRect rect() const override {
    if (!isValid())
      return {};
    const QRect r = owner()->tabRect(m_index);
    // tabRect() counts from the bar's corner, while accessibility wants screen coordinates: a tab
    // at (80, 0) of a bar at (200, 100) reports (280, 100).
    return {owner()->mapToGlobal(r.topLeft()), r.size()};
  }

  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid())
      return s;
    const bool current = owner()->currentIndex() == m_index;
    s.selectable = s.focusable = true;
    s.selected = current;
    s.focused = current && owner()->hasFocus();
    s.invisible = !owner()->isVisible();
    s.disabled = !owner()->isTabEnabled(m_index);
    return s;
  }

  void* interface_cast(QAccessible::InterfaceType t) override {
    // The cast matters with two base classes: the void pointer has to hold the address of the
    // action interface part, which differs from that of the object's start.
    return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name == pressAction() && isValid())
      owner()->setCurrentIndex(m_index);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
  int m_index;
};

class page_tabs : public QAccessibleWidget {
public:
  static constexpr const char* marker = "formdesigner_page_tabs";
  explicit page_tabs(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}

  int childCount() const override { return bar()->count(); }

  QAccessibleInterface* child(int i) const override {
    if (i < 0 || i >= childCount())
      return nullptr;
    return m_tabs.at(i, [this](int n) { return new page_tab(bar(), n); });
  }

  int indexOfChild(const QAccessibleInterface* c) const override {
    const int i = m_tabs.index_of(c);
    // An object whose index lies past the present count is no child any more: index 4 gives -1
    // once three tabs are left.
    return i < childCount() ? i : -1;
  }

  QAccessibleInterface* focusChild() const override {
    // An empty bar has current index -1, which child() turns into null.
    return bar()->hasFocus() ? child(bar()->currentIndex()) : nullptr;
  }

private:
  QTabBar* bar() const { return static_cast<QTabBar*>(widget()); }
  mutable accessible_children m_tabs;
};

} // namespace

void describe_page_tabs(QTabBar& bar) { describe_with<QTabBar, page_tabs>(bar); }

} // namespace formdesigner::window
