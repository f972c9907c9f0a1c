// Finds the format, the decoder family and the data of a WAV image for the player.
#include "sound_image.h"

#include "wave_format.h"

namespace winmm {

std::variant<sound_stream, unplayable> parse_sound_image(std::span<const std::byte> image) {
  auto scanned = scan_wave_image(image);
  if (auto* bad = std::get_if<scan_failure>(&scanned))
    return unplayable{std::move(bad->reason)};
  const auto& layout = std::get<wave_layout>(scanned);
  const auto& f = layout.format;
  if (f.extensible && f.tag == wave_tag::extensible)
    return unplayable{"the extensible format names an unknown sub-format"};
  const auto* family = find_decoder_family(f);
  if (!family)
    return unplayable{encoding_name(f.tag) + " is not an encoding the player knows"};
  if (f.channels < 1 || f.channels > max_channels)
    return unplayable{std::to_string(f.channels) + " channels (1 to 8 can be played)"};
  if (f.rate == 0)
    return unplayable{"a sample rate of 0"};
  auto output = family->check(f);
  if (auto* bad = std::get_if<unplayable>(&output))
    return std::move(*bad);
  // A cut file whose data holds not even one block or frame has nothing to play.
  if (!layout.data.empty() && layout.data.size() < f.block_align)
    return unplayable{"the data chunk holds " + std::to_string(layout.data.size()) +
                      " bytes, less than one block of " + std::to_string(f.block_align)};
  return sound_stream{f, family, std::get<sound_format>(output), wav_channel_layout(f.channels, f.channel_mask),
                      layout.data};
}

} // namespace winmm
