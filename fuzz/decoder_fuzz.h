// The driver shared by the decoder fuzz targets. An input is a few header fields and
// arbitrary block data; the driver wraps them in a well-formed WAV image of one format
// tag, decodes all of it through the player's decoder interface in periods of a size
// the input picks, and checks that decoding stays inside its buffers, always ends, and
// starts over the same after a reset.
#pragma once

#include <winmm/format/channel_map.h>
#include <winmm/format/sound_image.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <variant>
#include <vector>

namespace decoder_fuzz {

struct input {
  bool extensible = false;
  bool alternate = false; // the family's second tag: float for PCM, A-law for µ-law
  std::uint16_t channels = 1;
  std::uint16_t block_align = 0;
  std::uint8_t bits = 0;
  std::uint16_t period_frames = 1;
  std::uint32_t channel_mask = 0;
  std::vector<std::byte> extra;
  std::vector<std::byte> data;
};

inline void put(std::vector<std::byte>& b, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i, v >>= 8)
    b.push_back(static_cast<std::byte>(v & 0xFF));
}

// The bytes a fuzz input is made of; the seed writer uses it.
inline std::vector<std::byte> encode(const input& in) {
  std::vector<std::byte> b;
  put(b, (in.extensible ? 1u : 0u) | (in.alternate ? 2u : 0u) | (std::uint32_t(in.channels - 1) & 7u) << 2, 1);
  put(b, in.block_align, 2);
  put(b, in.bits, 1);
  put(b, in.period_frames - 1u, 2);
  put(b, in.channel_mask, 4);
  put(b, static_cast<std::uint32_t>(in.extra.size()), 1);
  b.insert(b.end(), in.extra.begin(), in.extra.end());
  b.insert(b.end(), in.data.begin(), in.data.end());
  return b;
}

inline bool decode_input(std::span<const std::uint8_t> raw, input& in) {
  constexpr std::size_t fixed = 11;
  if (raw.size() < fixed)
    return false;
  const auto u16 = [&](std::size_t at) { return static_cast<std::uint16_t>(raw[at] | raw[at + 1] << 8); };
  in.extensible = raw[0] & 1;
  in.alternate = raw[0] & 2;
  in.channels = static_cast<std::uint16_t>(1 + ((raw[0] >> 2) & 7));
  in.block_align = u16(1);
  in.bits = raw[3];
  in.period_frames = static_cast<std::uint16_t>(1 + u16(4) % 4096);
  in.channel_mask = u16(6) | std::uint32_t{u16(8)} << 16;
  const std::size_t extra = raw[10];
  if (raw.size() - fixed < extra)
    return false;
  const auto* p = reinterpret_cast<const std::byte*>(raw.data());
  in.extra.assign(p + fixed, p + fixed + extra);
  in.data.assign(p + fixed + extra, p + raw.size());
  return true;
}

inline std::vector<std::byte> image_of(const input& in, std::uint16_t tag) {
  std::vector<std::byte> fmt;
  put(fmt, in.extensible ? 0xFFFEu : tag, 2);
  put(fmt, in.channels, 2);
  put(fmt, 8000, 4);
  put(fmt, 8000u * in.block_align, 4);
  put(fmt, in.block_align, 2);
  put(fmt, in.bits, 2);
  put(fmt, static_cast<std::uint32_t>(in.extra.size() + (in.extensible ? 22 : 0)), 2);
  if (in.extensible) {
    put(fmt, in.bits, 2);
    put(fmt, in.channel_mask, 4);
    put(fmt, tag, 4);
    for (auto c : winmm::subformat_guid_tail)
      fmt.push_back(static_cast<std::byte>(c));
  }
  fmt.insert(fmt.end(), in.extra.begin(), in.extra.end());
  std::vector<std::byte> b;
  for (char c : std::string_view("RIFF\0\0\0\0WAVEfmt ", 16))
    b.push_back(static_cast<std::byte>(c));
  put(b, static_cast<std::uint32_t>(fmt.size()), 4);
  b.insert(b.end(), fmt.begin(), fmt.end());
  if (fmt.size() % 2)
    b.push_back(std::byte{0});
  for (char c : std::string_view("data"))
    b.push_back(static_cast<std::byte>(c));
  put(b, static_cast<std::uint32_t>(in.data.size()), 4);
  b.insert(b.end(), in.data.begin(), in.data.end());
  const auto riff_size = static_cast<std::uint32_t>(b.size() - 8);
  std::memcpy(&b[4], &riff_size, 4);
  return b;
}

// Every frame the decoder writes, one period at a time; traps on a broken promise.
inline std::vector<std::byte> decode_all(winmm::sound_decoder& decoder, const winmm::sound_stream& s,
                                         std::size_t period_frames) {
  const std::size_t frame_bytes = s.output.frame_bytes;
  // Exactly one period, so that ASan sees any write past it.
  std::vector<std::byte> period(period_frames * frame_bytes);
  std::vector<std::byte> all;
  const auto order = winmm::device_permutation(s.channels, std::nullopt);
  // Far more than any encoding makes of a byte (ADPCM 4, GSM under 5, the smallest MPEG
  // frames resampled to this rate a few dozen), plus a block's first samples: only a
  // decoder that never ends gets there.
  const std::size_t most_frames = s.layout.data.size() * 64 + 65536;
  // A call that gives nothing has read its share of the data: more of them in a row than
  // the data has shares is a decoder that never ends.
  const std::size_t most_empty_in_a_row = s.layout.data.size() / winmm::max_input_per_decode + 64;
  for (std::size_t empty_in_a_row = 0;;) {
    const auto r = decoder.decode(s.layout.data, period);
    empty_in_a_row = r.frames == 0 && !r.end ? empty_in_a_row + 1 : 0;
    if (r.frames > period_frames || empty_in_a_row > most_empty_in_a_row)
      __builtin_trap();
    const std::span<std::byte> got(period.data(), r.frames * frame_bytes);
    if (order)
      winmm::reorder_frames(got, frame_bytes / s.output.channels, *order);
    all.insert(all.end(), got.begin(), got.end());
    if (all.size() / frame_bytes > most_frames)
      __builtin_trap();
    if (r.end)
      return all;
  }
}

inline int run(const std::uint8_t* raw, std::size_t size, std::uint16_t tag, std::uint16_t alternate_tag) {
  input in;
  if (!decode_input({raw, size}, in))
    return 0;
  // The exact size, so that ASan sees any read past the image.
  const auto image = image_of(in, in.alternate ? alternate_tag : tag);
  auto parsed = winmm::parse_sound_image(image);
  const auto* s = std::get_if<winmm::sound_stream>(&parsed);
  if (!s)
    return 0;
  std::string error;
  auto decoder = winmm::make_sound_decoder(*s, error);
  if (!decoder)
    return 0;
  const auto first = decode_all(*decoder, *s, in.period_frames);
  decoder->reset();
  if (decode_all(*decoder, *s, in.period_frames) != first)
    __builtin_trap();
  return 0;
}

} // namespace decoder_fuzz
