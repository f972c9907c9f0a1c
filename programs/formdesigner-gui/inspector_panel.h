// The object inspector: one row per property of the selection, name and value, as the
// core gives them. Values are edited in place where their editor allows: text, a list
// of names, a check box for Booleans, an ellipsis button for a dialog. Read-only rows
// show but never edit.
#pragma once

#include <inspector_row.h>

#include <QTableWidget>

#include <string>
#include <vector>

class QAbstractButton;
class QAction;

namespace formdesigner::window {

using designer::inspector_row;

class inspector_panel : public QTableWidget {
  Q_OBJECT
public:
  explicit inspector_panel(QWidget* parent = nullptr);

  // Shows rows for what heading names ("Wave1: TWave", "2 components").
  void show_rows(const std::string& heading, const std::vector<inspector_row>& rows);
  const std::string& heading() const noexcept { return m_heading; }
  // The row of a property, -1 when not shown.
  int row_of(const std::string& name) const;
  std::string value_of(const std::string& name) const;
  // The ellipsis button of a dialog row, null for other rows.
  QAbstractButton* ellipsis_of(const std::string& name) const;
  const std::vector<inspector_row>& rows() const noexcept { return m_rows; }
  // Buttons for these actions beside the value of the row of that name, whenever it shows.
  void set_row_actions(const std::string& name, QList<QAction*> actions);

signals:
  void value_edited(std::string name, std::string value);
  void dialog_requested(std::string name);

private:
  void on_item_changed(QTableWidgetItem* item);

  std::vector<inspector_row> m_rows;
  std::string m_actions_row;
  QList<QAction*> m_row_actions;
  std::string m_heading;
};

} // namespace formdesigner::window
