// The object inspector.
#include "inspector_panel.h"

#include "inspector_accessibility.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>

namespace formdesigner::window {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

constexpr int name_column = 0;
constexpr int value_column = 1;

// What a row's edit starts rebuilds the rows, its own widget included: it runs once the
// widget's signal has returned.
template <class F> void after_this_event(QObject* context, F f) {
  // The call waits in the event queue and is dropped if context is destroyed first. f must hold
  // copies of what it uses, because the row it came from may be gone when it runs.
  QMetaObject::invokeMethod(context, std::move(f), Qt::QueuedConnection);
}

} // namespace

inspector_panel::inspector_panel(QWidget* parent) : QTableWidget(0, 2, parent) {
  setObjectName(QStringLiteral("inspector"));
  describe_inspector_cells(*this);
  setAccessibleName(QStringLiteral("Object inspector"));
  setAccessibleDescription(
      QStringLiteral("The properties of the selected components and their values. Values that can change are "
                     "edited in place; an ellipsis button opens the property's dialog. With several "
                     "components selected, only the properties they share are shown."));
  setHorizontalHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
  horizontalHeader()->setStretchLastSection(true);
  // The name column is as wide as its longest text; the value column, being the last, stretches
  // over the rest.
  horizontalHeader()->setSectionResizeMode(name_column, QHeaderView::ResizeToContents);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // These triggers open an editor only on items flagged as editable, which show_rows grants to
  // text rows that are not read-only.
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  setTabKeyNavigation(false); // Tab leaves the grid, to the next panel
  setAlternatingRowColors(true);
  // itemChanged also fires when code changes an item, which is why show_rows blocks this table's
  // signals while it fills the rows.
  connect(this, &QTableWidget::itemChanged, this, &inspector_panel::on_item_changed);
}

// Rebuilds all rows from nothing, so item and cell widget pointers held from an earlier call are
// dead afterwards.
void inspector_panel::show_rows(const std::string& heading, const std::vector<inspector_row>& rows) {
  // Without this, every item filled in below would reach on_item_changed as if it had been edited.
  const QSignalBlocker quiet(this);
  setUpdatesEnabled(false);
  m_heading = heading;
  // Entry r here is row r of the table; row_of, ellipsis_of and on_item_changed count on the two
  // staying in step.
  m_rows = rows;
  setAccessibleDescription(QStringLiteral("The properties of %1").arg(qs(heading)));
  // Clearing takes the old cell widgets away with the items. The cellWidget test near the end of
  // the loop needs that, or it would find a widget of the earlier rows.
  clearContents();
  setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const auto& row = rows[static_cast<std::size_t>(r)];
    auto* name = new QTableWidgetItem(qs(row.name));
    name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    auto* value = new QTableWidgetItem(qs(row.value));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    using k = inspector_row::kind;
    const bool information = row.type == k::information;
    if (row.type == k::boolean) {
      // The core decides whether a Boolean takes the new value (a held sound can be
      // cleared, none can be made up), and says why when it does not.
      flags |= Qt::ItemIsUserCheckable;
      // Anything but "True" shows as unticked, an empty value included.
      value->setCheckState(row.value == "True" ? Qt::Checked : Qt::Unchecked);
    } else if (row.read_only || information) {
      name->setForeground(palette().placeholderText());
      value->setForeground(palette().placeholderText());
      QFont f = value->font();
      f.setItalic(information);
      value->setFont(f);
      name->setFont(f);
      // The same words serve as tooltip and, through inspector_cell, as the description a screen
      // reader speaks.
      const auto why = information ? QStringLiteral("Read from the sound; never stored")
                                   : QStringLiteral("Shows the sound's format; cannot be changed here");
      name->setToolTip(why);
      value->setToolTip(why);
    } else if (row.type == k::text) {
      flags |= Qt::ItemIsEditable;
    }
    value->setFlags(flags);
    setItem(r, name_column, name);
    setItem(r, value_column, value);
    // The list lies over the value item, which keeps the text underneath.
    if (row.type == k::choice && !row.read_only) {
      auto* box = new QComboBox;
      box->setAccessibleName(qs(row.name));
      box->setAccessibleDescription(QStringLiteral("Chooses the value of %1").arg(qs(row.name)));
      for (const auto& c : row.choices)
        box->addItem(qs(c));
      // A value that is not among the choices gives index -1, and the box shows no choice.
      box->setCurrentIndex(box->findText(qs(row.value)));
      // textActivated comes from the user's choice and not from setCurrentIndex, so filling the
      // box reports no edit. The name is captured by copy because the rows may be replaced before
      // the queued call runs.
      connect(box, &QComboBox::textActivated, this,
              [this, n = row.name](const QString& t) {
                after_this_event(this, [this, n, v = t.toStdString()] { emit value_edited(n, v); });
              });
      setCellWidget(r, value_column, box);
    }
    if (row.has_dialog && !row.read_only) {
      auto* holder = new QWidget;
      auto* line = new QHBoxLayout(holder);
      line->setContentsMargins(0, 0, 0, 0);
      line->addStretch(1);
      if (row.name == m_actions_row)
        for (auto* action : m_row_actions) {
          auto* button = new QToolButton(holder);
          // The button takes its text and enabled state from the action and triggers it, so it
          // follows update_actions without further wiring.
          button->setDefaultAction(action);
          button->setObjectName(action->objectName() + QStringLiteral("_button"));
          // The mnemonic mark goes: "&Play" is read out as "Play".
          button->setAccessibleName(QString(action->text()).remove(u'&'));
          button->setAccessibleDescription(action->statusTip());
          button->setFocusPolicy(Qt::NoFocus); // the action's own key reaches it
          line->addWidget(button);
        }
      auto* dots = new QToolButton(holder);
      dots->setText(QStringLiteral("…"));
      // ellipsis_of finds the button by this name, so the prefix must be the same in both places.
      dots->setObjectName(QStringLiteral("ellipsis_") + qs(row.name));
      dots->setAccessibleName(QStringLiteral("%1 dialog").arg(qs(row.name)));
      dots->setAccessibleDescription(QStringLiteral("Opens the dialog of %1").arg(qs(row.name)));
      dots->setToolTip(dots->accessibleDescription());
      dots->setFocusPolicy(Qt::NoFocus); // Ctrl+Return reaches it from the keyboard
      connect(dots, &QToolButton::clicked, this, [this, n = row.name] {
        after_this_event(this, [this, n] { emit dialog_requested(n); });
      });
      line->addWidget(dots);
      // A value list already fills the cell; its editor's dialog steps through it.
      if (!cellWidget(r, value_column))
        setCellWidget(r, value_column, holder);
      else
        delete holder;
    }
  }
  setUpdatesEnabled(true);
}

int inspector_panel::row_of(const std::string& name) const {
  for (std::size_t r = 0; r < m_rows.size(); ++r)
    if (m_rows[r].name == name)
      return static_cast<int>(r);
  return -1;
}

// An empty string means either an empty value or a property not shown; row_of tells them apart.
// The value is the one last given to show_rows, not text still being typed.
std::string inspector_panel::value_of(const std::string& name) const {
  const int r = row_of(name);
  return r < 0 ? std::string() : m_rows[static_cast<std::size_t>(r)].value;
}

QAbstractButton* inspector_panel::ellipsis_of(const std::string& name) const {
  const int r = row_of(name);
  auto* holder = r < 0 ? nullptr : cellWidget(r, value_column);
  // A value list in the cell has no such child, so a choice row gives null even when it has a
  // dialog.
  return holder ? holder->findChild<QAbstractButton*>(QStringLiteral("ellipsis_") + qs(name)) : nullptr;
}

// The buttons are made in show_rows, so a change here shows from its next call on. They appear
// only on a row that has a dialog and is not read-only.
void inspector_panel::set_row_actions(const std::string& name, QList<QAction*> actions) {
  m_actions_row = name;
  m_row_actions = std::move(actions);
}

void inspector_panel::on_item_changed(QTableWidgetItem* item) {
  if (item->column() != value_column || item->row() < 0 || item->row() >= static_cast<int>(m_rows.size()))
    return;
  const auto& row = m_rows[static_cast<std::size_t>(item->row())];
  std::string value = row.type == inspector_row::kind::boolean
                          ? (item->checkState() == Qt::Checked ? "True" : "False")
                          : item->text().toStdString();
  // itemChanged tells of any change to the item, its font or tooltip too; a value equal to the
  // stored one is no edit.
  if (value == row.value)
    return;
  // Name and value travel as copies, since handling the edit may replace m_rows and with it the
  // row referred to here.
  after_this_event(this, [this, n = row.name, v = std::move(value)] { emit value_edited(n, v); });
}

} // namespace formdesigner::window
