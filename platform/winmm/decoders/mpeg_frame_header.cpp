// The frame header layout of ISO 11172-3 and 13818-3: 11 sync bits, version, layer,
// protection, bit rate, sample rate, padding, private, mode and the rest.
#include "winmm/decoders/mpeg_frame_header.h"

#include <array>

namespace winmm {
namespace {

constexpr unsigned mpeg1 = 3;
constexpr unsigned mono_mode = 3;

// Kbit/s by bit rate index 1..14: MPEG-1 layers I, II, III, then MPEG-2 and 2.5 layer I,
// and layers II and III.
constexpr std::array<std::array<std::uint16_t, 14>, 5> kbit_rates = {{
    {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
}};
constexpr std::array<std::uint32_t, 3> mpeg1_rates = {44100, 48000, 32000};

} // namespace

std::optional<mpeg_frame_header> read_mpeg_frame_header(std::span<const std::byte> data, std::size_t at) noexcept {
  if (at > data.size() || data.size() - at < 4)
    return std::nullopt;
  const auto b = [&](std::size_t i) { return std::to_integer<unsigned>(data[at + i]); };
  if (b(0) != 0xFF || (b(1) & 0xE0) != 0xE0)
    return std::nullopt;
  mpeg_frame_header h;
  h.version = (b(1) >> 3) & 3;
  const unsigned layer_bits = (b(1) >> 1) & 3;
  const unsigned bit_rate_index = b(2) >> 4;
  const unsigned rate_index = (b(2) >> 2) & 3;
  const unsigned padding = (b(2) >> 1) & 1;
  const unsigned mode = b(3) >> 6;
  if (h.version == 1 || layer_bits == 0 || bit_rate_index == 0 || bit_rate_index == 15 || rate_index == 3 ||
      (b(3) & 3) == 2)
    return std::nullopt;
  h.layer = 4 - layer_bits;
  h.rate = mpeg1_rates[rate_index] >> (h.version == mpeg1 ? 0 : h.version == 2 ? 1 : 2);
  h.channels = mode == mono_mode ? 1 : 2;
  const std::size_t table = h.version == mpeg1 ? h.layer - 1 : h.layer == 1 ? 3 : 4;
  const std::uint32_t kbits = kbit_rates[table][bit_rate_index - 1];
  // Layer II of MPEG-1 has no mono above 192 kbit/s and no stereo at 32, 48, 56 or 80.
  if (h.version == mpeg1 && h.layer == 2 &&
      (mode == mono_mode ? kbits > 192 : kbits == 32 || kbits == 48 || kbits == 56 || kbits == 80))
    return std::nullopt;
  const std::size_t bits = std::size_t{kbits} * 1000;
  if (h.layer == 1)
    h.length = (12 * bits / h.rate + padding) * 4;
  else
    h.length = (h.layer == 3 && h.version != mpeg1 ? 72 : 144) * bits / h.rate + padding;
  return h;
}

bool same_mpeg_stream(const mpeg_frame_header& a, const mpeg_frame_header& b) noexcept {
  return a.version == b.version && a.layer == b.layer && a.rate == b.rate && a.channels == b.channels;
}

} // namespace winmm
