// Aligning and spacing several components: where each goes, worked out here so that the
// core moves them all at once, as one undo step.
#pragma once

#include <designer_core.h>

#include <utility>
#include <vector>

namespace formdesigner::window {

enum class arrangement { align_left, align_top, distribute_across, distribute_down };

using placed = std::pair<TComponent*, designer::design_position>;

// The new positions of components now at these positions: aligned to the leftmost or
// topmost of them, or spread evenly between the outermost two (in their order across or
// down; the outermost stay). Only those that move are listed.
std::vector<placed> arrange(const std::vector<placed>& now, arrangement how);

// The position on the grid nearest to p, kept on the surface.
designer::design_position snapped(designer::design_position p, int step);

} // namespace formdesigner::window
