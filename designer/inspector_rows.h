// The inspector's rows for a selection: the property editors' view of it, then what
// the components' editors tell about them.
#pragma once

#include "inspector_row.h"

#include <vector>

namespace vcl {
class TComponent;
class IDesigner;
} // namespace vcl

namespace designer {

std::vector<inspector_row> inspector_rows(const std::vector<vcl::TComponent*>& selection, vcl::IDesigner* designer);
// Only the information rows: those every selected component's editor gives.
std::vector<inspector_row> information_rows(const std::vector<vcl::TComponent*>& selection, vcl::IDesigner* designer);

} // namespace designer
