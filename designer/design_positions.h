// Design positions as a component keeps them (its DesignInfo) and on the surface's bounds.
#pragma once

#include "designer_core.h"

#include <algorithm>
#include <cstdint>

namespace designer {

inline std::int32_t design_info(design_position p) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p.left) | (static_cast<std::uint32_t>(p.top) << 16));
}

inline std::uint16_t clamp_coordinate(int v) noexcept { return static_cast<std::uint16_t>(std::clamp(v, 0, 65535)); }

} // namespace designer
