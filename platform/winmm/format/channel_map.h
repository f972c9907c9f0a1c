// Speaker positions, and the reordering that takes frames from WAV's channel order to
// the device's.
#pragma once

#include "winmm/decoders/sound_decoder.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace winmm {

// In the order of the bits of a WAV channel mask.
enum class speaker : std::uint8_t { FL, FR, FC, LFE, BL, BR, FLC, FRC, BC, SL, SR, Other };

struct channel_layout {
  std::array<speaker, max_channels> at{};
  std::size_t count = 0;
  friend bool operator==(const channel_layout&, const channel_layout&) = default;
};

// For each output channel, the input channel it is taken from.
struct channel_permutation {
  std::array<std::uint8_t, max_channels> from{};
  std::size_t count = 0;
};

// The speakers of a WAV file's channels: the mask's, when it names exactly `channels`
// speakers, or else the usual layout for the count. Nothing for a count with no usual
// layout and no usable mask.
std::optional<channel_layout> wav_channel_layout(std::uint16_t channels, std::uint32_t mask);

// How to reorder frames of the WAV layout for a device: to the device's own map when it
// reported one that holds every speaker, else to ALSA's standard order. Nothing when the
// frames go as they are: already in order, or a layout neither order covers.
std::optional<channel_permutation> device_permutation(const std::optional<channel_layout>& wav,
                                                      const std::optional<channel_layout>& device);

// Reorders whole interleaved frames in place.
void reorder_frames(std::span<std::byte> frames, std::size_t sample_bytes, const channel_permutation& order) noexcept;

} // namespace winmm
