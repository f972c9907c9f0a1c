// The object inspector for screen readers. Qt describes a table's cells but not the
// widgets set in them, so that the value lists and the ellipsis buttons could not be
// found; these objects describe the same cells, each holding its widget.
#pragma once

class QTableWidget;

namespace formdesigner::window {

// Describes table with the objects above from now on; once per table.
void describe_inspector_cells(QTableWidget& table);

} // namespace formdesigner::window
