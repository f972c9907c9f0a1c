// The object inspector for screen readers.
#include "inspector_accessibility.h"

#include "accessible_children.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>


namespace formdesigner::window {

namespace {

// Qt numbers a table's objects this way too, in the focus events its views send: the
// column headers first, then each row's cells.
struct place {
  int row; // -1: the header
  int column;
};

// The controls a screen reader should meet in a cell: a value list, or the buttons
// (Play, Stop, the ellipsis) rather than the row that holds them.
QList<QWidget*> controls_in(QWidget* cell_widget) {
  // A value list is one control and is returned whole. controls() calls this only with a widget
  // that exists, so the null case does not arise for a cell.
  if (!cell_widget || qobject_cast<QComboBox*>(cell_widget))
    return {cell_widget};
  QList<QWidget*> buttons;
  // Only direct children are looked at: the inspector lays its buttons straight into the holder
  // widget.
  for (auto* b : cell_widget->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
    buttons << b;
  // A widget without buttons stands for itself, so the cell still has a child to offer.
  return buttons.isEmpty() ? QList<QWidget*>{cell_widget} : buttons;
}

// One header or body cell, known by its place rather than by an item or widget. Each query reads
// the table afresh, so show_rows may replace items and cell widgets while this object lives on.
class inspector_cell : public owned_accessible<QTableWidget> {
public:
  inspector_cell(QTableWidget* table, place at) : owned_accessible(table), m_at(at) {}

  bool isValid() const override {
    // A cell whose row is past the present row count is invalid until the table grows again. Row
    // -1 passes the row test, so a header cell depends on its column alone.
    return owner() && m_at.column < owner()->columnCount() && m_at.row < owner()->rowCount();
  }

  QList<QWidget*> controls() const {
    if (!isValid() || m_at.row < 0)
      return {};
    auto* cell = owner()->cellWidget(m_at.row, m_at.column);
    return cell ? controls_in(cell) : QList<QWidget*>{};
  }
  int childCount() const override { return int(controls().size()); }
  QAccessibleInterface* child(int i) const override {
    const auto c = controls();
    // Qt keeps one interface per object, so asking twice gives the same pointer; indexOfChild
    // relies on that when it compares pointers.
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
    auto* item = m_at.row < 0 ? owner()->horizontalHeaderItem(m_at.column) : owner()->item(m_at.row, m_at.column);
    if (!item)
      return {};
    // The description is the tooltip, where show_rows puts the reason a row cannot be changed.
    return t == QAccessible::Name ? item->text() : item->toolTip();
  }

  QRect rect() const override {
    if (!isValid())
      return {};
    if (m_at.row < 0) {
      auto* h = owner()->horizontalHeader();
      // The section position is relative to the header's viewport and already follows sideways
      // scrolling, so only the mapping to the screen remains.
      const QRect r(h->sectionViewportPosition(m_at.column), 0, h->sectionSize(m_at.column), h->height());
      return {h->viewport()->mapToGlobal(r.topLeft()), r.size()};
    }
    const QRect r = owner()->visualRect(owner()->model()->index(m_at.row, m_at.column));
    return {owner()->viewport()->mapToGlobal(r.topLeft()), r.size()};
  }

  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid() || m_at.row < 0)
      return s;
    const auto index = owner()->model()->index(m_at.row, m_at.column);
    s.selectable = s.focusable = true;
    s.selected = owner()->selectionModel()->isSelected(index);
    // The current cell counts as focused only while the table itself has the keyboard.
    s.focused = owner()->hasFocus() && owner()->currentIndex() == index;
    // A cell scrolled out of view has a rectangle outside the viewport and is reported as
    // invisible.
    s.invisible = !owner()->viewport()->rect().intersects(owner()->visualRect(index));
    if (auto* item = owner()->item(m_at.row, m_at.column); item && (item->flags() & Qt::ItemIsUserCheckable)) {
      s.checkable = true;
      s.checked = item->checkState() == Qt::Checked;
    }
    if (auto* item = owner()->item(m_at.row, m_at.column); item && (item->flags() & Qt::ItemIsEditable))
      s.editable = true;
    return s;
  }

private:
  place m_at;
};

// Offers the table as one flat list of cells, numbered (row + 1) * columns + column. With two
// columns the headers are 0 and 1, and the value of row 2 is 3 * 2 + 1 = 7; child() turns 7 back
// into row 7 / 2 - 1 = 2 and column 7 % 2 = 1.
class inspector_table : public QAccessibleWidget {
public:
  static constexpr const char* marker = "formdesigner_inspector_cells";
  explicit inspector_table(QTableWidget* t) : QAccessibleWidget(t, QAccessible::Table) {}

  // The extra line is the header, so a table with no rows still has its column headers as
  // children.
  int childCount() const override { return (table()->rowCount() + 1) * table()->columnCount(); }

  QAccessibleInterface* child(int i) const override {
    if (i < 0 || i >= childCount())
      return nullptr;
    // Cells read their row when asked: rows rebuilt keep their objects.
    const int columns = table()->columnCount();
    return m_cells.at(i, [this, columns](int n) { return new inspector_cell(table(), place{n / columns - 1, n % columns}); });
  }

  int indexOfChild(const QAccessibleInterface* c) const override {
    const int i = m_cells.index_of(c);
    // A cell object made for a row that has since gone has a number past childCount(), and so is
    // no child now.
    return i < childCount() ? i : -1;
  }

  QAccessibleInterface* childAt(int x, int y) const override {
    // Screen readers ask in screen coordinates, while indexAt expects those of the viewport.
    const QPoint p = table()->viewport()->mapFromGlobal(QPoint(x, y));
    const auto index = table()->indexAt(p);
    if (!index.isValid())
      return nullptr;
    return child((index.row() + 1) * table()->columnCount() + index.column());
  }

  QAccessibleInterface* focusChild() const override {
    const auto index = table()->currentIndex();
    // While an editor or a value list inside the table has the keyboard, the table does not, and
    // no cell is named.
    if (!table()->hasFocus() || !index.isValid())
      return nullptr;
    return child((index.row() + 1) * table()->columnCount() + index.column());
  }

private:
  QTableWidget* table() const { return static_cast<QTableWidget*>(widget()); }
  // Mutable because child() is const and yet may add a cell the first time it is asked for.
  mutable accessible_children m_cells;
};

} // namespace

void describe_inspector_cells(QTableWidget& table) { describe_with<QTableWidget, inspector_table>(table); }

} // namespace formdesigner::window
