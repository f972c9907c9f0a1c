// Decoding a whole image through its decoder family, as the player would, and images
// rebuilt around other data. Header only: the tests that use it link winmm, the support
// library does not.
#pragma once

#include "codec_fixtures.h"
#include "wav_builder.h"

#include <winmm/decoders/sound_decoder.h>
#include <winmm/format/sound_image.h>
#include <winmm/format/wave_format.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <variant>

namespace test_support {

inline winmm::wave_layout layout_of(const bytes& image) {
  auto scanned = winmm::scan_wave_image(image);
  if (auto* bad = std::get_if<winmm::scan_failure>(&scanned))
    throw std::runtime_error(bad->reason);
  return std::get<winmm::wave_layout>(scanned);
}

// The decoder the player would make for this layout, and the PCM it makes.
inline std::unique_ptr<winmm::sound_decoder> make_decoder(const winmm::wave_layout& layout,
                                                          winmm::sound_format& output) {
  winmm::sound_stream stream;
  stream.layout = layout;
  stream.family = winmm::find_decoder_family(layout.format);
  if (!stream.family)
    throw std::runtime_error("no decoder family");
  auto checked = stream.family->check(layout.format);
  if (auto* bad = std::get_if<winmm::unplayable>(&checked))
    throw std::runtime_error(bad->reason);
  output = stream.output = std::get<winmm::sound_format>(checked);
  std::string error;
  auto decoder = winmm::make_sound_decoder(stream, error);
  if (!decoder)
    throw std::runtime_error(error);
  return decoder;
}

struct decoded {
  bytes pcm;
  std::string damage;
  std::size_t empty_calls = 0; // that gave no frames, yet did not end
  std::vector<std::int16_t> samples() const { return to_samples(pcm); }
};

// The whole data chunk through its family, period_frames at a time.
inline decoded decode_all(const bytes& image, std::size_t period_frames) {
  const auto layout = layout_of(image);
  winmm::sound_format format;
  auto decoder = make_decoder(layout, format);
  bytes out(period_frames * format.frame_bytes);
  decoded d;
  // Each empty call reads its share of the data: more in a row than that is no progress.
  const std::size_t most_in_a_row = layout.data.size() / winmm::max_input_per_decode + 100;
  for (std::size_t in_a_row = 0;;) {
    auto r = decoder->decode(layout.data, out);
    if (r.frames > period_frames)
      throw std::runtime_error("the decoder wrote past its period");
    d.pcm.insert(d.pcm.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(r.frames * format.frame_bytes));
    if (!r.damage.empty())
      d.damage = r.damage;
    if (r.end)
      return d;
    in_a_row = r.frames == 0 ? in_a_row + 1 : 0;
    d.empty_calls += r.frames == 0;
    if (in_a_row > most_in_a_row)
      throw std::runtime_error("the decoder makes no progress");
  }
}

// A reference decode of the whole data (16-bit samples, as sox makes them) cut where the
// image's fact chunk ends the sound: what the player plays of it.
inline bytes as_played(const bytes& image, const bytes& reference) {
  const auto layout = layout_of(image);
  const auto frames = winmm::fact_length(layout);
  const std::size_t frame_bytes = std::size_t{2} * layout.format.channels;
  if (!frames || *frames * frame_bytes >= reference.size())
    return reference;
  return bytes(reference.begin(), reference.begin() + static_cast<std::ptrdiff_t>(*frames * frame_bytes));
}

// A plain format chunk of these fields and extra bytes (an extensible one comes out plain).
inline bytes fmt_chunk_of(const winmm::wave_format_chunk& f) {
  bytes body = fmt_body({f.tag, f.channels, f.rate, f.avg_bytes_per_sec, f.block_align, f.bits});
  put_u16(body, static_cast<std::uint16_t>(f.extra.size()));
  append(body, f.extra);
  return chunk("fmt ", body);
}

// The image with its format chunk kept and its data chunk replaced.
inline bytes with_data(const bytes& image, std::span<const std::byte> data) {
  return riff("WAVE", {fmt_chunk_of(layout_of(image).format), chunk("data", data)});
}

} // namespace test_support
