// Microsoft ADPCM (tag 0x0002), 4 bits: per channel a 7-byte header (predictor index,
// delta, the two first samples, the later one first), then nibbles, high one first,
// taking turns by channel. The predictor pairs come from the format chunk.
#include "winmm/decoders/block_decoder.h"

#include <vcl/ByteReader.h>

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

namespace winmm {
namespace {

struct coefficient_pair {
  std::int16_t c1, c2;
};
constexpr std::array<coefficient_pair, 7> standard_pairs = {
    {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}}};
constexpr std::array<int, 16> adaptation = {230, 230, 230, 230, 307, 409, 512, 614,
                                            768, 614, 512, 409, 307, 230, 230, 230};
constexpr std::size_t header_bytes = 7;
constexpr int min_delta = 16;
// Keeps the next delta's product within int for forged headers; real deltas stay far below.
constexpr int max_delta = INT_MAX / 768;

using coefficient_table = std::vector<coefficient_pair>;

// After cbSize: samples per block, the pair count, the pairs. A format without them uses
// the standard seven.
constexpr std::size_t table_offset = 4;

std::string table_fault(std::span<const std::byte> extra) {
  if (extra.size() < table_offset)
    return {};
  const std::size_t count = vcl::byte_reader(extra.subspan(2)).u16();
  if (count == 0 || (extra.size() - table_offset) / 4 < count)
    return "the format chunk's table of " + std::to_string(count) + " predictor pairs is cut short";
  return {};
}

coefficient_table read_table(std::span<const std::byte> extra) {
  if (extra.size() < table_offset)
    return {standard_pairs.begin(), standard_pairs.end()};
  vcl::byte_reader r(extra.subspan(2));
  const std::size_t count = r.u16();
  coefficient_table t;
  t.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto c1 = r.i16();
    t.push_back({c1, r.i16()});
  }
  return t;
}

bool takes(const wave_format_chunk& f) noexcept { return f.tag == wave_tag::ms_adpcm; }

std::variant<sound_format, unplayable> check(const wave_format_chunk& f) {
  if (f.bits != 4)
    return unplayable{"Microsoft ADPCM with " + std::to_string(f.bits) + " bits per sample (4 can be played)"};
  if (auto fault = block_layout_fault(f, header_bytes, 2))
    return std::move(*fault);
  if (auto fault = table_fault(f.extra); !fault.empty())
    return unplayable{std::move(fault)};
  return s16_output(f);
}

struct channel_state {
  coefficient_pair pair{};
  int delta = 0;
  int sample1 = 0, sample2 = 0;

  std::int16_t expand(unsigned nibble) noexcept {
    // Only the sum of the two products can leave int (forged coefficients and samples of
    // -32768 make it 2^31); the rest stays far inside it, max_delta seeing to that.
    const auto predicted = static_cast<int>((std::int64_t{sample1} * pair.c1 + std::int64_t{sample2} * pair.c2) >> 8);
    const int signed_nibble = static_cast<int>(nibble ^ 8) - 8;
    const int sample = std::clamp(predicted + signed_nibble * delta, -32768, 32767);
    sample2 = sample1;
    sample1 = sample;
    delta = std::clamp((adaptation[nibble] * delta) >> 8, min_delta, max_delta);
    return static_cast<std::int16_t>(sample);
  }
};

// The nibbles of a block after its headers, high one first, taking turns by channel:
// with one or two channels, each byte's pair goes to fixed states that stay in registers.
template <std::size_t Channels>
void expand_nibbles(const std::byte* nibbles, std::size_t count, channel_state* states, std::int16_t* out) {
  channel_state first = states[0];
  channel_state second = states[Channels - 1];
  std::size_t i = 0;
  for (; i + 2 <= count; i += 2) {
    const auto byte = std::to_integer<unsigned>(nibbles[i / 2]);
    out[i] = first.expand(byte >> 4);
    out[i + 1] = (Channels == 1 ? first : second).expand(byte & 0x0F);
  }
  if (i < count)
    out[i] = first.expand(std::to_integer<unsigned>(nibbles[i / 2]) >> 4);
}

class ms_adpcm_decoder final : public block_decoder {
public:
  ms_adpcm_decoder(const wave_format_chunk& f, std::size_t per_block, coefficient_table table)
      : block_decoder(f.block_align, per_block, f.channels), m_tag(f.tag), m_channels(f.channels), m_per_block(per_block),
        m_table(std::move(table)) {}

private:
  std::size_t cut_block_frames(std::size_t bytes) const noexcept override {
    wave_format_chunk layout;
    layout.tag = m_tag;
    layout.channels = static_cast<std::uint16_t>(m_channels);
    return std::min<std::size_t>(m_per_block, adpcm_samples_in(layout, bytes).value_or(0));
  }

  std::optional<block_fault> decode_block(std::span<const std::byte> block,
                                          std::span<std::int16_t> samples) override {
    vcl::byte_reader header(block.first(header_bytes * m_channels));
    std::array<channel_state, max_channels> state;
    std::optional<block_fault> fault;
    for (std::size_t c = 0; c < m_channels; ++c) {
      std::size_t index = header.u8();
      // Taken as 0, as sox decodes it.
      if (index >= m_table.size()) {
        if (!fault)
          fault = block_fault{"a predictor index of " + std::to_string(index) + " in a table of " +
                                  std::to_string(m_table.size()) + ", taken as 0",
                              true};
        index = 0;
      }
      state[c].pair = m_table[index];
    }
    for (std::size_t c = 0; c < m_channels; ++c)
      state[c].delta = header.i16();
    for (std::size_t c = 0; c < m_channels; ++c)
      state[c].sample1 = header.i16();
    for (std::size_t c = 0; c < m_channels; ++c)
      state[c].sample2 = header.i16();
    for (std::size_t c = 0; c < m_channels; ++c) {
      samples[c] = static_cast<std::int16_t>(state[c].sample2);
      samples[m_channels + c] = static_cast<std::int16_t>(state[c].sample1);
    }
    const auto* nibbles = block.data() + header_bytes * m_channels;
    const std::size_t count = (m_per_block - 2) * m_channels;
    std::int16_t* out = &samples[2 * m_channels];
    if (m_channels == 1) {
      expand_nibbles<1>(nibbles, count, state.data(), out);
    } else if (m_channels == 2) {
      expand_nibbles<2>(nibbles, count, state.data(), out);
    } else {
      std::size_t c = 0; // nibbles take turns by channel
      for (std::size_t i = 0; i < count; ++i) {
        const auto byte = std::to_integer<unsigned>(nibbles[i / 2]);
        out[i] = state[c].expand(i % 2 ? byte & 0x0F : byte >> 4);
        if (++c == m_channels)
          c = 0;
      }
    }
    return fault;
  }

  std::uint16_t m_tag;
  std::size_t m_channels;
  std::size_t m_per_block;
  coefficient_table m_table;
};

std::unique_ptr<sound_decoder> make(const wave_format_chunk& f, std::string&) {
  return std::make_unique<ms_adpcm_decoder>(f, *samples_per_block(f), read_table(f.extra));
}

const decoder_registration registration({takes, check, make});

} // namespace
} // namespace winmm
