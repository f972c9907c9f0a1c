// Drives one decoder family over arbitrary data behind a well-formed format chunk whose
// fields come from the input too, period by period, with a reset on the way. Traps on
// a period overrun or a decoder that stops making progress; the sanitizers catch reads
// outside the data, which sits in a block of its own exact size.
#pragma once

#include <wav_builder.h>

#include <winmm/sound_decoder.h>
#include <winmm/wave_format.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>
#include <vector>

namespace fuzzing {

// Input: options, channels, rate choice, block align (2), period (2), samples per
// block (2), then the data.
inline constexpr std::size_t decoder_header_size = 9;

inline void fuzz_decoder(std::span<const std::uint16_t> tags, const std::uint8_t* in, std::size_t size) {
  using namespace test_support;
  if (size < decoder_header_size)
    return;
  static constexpr std::uint32_t rates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 0, 7999, 96000};
  const std::uint8_t options = in[0];
  const std::uint16_t tag = tags[(options >> 1) % tags.size()];
  const std::uint16_t channels = in[1];
  const std::uint32_t rate = rates[in[2] % std::size(rates)];
  const auto block_align = static_cast<std::uint16_t>(in[3] | in[4] << 8);
  const std::size_t period = 1 + ((in[5] | in[6] << 8) & 0x1FFF);
  const auto samples_per_block = static_cast<std::uint16_t>(in[7] | in[8] << 8);
  const std::vector<std::byte> data(reinterpret_cast<const std::byte*>(in + decoder_header_size),
                                    reinterpret_cast<const std::byte*>(in + size));

  const bool extensible = options & 1;
  format f{extensible ? std::uint16_t{0xFFFE} : tag, channels, rate, rate * block_align, block_align, 0};
  bytes body = fmt_body(f);
  put_u16(body, extensible ? 24 : 2);
  if (extensible) {
    put_u16(body, 0);
    put_u32(body, 0);
    put_u32(body, tag);
    append(body, std::as_bytes(std::span(winmm::subformat_guid_tail)));
  }
  put_u16(body, samples_per_block);
  const bytes image = riff("WAVE", {chunk("fmt ", body), chunk("data", {})});

  const auto scanned = winmm::scan_wave_image(image);
  const auto* layout = std::get_if<winmm::wave_layout>(&scanned);
  if (!layout)
    __builtin_trap(); // the format chunk is well formed
  const auto* family = winmm::find_decoder_family(layout->format);
  if (!family)
    __builtin_trap(); // the family is registered
  auto checked = family->check(layout->format);
  auto* output = std::get_if<winmm::sound_format>(&checked);
  if (!output)
    return;
  std::string error;
  if (family->open_library && !family->open_library(error))
    return;
  auto decoder = family->make(layout->format, error);
  if (!decoder)
    return;
  std::vector<std::byte> out(period * output->frame_bytes);
  bool was_reset = false;
  for (int stalled = 0;;) {
    const auto r = decoder->decode(data, out);
    if (r.frames > period)
      __builtin_trap();
    if (r.end) {
      if (was_reset || data.empty())
        return;
      decoder->reset(); // and once more from the start, as after a stop
      was_reset = true;
      continue;
    }
    if (r.frames == 0 && ++stalled > 64)
      __builtin_trap();
  }
}

} // namespace fuzzing
