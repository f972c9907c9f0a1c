// Aligning and spacing components.
#include "layout_commands.h"

#include <algorithm>
#include <cstdint>

namespace formdesigner::window {

namespace {

// Clamped before the cast, which would otherwise wrap: 65540 would become 4.
std::uint16_t coordinate(long long v) { return static_cast<std::uint16_t>(std::clamp(v, 0LL, 65535LL)); }

} // namespace

std::vector<placed> arrange(const std::vector<placed>& now, arrangement how) {
  std::vector<placed> out;
  if (now.size() < 2)
    return out;
  const bool across = how == arrangement::align_left || how == arrangement::distribute_across;
  const auto along = [across](const placed& p) { return across ? p.second.left : p.second.top; };
  const auto with = [across](designer::design_position p, std::uint16_t v) {
    (across ? p.left : p.top) = v;
    return p;
  };
  if (how == arrangement::align_left || how == arrangement::align_top) {
    const auto least = along(*std::min_element(now.begin(), now.end(), [&](auto& a, auto& b) { return along(a) < along(b); }));
    for (const auto& p : now)
      if (along(p) != least)
        out.emplace_back(p.first, with(p.second, least));
    return out;
  }
  auto order = now;
  // Stable, so that components at the same coordinate keep the order they were given in.
  std::stable_sort(order.begin(), order.end(), [&](auto& a, auto& b) { return along(a) < along(b); });
  const long long first = along(order.front());
  const long long span = along(order.back()) - first;
  const long long gaps = static_cast<long long>(order.size()) - 1;
  // The first and last stay, so two components give no moves. With lefts 0, 5, 50 and 100 the span
  // is 100 over 3 gaps: the inner two go to 101 / 3 = 33 and 201 / 3 = 67.
  for (long long i = 1; i < gaps; ++i) {
    // Rounded to the nearest pixel, so that equal spans give equal gaps.
    const auto at = coordinate(first + (span * i + gaps / 2) / gaps);
    const auto& p = order[static_cast<std::size_t>(i)];
    if (along(p) != at)
      out.emplace_back(p.first, with(p.second, at));
  }
  return out;
}

designer::design_position snapped(designer::design_position p, int step) {
  if (step <= 1)
    return p;
  const auto snap = [step](long long v) {
    // With step 8, 11 is 3 past 8 and goes down to 8, while 12 is 4 past and goes up to 16. At the
    // far edge 65535 would round up to 65536, and the clamp leaves it at 65535, off the grid.
    const long long down = v / step * step;
    return coordinate(v - down >= (step + 1) / 2 ? down + step : down);
  };
  return {snap(p.left), snap(p.top)};
}

} // namespace formdesigner::window
