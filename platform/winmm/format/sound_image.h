// What the player needs out of a WAV image: its format, the decoder family for it and
// the data chunk.
#pragma once

#include "winmm/format/channel_map.h"
#include "winmm/decoders/sound_decoder.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace winmm {

struct sound_stream {
  // The format chunk and the data chunk, as far as the image holds it: views into the image.
  wave_layout layout;
  const decoder_family* family = nullptr;
  // What the decoder hands to ALSA.
  sound_format output;
  std::optional<channel_layout> channels;
};

// Reads the image in place, through byte_reader only; decodes nothing. Throws only
// std::bad_alloc.
WAVE_EXPORT std::variant<sound_stream, unplayable> parse_sound_image(std::span<const std::byte> image);

// The stream's decoder, ending where the file says the sound ends; null with the reason.
// The format's extra bytes lie in the image: call it while the image is held.
WAVE_EXPORT std::unique_ptr<sound_decoder> make_sound_decoder(const sound_stream& stream, std::string& error);

} // namespace winmm
