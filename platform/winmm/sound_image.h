// What the player needs out of a WAV image: the sample encoding and the sample bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>

namespace winmm {

enum class sample_encoding { U8, S16, S24Packed, S32, Float32, Float64 };

struct sound_format {
  sample_encoding encoding = sample_encoding::U8;
  std::uint16_t channels = 0;
  std::uint32_t rate = 0;
  std::size_t frame_bytes = 0;
  friend bool operator==(const sound_format&, const sound_format&) = default;
};

struct sound_stream {
  sound_format format;
  // Whole frames only, inside the image: a data chunk that claims more plays what is there.
  std::span<const std::byte> samples;
};

// Why an image cannot be played, in words for the user.
struct unplayable {
  std::string reason;
};

// Reads the image in place, through byte_reader only. Throws only std::bad_alloc.
std::variant<sound_stream, unplayable> parse_sound_image(std::span<const std::byte> image);

} // namespace winmm
