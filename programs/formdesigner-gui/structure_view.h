// The form's structure: a tree of the form and its components, name and class, with a
// filter box. Its selection is the core's, both ways; F2 renames in place.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace vcl {
class TComponent;
} // namespace vcl

namespace formdesigner::window {

class structure_view : public QWidget {
  Q_OBJECT
public:
  explicit structure_view(QWidget* parent = nullptr);

  // Rebuilds the tree: the form, then its components in the form's order.
  void show_form(vcl::TComponent& form, const std::vector<vcl::TComponent*>& components);
  // Marks the selection; the form's own item when it is the form.
  void show_selection(const std::vector<vcl::TComponent*>& selection);

  QTreeWidget& tree() const noexcept { return *m_tree; }
  QLineEdit& filter() const noexcept { return *m_filter; }
  // The item of a component by name (the form's too), null when there is none.
  QTreeWidgetItem* item_named(const QString& name) const;

signals:
  // Empty selects the form.
  void select_requested(std::vector<vcl::TComponent*> components);
  void rename_requested(std::string old_name, std::string new_name);

protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  void follow_focus();
  void apply_filter();
  void on_selection_changed();
  void on_item_changed(QTreeWidgetItem* item, int column);

  QLineEdit* m_filter;
  QTreeWidget* m_tree;
  QTreeWidgetItem* m_form_item = nullptr;
  // The selection is being shown, not chosen.
  bool m_showing = false;
};

} // namespace formdesigner::window
