// What the window's own accessible objects share: children that are not QObjects (a
// tab, a table cell) made once each when a reader first asks and registered with Qt,
// and a factory that describes the widgets marked for it with such an object.
#pragma once

#include <QAccessible>
#include <QVariant>

#include <vector>

namespace formdesigner::window {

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
