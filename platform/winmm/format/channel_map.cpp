// WAV orders channels by its mask bits (FL FR FC LFE BL BR ... SL SR); ALSA's standard
// order puts the rear pair before the centre (FL FR RL RR FC LFE SL SR, then the rear
// centre), and a layout with fewer speakers keeps that order among the ones it has.
#include "winmm/format/channel_map.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace winmm {
namespace {

using enum speaker;

constexpr std::array<speaker, 9> alsa_standard = {FL, FR, BL, BR, FC, LFE, SL, SR, BC};
constexpr std::array<speaker, 5> default_5 = {FL, FR, FC, BL, BR};
constexpr std::array<speaker, 6> default_6 = {FL, FR, FC, LFE, BL, BR};
constexpr std::array<speaker, 8> default_8 = {FL, FR, FC, LFE, BL, BR, SL, SR};

template <std::size_t N> channel_layout layout_of(const std::array<speaker, N>& s) {
  channel_layout l;
  std::copy(s.begin(), s.end(), l.at.begin());
  l.count = N;
  return l;
}

bool holds(const channel_layout& l, speaker s) {
  return std::find(l.at.begin(), l.at.begin() + static_cast<std::ptrdiff_t>(l.count), s) !=
         l.at.begin() + static_cast<std::ptrdiff_t>(l.count);
}

// A side pair with no rear pair (5.1 as mask 0x60F) sits where ALSA's rear pair does.
channel_layout sides_as_rear(channel_layout l) {
  if (holds(l, SL) && holds(l, SR) && !holds(l, BL) && !holds(l, BR))
    for (std::size_t i = 0; i < l.count; ++i)
      l.at[i] = l.at[i] == SL ? BL : l.at[i] == SR ? BR : l.at[i];
  return l;
}

// Where each target speaker is in the source; nothing unless each appears exactly once.
std::optional<channel_permutation> match(const channel_layout& source, const channel_layout& target) {
  if (source.count != target.count)
    return std::nullopt;
  channel_permutation p;
  p.count = target.count;
  std::array<bool, max_channels> used{};
  for (std::size_t j = 0; j < target.count; ++j) {
    bool found = false;
    for (std::size_t i = 0; i < source.count && !found; ++i)
      if (!used[i] && source.at[i] == target.at[j] && target.at[j] != Other) {
        used[i] = found = true;
        p.from[j] = static_cast<std::uint8_t>(i);
      }
    if (!found)
      return std::nullopt;
  }
  return p;
}

// The layout's speakers in ALSA's standard order; nothing when it has one that order
// does not place.
std::optional<channel_layout> in_standard_order(const channel_layout& l) {
  channel_layout sorted;
  for (auto s : alsa_standard)
    if (holds(l, s))
      sorted.at[sorted.count++] = s;
  if (sorted.count != l.count)
    return std::nullopt;
  return sorted;
}

bool is_identity(const channel_permutation& p) {
  for (std::size_t i = 0; i < p.count; ++i)
    if (p.from[i] != i)
      return false;
  return true;
}

} // namespace

std::optional<channel_layout> wav_channel_layout(std::uint16_t channels, std::uint32_t mask) {
  if (channels == 0 || channels > max_channels)
    return std::nullopt;
  if (mask != 0 && static_cast<std::size_t>(std::popcount(mask)) == channels) {
    channel_layout l;
    for (std::uint32_t bit = 0; bit < 32; ++bit)
      if (mask & (1u << bit))
        l.at[l.count++] = bit < static_cast<std::uint32_t>(Other) ? static_cast<speaker>(bit) : Other;
    return l;
  }
  if (channels == 5)
    return layout_of(default_5);
  if (channels == 6)
    return layout_of(default_6);
  if (channels == 8)
    return layout_of(default_8);
  return std::nullopt;
}

std::optional<channel_permutation> device_permutation(const std::optional<channel_layout>& wav,
                                                      const std::optional<channel_layout>& device) {
  if (!wav)
    return std::nullopt;
  std::optional<channel_permutation> p;
  if (device)
    p = match(*wav, *device);
  if (device && !p)
    p = match(sides_as_rear(*wav), sides_as_rear(*device));
  if (!p) {
    const auto wav_rear = sides_as_rear(*wav);
    if (const auto standard = in_standard_order(wav_rear))
      p = match(wav_rear, *standard);
  }
  if (p && is_identity(*p))
    return std::nullopt;
  return p;
}

void reorder_frames(std::span<std::byte> frames, std::size_t sample_bytes, const channel_permutation& order) noexcept {
  const std::size_t frame_bytes = sample_bytes * order.count;
  std::array<std::byte, max_channels * 8> in;
  for (std::size_t at = 0; at + frame_bytes <= frames.size(); at += frame_bytes) {
    std::byte* frame = frames.data() + at;
    std::memcpy(in.data(), frame, frame_bytes);
    for (std::size_t j = 0; j < order.count; ++j)
      std::memcpy(frame + j * sample_bytes, in.data() + order.from[j] * sample_bytes, sample_bytes);
  }
}

} // namespace winmm
