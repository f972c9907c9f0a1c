/*
 * Turns PCM bytes into 16-bit samples and scores a decode against its reference, allowing for a
 * shift in time between the two.
 */
#include "codec_fixtures.h"

#include <algorithm>
#include <cmath>

namespace test_support {

std::vector<std::int16_t> to_samples(std::span<const std::byte> pcm) {
  std::vector<std::int16_t> s(pcm.size() / 2);
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<std::int16_t>(std::to_integer<unsigned>(pcm[2 * i]) |
                                     std::to_integer<unsigned>(pcm[2 * i + 1]) << 8);
  return s;
}

double best_snr_db(const std::vector<std::int16_t>& reference, const std::vector<std::int16_t>& got, int channels,
                   int max_lag) {
  double best = -1e9;
  const auto ref_size = static_cast<std::ptrdiff_t>(reference.size());
  const auto got_size = static_cast<std::ptrdiff_t>(got.size());
  // Steps by whole frames so that left is never compared with right. A positive lag means got
  // starts late: sample i of the reference is compared with got[i + lag].
  for (std::ptrdiff_t lag = -max_lag; lag <= max_lag; lag += channels) {
    const auto first = std::max<std::ptrdiff_t>(0, -lag);
    const auto last = std::min(ref_size, got_size - lag);
    // Most of the reference has to be there: a short decode is a fault, not a lag.
    if (last - first < ref_size * 9 / 10)
      continue;
    double signal = 0, noise = 0;
    for (auto i = first; i < last; ++i) {
      const double r = reference[static_cast<std::size_t>(i)];
      const double e = r - got[static_cast<std::size_t>(i + lag)];
      signal += r * r;
      noise += e * e;
    }
    // A silent reference has no ratio and is passed over. If no lag qualifies, the result stays at
    // -1e9, which fails any sensible threshold.
    if (signal > 0)
      best = std::max(best, noise == 0 ? 200.0 : 10 * std::log10(signal / noise));
  }
  return best;
}

} // namespace test_support
