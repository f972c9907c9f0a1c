// Finds the format and the sample bytes of a WAV image for the player.
#include "sound_image.h"

#include <vcl/ByteReader.h>

#include "MMSystem.h"

#include <algorithm>
#include <array>
#include <optional>

namespace winmm {
namespace {

constexpr FOURCC fourcc_wave = mmioFOURCC('W', 'A', 'V', 'E');
constexpr FOURCC fourcc_fmt = mmioFOURCC('f', 'm', 't', ' ');
constexpr FOURCC fourcc_data = mmioFOURCC('d', 'a', 't', 'a');

constexpr std::uint16_t tag_pcm = 0x0001;
constexpr std::uint16_t tag_float = 0x0003;
constexpr std::uint16_t tag_extensible = 0xFFFE;
constexpr std::uint16_t max_channels = 8;
constexpr std::size_t format_fields_size = 16;
// What cbSize announces: valid bits, speaker positions and the sub-format GUID.
constexpr std::size_t extensible_cb_size = 22;
// KSDATAFORMAT_SUBTYPE_*: the format tag in the first 32 bits, then this fixed tail
// (0000-0010-8000-00AA00389B71, as stored little-endian).
constexpr std::array<std::uint8_t, 12> subformat_tail = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                                         0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

std::optional<sample_encoding> encoding_of(std::uint32_t tag, std::uint16_t bits) {
  if (tag == tag_pcm) {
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
  if (tag == tag_float && bits == 32)
    return sample_encoding::Float32;
  if (tag == tag_float && bits == 64)
    return sample_encoding::Float64;
  return std::nullopt;
}

// The format chunk's body, bounded by its declared size.
std::variant<sound_format, unplayable> read_format(vcl::byte_reader fmt) {
  if (fmt.remaining() < format_fields_size)
    return unplayable{"the format chunk is shorter than 16 bytes"};
  std::uint32_t tag = fmt.u16();
  const auto channels = fmt.u16();
  const auto rate = fmt.u32();
  fmt.skip(4); // the byte rate follows from the rest
  const auto block_align = fmt.u16();
  const auto bits = fmt.u16();
  if (tag == tag_extensible) {
    if (fmt.remaining() < 2 + extensible_cb_size || fmt.u16() < extensible_cb_size)
      return unplayable{"the extensible format chunk is too short"};
    fmt.skip(2 + 4); // valid bits and speaker positions: the container decides the bytes
    tag = fmt.u32();
    auto tail = fmt.bytes(subformat_tail.size());
    if (!std::equal(tail.begin(), tail.end(), subformat_tail.begin(),
                    [](std::byte b, std::uint8_t c) { return static_cast<std::uint8_t>(b) == c; }))
      return unplayable{"the extensible format names an unknown sub-format"};
  }
  auto encoding = encoding_of(tag, bits);
  if (!encoding)
    return unplayable{"format tag " + std::to_string(tag) + " with " + std::to_string(bits) +
                      " bits per sample is not an encoding the player knows"};
  if (channels < 1 || channels > max_channels)
    return unplayable{std::to_string(channels) + " channels (1 to 8 can be played)"};
  if (rate == 0)
    return unplayable{"a sample rate of 0"};
  const std::size_t frame_bytes = std::size_t{channels} * (bits / 8u);
  if (block_align != frame_bytes)
    return unplayable{"a block alignment of " + std::to_string(block_align) + " where " + std::to_string(frame_bytes) +
                      " is needed"};
  return sound_format{*encoding, channels, rate, frame_bytes};
}

} // namespace

std::variant<sound_stream, unplayable> parse_sound_image(std::span<const std::byte> image) {
  vcl::byte_reader file(image);
  if (file.remaining() < 12 || file.u32() != FOURCC_RIFF)
    return unplayable{"not a RIFF file"};
  const auto riff_size = file.u32();
  // A RIFF size past the end of the image is believed only as far as the image goes.
  vcl::byte_reader riff = file.sub_reader(std::min<std::size_t>(riff_size, file.remaining()));
  if (riff.remaining() < 4 || riff.u32() != fourcc_wave)
    return unplayable{"not a WAVE file"};

  std::optional<sound_format> format;
  std::optional<std::span<const std::byte>> data;
  while (riff.remaining() >= 8 && !(format && data)) {
    const auto id = riff.u32();
    const auto size = riff.u32();
    if (id == fourcc_data && !data) {
      data = riff.bytes(std::min<std::size_t>(size, riff.remaining()));
    } else if (size > riff.remaining()) {
      break; // a chunk that runs past the end: nothing can follow it
    } else if (id == fourcc_fmt && !format) {
      auto f = read_format(riff.sub_reader(size));
      if (auto* bad = std::get_if<unplayable>(&f))
        return std::move(*bad);
      format = std::get<sound_format>(f);
    } else {
      riff.skip(size);
    }
    if (size % 2 && riff.remaining() > 0)
      riff.skip(1);
  }
  if (!format)
    return unplayable{"no format chunk"};
  if (!data)
    return unplayable{"no data chunk"};
  const auto whole = data->size() - data->size() % format->frame_bytes;
  return sound_stream{*format, data->first(whole)};
}

} // namespace winmm
