// The structure view.
#include "structure_view.h"

#include <vcl/Component.h>

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_set>

namespace formdesigner::window {

namespace {

// Shows the form as the root of a tree with its components as children, and turns what the person
// does there into requests instead of changing components itself. show_form() builds the items and
// show_selection() marks them; on_selection_changed() and on_item_changed() send requests the
// other way. m_showing and the signal blockers keep the view's own updates from coming back as
// requests. Items hold plain component addresses, so the tree must be rebuilt before an item of a
// deleted component is used.
constexpr int name_column = 0;
constexpr int class_column = 1;
constexpr int component_role = Qt::UserRole;

vcl::TComponent* component_of(const QTreeWidgetItem* item) {
  return reinterpret_cast<vcl::TComponent*>(item->data(name_column, component_role).value<quintptr>());
}

QTreeWidgetItem* make_item(vcl::TComponent& c) {
  auto* item = new QTreeWidgetItem({QString::fromStdString(c.Name()), QString::fromLatin1(c.ClassName())});
  // The address travels as an integer in the name cell's data; component_of() turns it back.
  item->setData(name_column, component_role, QVariant::fromValue(reinterpret_cast<quintptr>(&c)));
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
  return item;
}

} // namespace

structure_view::structure_view(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("structure"));
  m_filter = new QLineEdit(this);
  m_filter->setObjectName(QStringLiteral("structure_filter"));
  m_filter->setPlaceholderText(QStringLiteral("Filter components"));
  m_filter->setAccessibleName(QStringLiteral("Filter components"));
  m_filter->setAccessibleDescription(QStringLiteral("Shows only the components whose name or class holds this text"));
  m_tree = new QTreeWidget(this);
  m_tree->setObjectName(QStringLiteral("structure_tree"));
  m_tree->setAccessibleName(QStringLiteral("Form structure"));
  m_tree->setAccessibleDescription(
      QStringLiteral("The form and its components, name and class. F2 renames, Delete deletes the selected ones."));
  m_tree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Class")});
  m_tree->header()->setSectionResizeMode(name_column, QHeaderView::Stretch);
  m_tree->header()->setStretchLastSection(false);
  m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Just the edit key opens the name editor, so a double click does not start a rename.
  m_tree->setEditTriggers(QAbstractItemView::EditKeyPressed);
  m_tree->setUniformRowHeights(true); // keeps a refresh of many components cheap
  m_tree->setRootIsDecorated(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  column->addWidget(m_filter);
  column->addWidget(m_tree, 1);
  // Focus events go to the tree, not to this widget, so they have to be caught on their way there.
  m_tree->installEventFilter(this);
  connect(m_filter, &QLineEdit::textChanged, this, &structure_view::apply_filter);
  connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &structure_view::on_selection_changed);
  connect(m_tree, &QTreeWidget::itemChanged, this, &structure_view::on_item_changed);
}

void structure_view::show_form(vcl::TComponent& form, const std::vector<vcl::TComponent*>& components) {
  // Without this, clearing a tree that has a selection would reach on_selection_changed() and
  // request an empty one.
  const QSignalBlocker quiet(m_tree);
  m_tree->setUpdatesEnabled(false);
  // Deletes the items, the one m_form_item points to included, so that pointer is set anew right
  // after.
  m_tree->clear();
  m_form_item = make_item(form);
  QList<QTreeWidgetItem*> children;
  children.reserve(static_cast<qsizetype>(components.size()));
  for (auto* c : components)
    children << make_item(*c);
  // The children join the form's item while it is still outside the tree, which spares the view a
  // notice for each.
  m_form_item->addChildren(children);
  m_tree->addTopLevelItem(m_form_item);
  // Expanding and hiding work through the view, so this and the filter have to follow
  // addTopLevelItem(). The new items start out visible, whatever the filter says.
  m_form_item->setExpanded(true);
  apply_filter();
  m_tree->setUpdatesEnabled(true);
}

void structure_view::show_selection(const std::vector<vcl::TComponent*>& selection) {
  if (!m_form_item)
    return;
  m_showing = true;
  const std::unordered_set<vcl::TComponent*> chosen(selection.begin(), selection.end());
  // The marks are gathered and applied in one call, so the selection is replaced in a single step.
  QItemSelection marked;
  QTreeWidgetItem* first = nullptr;
  const auto mark = [&](QTreeWidgetItem* item) {
    if (!chosen.contains(component_of(item)))
      return;
    const auto index = m_tree->indexFromItem(item);
    // Both cells are marked, because selectedRows() in follow_focus() counts a row only when its
    // every column is selected.
    marked.select(index, index.siblingAtColumn(class_column));
    first = first ? first : item;
  };
  mark(m_form_item);
  for (int i = 0; i < m_form_item->childCount(); ++i)
    mark(m_form_item->child(i));
  m_tree->selectionModel()->select(marked, QItemSelectionModel::ClearAndSelect);
  if (first)
    m_tree->scrollToItem(first);
  follow_focus();
  m_showing = false;
}

void structure_view::follow_focus() {
  // Screen readers take the current item for the focused object: it is there only while
  // the tree has the focus.
  const bool had = m_showing;
  // The old value is put back at the end instead of false, since show_selection() calls this while
  // m_showing is set and still needs it.
  m_showing = true;
  auto* model = m_tree->selectionModel();
  // The name editor has it: moving the current item would close the editor.
  if (m_tree->isAncestorOf(QApplication::focusWidget())) {
    m_showing = had;
    return;
  }
  // Stays invalid without focus, which leaves the tree with no current item.
  QModelIndex current;
  if (m_tree->hasFocus()) {
    const auto chosen = model->selectedRows();
    current = chosen.isEmpty() ? m_tree->indexFromItem(m_form_item) : chosen.front();
  }
  // NoUpdate moves the current item and leaves the selection alone.
  model->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
  m_showing = had;
}

bool structure_view::eventFilter(QObject* watched, QEvent* e) {
  if (watched == m_tree && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) && m_form_item)
    follow_focus();
  return QWidget::eventFilter(watched, e);
}

QTreeWidgetItem* structure_view::item_named(const QString& name) const {
  if (!m_form_item)
    return nullptr;
  // The form is tried first and case is ignored, so "button1" finds "Button1". Items hidden by the
  // filter are found too.
  if (m_form_item->text(name_column).compare(name, Qt::CaseInsensitive) == 0)
    return m_form_item;
  for (int i = 0; i < m_form_item->childCount(); ++i)
    if (m_form_item->child(i)->text(name_column).compare(name, Qt::CaseInsensitive) == 0)
      return m_form_item->child(i);
  return nullptr;
}

void structure_view::apply_filter() {
  if (!m_form_item)
    return;
  const QString text = m_filter->text().trimmed();
  for (int i = 0; i < m_form_item->childCount(); ++i) {
    auto* item = m_form_item->child(i);
    // A match in either column keeps the row: "but" shows a TButton named Ok. The form's own item
    // is outside the loop and stays visible.
    item->setHidden(!text.isEmpty() && !item->text(name_column).contains(text, Qt::CaseInsensitive) &&
                    !item->text(class_column).contains(text, Qt::CaseInsensitive));
  }
}

void structure_view::on_selection_changed() {
  if (m_showing)
    return;
  std::vector<vcl::TComponent*> chosen;
  for (auto* item : m_tree->selectedItems())
    if (item != m_form_item)
      chosen.push_back(component_of(item));
  // The core's order, not the order of clicks.
  std::vector<vcl::TComponent*> ordered;
  for (int i = 0; i < m_form_item->childCount(); ++i)
    if (std::find(chosen.begin(), chosen.end(), component_of(m_form_item->child(i))) != chosen.end())
      ordered.push_back(component_of(m_form_item->child(i)));
  emit select_requested(std::move(ordered));
}

void structure_view::on_item_changed(QTreeWidgetItem* item, int column) {
  if (column != name_column)
    return;
  const std::string typed = item->text(name_column).toStdString();
  const std::string held = component_of(item)->Name();
  // Also ends the call when an edit was confirmed without a change.
  if (typed == held)
    return;
  {
    // The core's answer rebuilds the tree; until then the item shows the name held.
    const QSignalBlocker quiet(m_tree);
    item->setText(name_column, QString::fromStdString(held));
  }
  // Queued, because the answer may rebuild the tree and delete this item while its change is still
  // being handled. Both names are copied for the same reason. If the rename is refused, the tree
  // already shows the right name.
  QMetaObject::invokeMethod(
      this, [this, held, typed] { emit rename_requested(held, typed); }, Qt::QueuedConnection);
}

} // namespace formdesigner::window
