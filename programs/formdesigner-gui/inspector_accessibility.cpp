// The object inspector for screen readers.
#include "inspector_accessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QHeaderView>
#include <QPointer>
#include <QTableWidget>
#include <QWindow>

#include <vector>

namespace formdesigner::window {

namespace {

const char* const described = "formdesigner_inspector_cells";

// Qt numbers a table's objects this way too, in the focus events its views send: the
// column headers first, then each row's cells.
struct place {
  int row; // -1: the header
  int column;
};

// The controls a screen reader should meet in a cell: a value list, or the buttons
// (Play, Stop, the ellipsis) rather than the row that holds them.
QList<QWidget*> controls_in(QWidget* cell_widget) {
  if (!cell_widget || qobject_cast<QComboBox*>(cell_widget))
    return {cell_widget};
  QList<QWidget*> buttons;
  for (auto* b : cell_widget->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
    buttons << b;
  return buttons.isEmpty() ? QList<QWidget*>{cell_widget} : buttons;
}

class inspector_cell : public QAccessibleInterface {
public:
  inspector_cell(QTableWidget* table, place at) : m_table(table), m_at(at) {}

  bool isValid() const override {
    return m_table && m_at.column < m_table->columnCount() && m_at.row < m_table->rowCount();
  }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return m_table ? m_table->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_table.data()); }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  void setText(QAccessible::Text, const QString&) override {}

  QList<QWidget*> controls() const {
    if (!isValid() || m_at.row < 0)
      return {};
    auto* cell = m_table->cellWidget(m_at.row, m_at.column);
    return cell ? controls_in(cell) : QList<QWidget*>{};
  }
  int childCount() const override { return int(controls().size()); }
  QAccessibleInterface* child(int i) const override {
    const auto c = controls();
    return i >= 0 && i < c.size() ? QAccessible::queryAccessibleInterface(c[i]) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* c) const override {
    for (int i = 0; c && i < childCount(); ++i)
      if (child(i) == c)
        return i;
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    for (int i = 0; i < childCount(); ++i)
      if (auto* c = child(i); c->rect().contains(x, y))
        return c;
    return nullptr;
  }

  QAccessible::Role role() const override {
    return m_at.row < 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
  }

  QString text(QAccessible::Text t) const override {
    if (!isValid() || (t != QAccessible::Name && t != QAccessible::Description))
      return {};
    auto* item = m_at.row < 0 ? m_table->horizontalHeaderItem(m_at.column) : m_table->item(m_at.row, m_at.column);
    if (!item)
      return {};
    return t == QAccessible::Name ? item->text() : item->toolTip();
  }

  QRect rect() const override {
    if (!isValid())
      return {};
    if (m_at.row < 0) {
      auto* h = m_table->horizontalHeader();
      const QRect r(h->sectionViewportPosition(m_at.column), 0, h->sectionSize(m_at.column), h->height());
      return {h->viewport()->mapToGlobal(r.topLeft()), r.size()};
    }
    const QRect r = m_table->visualRect(m_table->model()->index(m_at.row, m_at.column));
    return {m_table->viewport()->mapToGlobal(r.topLeft()), r.size()};
  }

  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid() || m_at.row < 0)
      return s;
    const auto index = m_table->model()->index(m_at.row, m_at.column);
    s.selectable = s.focusable = true;
    s.selected = m_table->selectionModel()->isSelected(index);
    s.focused = m_table->hasFocus() && m_table->currentIndex() == index;
    s.invisible = !m_table->viewport()->rect().intersects(m_table->visualRect(index));
    if (auto* item = m_table->item(m_at.row, m_at.column); item && (item->flags() & Qt::ItemIsUserCheckable)) {
      s.checkable = true;
      s.checked = item->checkState() == Qt::Checked;
    }
    if (auto* item = m_table->item(m_at.row, m_at.column); item && (item->flags() & Qt::ItemIsEditable))
      s.editable = true;
    return s;
  }

private:
  QPointer<QTableWidget> m_table;
  place m_at;
};

class inspector_table : public QAccessibleWidget {
public:
  explicit inspector_table(QTableWidget* t) : QAccessibleWidget(t, QAccessible::Table) {}
  ~inspector_table() override {
    for (auto id : m_cells)
      QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override { return (table()->rowCount() + 1) * table()->columnCount(); }

  QAccessibleInterface* child(int i) const override {
    if (i < 0 || i >= childCount())
      return nullptr;
    // Cells read their row when asked: rows rebuilt keep their objects.
    while (int(m_cells.size()) <= i) {
      const int n = int(m_cells.size());
      const place at{n / table()->columnCount() - 1, n % table()->columnCount()};
      m_cells.push_back(QAccessible::registerAccessibleInterface(new inspector_cell(table(), at)));
    }
    return QAccessible::accessibleInterface(m_cells[std::size_t(i)]);
  }

  int indexOfChild(const QAccessibleInterface* c) const override {
    for (std::size_t i = 0; i < m_cells.size(); ++i)
      if (QAccessible::accessibleInterface(m_cells[i]) == c)
        return int(i) < childCount() ? int(i) : -1;
    return -1;
  }

  QAccessibleInterface* childAt(int x, int y) const override {
    const QPoint p = table()->viewport()->mapFromGlobal(QPoint(x, y));
    const auto index = table()->indexAt(p);
    if (!index.isValid())
      return nullptr;
    return child((index.row() + 1) * table()->columnCount() + index.column());
  }

  QAccessibleInterface* focusChild() const override {
    const auto index = table()->currentIndex();
    if (!table()->hasFocus() || !index.isValid())
      return nullptr;
    return child((index.row() + 1) * table()->columnCount() + index.column());
  }

private:
  QTableWidget* table() const { return static_cast<QTableWidget*>(widget()); }
  mutable std::vector<QAccessible::Id> m_cells;
};

} // namespace

void describe_inspector_cells(QTableWidget& table) {
  static const bool installed = [] {
    QAccessible::installFactory([](const QString&, QObject* o) -> QAccessibleInterface* {
      if (auto* t = qobject_cast<QTableWidget*>(o); t && t->property(described).toBool())
        return new inspector_table(t);
      return nullptr;
    });
    return true;
  }();
  (void)installed;
  table.setProperty(described, true);
}

} // namespace formdesigner::window
