// What the player needs out of a WAV image: the sample encoding and the sample bytes.
#pragma once

#include "sound_decoder.h"

#include <cstddef>
#include <span>
#include <variant>

namespace winmm {

struct sound_stream {
  sound_format format;
  // Whole frames only, inside the image: a data chunk that claims more plays what is there.
  std::span<const std::byte> samples;
};

// Reads the image in place, through byte_reader only. Throws only std::bad_alloc.
std::variant<sound_stream, unplayable> parse_sound_image(std::span<const std::byte> image);

} // namespace winmm
