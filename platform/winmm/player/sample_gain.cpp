/*
 * Multiplies interleaved samples in place by a gain that is stepped once per frame, so all
 * channels of a frame get the same factor. apply() walks the frames and hands each sample to
 * scale_sample, which does the arithmetic in double and clips to the encoding's range. Gain,
 * target and step persist between calls, so a ramp longer than one buffer carries on in the next.
 */
#include "winmm/player/sample_gain.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace winmm {
namespace {

static_assert(std::endian::native == std::endian::little, "samples are handed to ALSA little-endian");

// Copied through memcpy because a sample's bytes need not be aligned for T.
template <class T>
T load(const std::byte* p) noexcept {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class T>
void store(std::byte* p, T v) noexcept {
  std::memcpy(p, &v, sizeof v);
}

// An integer sample scaled, rounded and clipped to [lo, hi].
double clipped(double v, double lo, double hi) noexcept { return std::clamp(std::nearbyint(v), lo, hi); }

void scale_sample(std::byte* p, sample_encoding e, double g) noexcept {
  switch (e) {
  case sample_encoding::U8: {
    // Silence is 128 here, so the offset comes off before scaling: byte 228 at gain 2 gives 200,
    // clipped to 127, stored as 255.
    const double v = (static_cast<double>(static_cast<std::uint8_t>(*p)) - 128.0) * g;
    *p = static_cast<std::byte>(static_cast<int>(clipped(v, -128, 127)) + 128);
    return;
  }
  case sample_encoding::S16:
    store(p, static_cast<std::int16_t>(clipped(load<std::int16_t>(p) * g, INT16_MIN, INT16_MAX)));
    return;
  case sample_encoding::S24Packed: {
    const auto u = static_cast<std::uint32_t>(std::to_integer<std::uint8_t>(p[0])) |
                   static_cast<std::uint32_t>(std::to_integer<std::uint8_t>(p[1])) << 8 |
                   static_cast<std::uint32_t>(std::to_integer<std::uint8_t>(p[2])) << 16;
    // Moves bit 23 into the sign bit and back, so FF FF FF reads as -1.
    const auto s = static_cast<std::int32_t>(u << 8) >> 8;
    const auto r = static_cast<std::uint32_t>(static_cast<std::int32_t>(clipped(s * g, -8388608, 8388607)));
    p[0] = static_cast<std::byte>(r & 0xFF);
    p[1] = static_cast<std::byte>(r >> 8 & 0xFF);
    p[2] = static_cast<std::byte>(r >> 16 & 0xFF);
    return;
  }
  case sample_encoding::S32:
    store(p, static_cast<std::int32_t>(clipped(load<std::int32_t>(p) * g, INT32_MIN, INT32_MAX)));
    return;
  case sample_encoding::Float32:
    store(p, std::clamp(static_cast<float>(load<float>(p) * g), -1.0f, 1.0f));
    return;
  case sample_encoding::Float64:
    store(p, std::clamp(load<double>(p) * g, -1.0, 1.0));
    return;
  }
}

} // namespace

void sample_gain::apply(std::span<std::byte> frames, const sound_format& format, double target,
                        std::size_t ramp_frames) noexcept {
  if (target != m_target) {
    m_target = target;
    // From 1 to 0 over 4 frames the step is -0.25, and the frames get 0.75, 0.5, 0.25 and 0.
    m_step = ramp_frames ? (target - m_current) / static_cast<double>(ramp_frames) : target - m_current;
  }
  const std::size_t size = sample_bytes(format.encoding);
  const std::size_t count = format.frame_bytes ? frames.size() / format.frame_bytes : 0;
  for (std::size_t f = 0; f < count; ++f) {
    if (m_current != m_target) {
      const double next = m_current + m_step;
      // Landing exactly on the target ends the ramp despite rounding in the step, and lets the
      // test for 1.0 below succeed.
      const bool reached = m_step == 0 || (m_step > 0 ? next >= m_target : next <= m_target);
      m_current = reached ? m_target : next;
    }
    if (m_current == 1.0 && m_target == 1.0)
      return; // as recorded from here on
    std::byte* frame = frames.data() + f * format.frame_bytes;
    for (std::size_t c = 0; c < format.channels; ++c)
      scale_sample(frame + c * size, format.encoding, m_current);
  }
}

} // namespace winmm
