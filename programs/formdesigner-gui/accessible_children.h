// What the window's own accessible objects share: children that are not QObjects (a
// tab, a table cell) made once each when a reader first asks and registered with Qt,
// and a factory that describes the widgets marked for it with such an object.
#pragma once

#include <QAccessible>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <vector>

namespace formdesigner::window {

// What such a child has alike: it is part of its owner's object and has no QObject or
// text to set of its own.
template <class Owner> class owned_accessible : public QAccessibleInterface {
public:
  explicit owned_accessible(Owner* owner) : m_owner(owner) {}
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return m_owner ? m_owner->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_owner.data()); }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  void setText(QAccessible::Text, const QString&) override {}

protected:
  Owner* owner() const { return m_owner.data(); }

private:
  QPointer<Owner> m_owner;
};

class accessible_children {
public:
  accessible_children() = default;
  accessible_children(const accessible_children&) = delete;
  accessible_children& operator=(const accessible_children&) = delete;
  ~accessible_children() {
    for (auto id : m_ids)
      QAccessible::deleteAccessibleInterface(id);
  }

  // The i-th child, made by make(i) the first time.
  template <class Make> QAccessibleInterface* at(int i, Make make) {
    while (static_cast<int>(m_ids.size()) <= i)
      m_ids.push_back(QAccessible::registerAccessibleInterface(make(static_cast<int>(m_ids.size()))));
    return QAccessible::accessibleInterface(m_ids[static_cast<std::size_t>(i)]);
  }
  // -1 for one not made here.
  int index_of(const QAccessibleInterface* child) const {
    for (std::size_t i = 0; i < m_ids.size(); ++i)
      if (QAccessible::accessibleInterface(m_ids[i]) == child)
        return static_cast<int>(i);
    return -1;
  }

private:
  std::vector<QAccessible::Id> m_ids;
};

// From now on Qt describes widget with a new Interface(&widget): Interface::marker names
// the property that marks the widgets it is for.
template <class Widget, class Interface> void describe_with(Widget& widget) {
  static const bool installed = [] {
    QAccessible::installFactory([](const QString&, QObject* o) -> QAccessibleInterface* {
      auto* w = qobject_cast<Widget*>(o);
      return w && w->property(Interface::marker).toBool() ? new Interface(w) : nullptr;
    });
    return true;
  }();
  (void)installed;
  widget.setProperty(Interface::marker, true);
}

} // namespace formdesigner::window
