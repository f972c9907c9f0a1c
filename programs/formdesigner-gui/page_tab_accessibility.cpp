// The palette's page tabs for screen readers.
#include "page_tab_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QTabBar>
#include <QWindow>

#include <vector>

namespace formdesigner::window {

namespace {

const char* const described = "formdesigner_page_tabs";

class page_tab : public QAccessibleInterface, public QAccessibleActionInterface {
public:
  page_tab(QTabBar* bar, int index) : m_bar(bar), m_index(index) {}

  bool isValid() const override { return m_bar && m_index < m_bar->count(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return m_bar ? m_bar->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_bar.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  void setText(QAccessible::Text, const QString&) override {}
  QAccessible::Role role() const override { return QAccessible::PageTab; }

  QString text(QAccessible::Text t) const override {
    if (!isValid())
      return {};
    if (t == QAccessible::Name)
      return QString(m_bar->tabText(m_index)).remove(u'&');
    if (t == QAccessible::Description)
      return QStringLiteral("Palette page %1").arg(QString(m_bar->tabText(m_index)).remove(u'&'));
    return {};
  }

  QRect rect() const override {
    if (!isValid())
      return {};
    const QRect r = m_bar->tabRect(m_index);
    return {m_bar->mapToGlobal(r.topLeft()), r.size()};
  }

  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid())
      return s;
    const bool current = m_bar->currentIndex() == m_index;
    s.selectable = s.focusable = true;
    s.selected = current;
    s.focused = current && m_bar->hasFocus();
    s.invisible = !m_bar->isVisible();
    s.disabled = !m_bar->isTabEnabled(m_index);
    return s;
  }

  void* interface_cast(QAccessible::InterfaceType t) override {
    return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name == pressAction() && isValid())
      m_bar->setCurrentIndex(m_index);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
  QPointer<QTabBar> m_bar;
  int m_index;
};

class page_tabs : public QAccessibleWidget {
public:
  explicit page_tabs(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
  ~page_tabs() override {
    for (auto id : m_tabs)
      QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override { return bar()->count(); }

  QAccessibleInterface* child(int i) const override {
    if (i < 0 || i >= childCount())
      return nullptr;
    while (int(m_tabs.size()) <= i)
      m_tabs.push_back(QAccessible::registerAccessibleInterface(new page_tab(bar(), int(m_tabs.size()))));
    return QAccessible::accessibleInterface(m_tabs[std::size_t(i)]);
  }

  int indexOfChild(const QAccessibleInterface* c) const override {
    for (int i = 0; i < childCount(); ++i)
      if (child(i) == c)
        return i;
    return -1;
  }

  QAccessibleInterface* focusChild() const override {
    return bar()->hasFocus() ? child(bar()->currentIndex()) : nullptr;
  }

private:
  QTabBar* bar() const { return static_cast<QTabBar*>(widget()); }
  mutable std::vector<QAccessible::Id> m_tabs;
};

} // namespace

void describe_page_tabs(QTabBar& bar) {
  static const bool installed = [] {
    QAccessible::installFactory([](const QString&, QObject* o) -> QAccessibleInterface* {
      if (auto* b = qobject_cast<QTabBar*>(o); b && b->property(described).toBool())
        return new page_tabs(b);
      return nullptr;
    });
    return true;
  }();
  (void)installed;
  bar.setProperty(described, true);
}

} // namespace formdesigner::window
