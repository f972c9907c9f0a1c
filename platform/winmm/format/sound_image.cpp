// Finds the format, the decoder family and the data of a WAV image for the player.
#include "winmm/format/sound_image.h"

#include "winmm/format/wave_format.h"

#include <cstdint>
#include <string>

namespace winmm {

namespace {

// No device plays faster; a forged rate above it would only size the player's buffers.
constexpr std::uint32_t max_rate = 768000;

// Fills the stream; why it cannot be played, or nothing.
std::string fill_stream(std::span<const std::byte> image, sound_stream& stream) {
  if (const char* bad = scan_wave_image_into(image, stream.layout))
    return bad;
  const auto& f = stream.layout.format;
  if (f.extensible && f.tag == wave_tag::extensible)
    return "the extensible format names an unknown sub-format";
  stream.family = find_decoder_family(f);
  if (!stream.family)
    return encoding_name(f.tag) + " is not an encoding the player knows";
  if (f.channels < 1 || f.channels > max_channels)
    return std::to_string(f.channels) + " channels (1 to 8 can be played)";
  if (f.rate == 0)
    return "a sample rate of 0";
  if (f.rate > max_rate)
    return "a sample rate of " + std::to_string(f.rate) + " Hz, above " + std::to_string(max_rate);
  auto output = stream.family->check(f);
  if (auto* bad = std::get_if<unplayable>(&output))
    return std::move(bad->reason);
  stream.output = std::get<sound_format>(output);
  // A cut file whose data holds not even one sample has nothing to play.
  const auto data = stream.layout.data;
  if (stream.family->block_align_is_bytes && !data.empty() && held_frames(stream.layout) == std::uint64_t{0})
    return "the data chunk holds " + std::to_string(data.size()) + " bytes, less than one block of " +
           std::to_string(f.block_align);
  stream.channels = wav_channel_layout(f.channels, f.channel_mask);
  return {};
}

} // namespace

std::variant<sound_stream, unplayable> parse_sound_image(std::span<const std::byte> image) {
  // Filled in place and returned as it is: Play waits for this, and copying the record
  // would cost more than filling it.
  std::variant<sound_stream, unplayable> result;
  if (auto reason = fill_stream(image, std::get<sound_stream>(result)); !reason.empty())
    result = unplayable{std::move(reason)};
  return result;
}

std::unique_ptr<sound_decoder> make_sound_decoder(const sound_stream& stream, std::string& error) {
  auto decoder = stream.family->make(stream.layout.format, error);
  if (!decoder)
    return decoder;
  if (const auto frames = fact_length(stream.layout))
    decoder->end_after(*frames, stream.output.frame_bytes);
  decoder->warn(layout_warning(stream.layout));
  return decoder;
}

} // namespace winmm
