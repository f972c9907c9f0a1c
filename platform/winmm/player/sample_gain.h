// The volume stage: scales decoded frames in place, in every sample encoding the player
// hands ALSA, gliding to a new gain over a few milliseconds so that a change never clicks.
#pragma once

#include "winmm/decoders/sound_decoder.h"

#include <cstddef>
#include <span>

namespace winmm {

class sample_gain {
public:
  explicit sample_gain(double start) noexcept : m_current(start), m_target(start) {}

  // Scales whole frames of this format, moving from the gain reached so far to target
  // in a straight line over ramp_frames frames (at once when 0). Results beyond the
  // encoding's range are clipped, never wrapped. At a steady gain of 1 the bytes are
  // left as they are.
  void apply(std::span<std::byte> frames, const sound_format& format, double target, std::size_t ramp_frames) noexcept;
  double current() const noexcept { return m_current; }

private:
  double m_current;
  double m_target;
  double m_step = 0;
};

} // namespace winmm
