// Finds the format and the sample bytes of a WAV image for the player.
#include "sound_image.h"

#include "wave_format.h"

#include <optional>

namespace winmm {
namespace {

constexpr std::uint16_t max_channels = 8;

std::optional<sample_encoding> encoding_of(std::uint32_t tag, std::uint16_t bits) {
  if (tag == wave_tag::pcm) {
    switch (bits) {
    case 8:
      return sample_encoding::U8;
    case 16:
      return sample_encoding::S16;
    case 24:
      return sample_encoding::S24Packed;
    case 32:
      return sample_encoding::S32;
    default:
      return std::nullopt;
    }
  }
  if (tag == wave_tag::ieee_float && bits == 32)
    return sample_encoding::Float32;
  if (tag == wave_tag::ieee_float && bits == 64)
    return sample_encoding::Float64;
  return std::nullopt;
}

std::variant<sound_format, unplayable> check_format(const wave_format_chunk& f) {
  if (f.extensible && f.tag == wave_tag::extensible)
    return unplayable{"the extensible format names an unknown sub-format"};
  auto encoding = encoding_of(f.tag, f.bits);
  if (!encoding)
    return unplayable{"format tag " + std::to_string(f.tag) + " with " + std::to_string(f.bits) +
                      " bits per sample is not an encoding the player knows"};
  if (f.channels < 1 || f.channels > max_channels)
    return unplayable{std::to_string(f.channels) + " channels (1 to 8 can be played)"};
  if (f.rate == 0)
    return unplayable{"a sample rate of 0"};
  const std::size_t frame_bytes = std::size_t{f.channels} * (f.bits / 8u);
  if (f.block_align != frame_bytes)
    return unplayable{"a block alignment of " + std::to_string(f.block_align) + " where " +
                      std::to_string(frame_bytes) + " is needed"};
  return sound_format{*encoding, f.channels, f.rate, frame_bytes};
}

} // namespace

std::variant<sound_stream, unplayable> parse_sound_image(std::span<const std::byte> image) {
  auto scanned = scan_wave_image(image);
  if (auto* bad = std::get_if<scan_failure>(&scanned))
    return unplayable{std::move(bad->reason)};
  const auto& layout = std::get<wave_layout>(scanned);
  auto format = check_format(layout.format);
  if (auto* bad = std::get_if<unplayable>(&format))
    return std::move(*bad);
  const auto& f = std::get<sound_format>(format);
  const auto whole = layout.data.size() - layout.data.size() % f.frame_bytes;
  return sound_stream{f, layout.data.first(whole)};
}

} // namespace winmm
