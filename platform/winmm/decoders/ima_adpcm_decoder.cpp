// IMA ADPCM (tag 0x0011), 4 bits: per channel a 4-byte header (the first sample and the
// step index), then words of 4 bytes, 8 samples each, taking turns by channel.
#include "winmm/decoders/block_decoder.h"

#include <vcl/ByteReader.h>

#include <algorithm>
#include <array>

namespace winmm {
namespace {

constexpr std::array<std::int16_t, 89> step_table = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr std::array<int, 16> index_table = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
constexpr int max_step_index = 88;
constexpr std::size_t header_bytes = 4;
constexpr std::size_t word_bytes = 4;
constexpr std::size_t samples_per_word = 8;

// What a step index and a nibble's three magnitude bits add to the predictor, by the
// shifts of the IMA recommendation (so bit for bit as sox and ffmpeg decode), and the step
// index that follows: one lookup each instead of the shifts and the clamp.
struct step_tables {
  std::array<std::array<std::int32_t, 8>, 89> diff{};
  std::array<std::array<std::uint8_t, 8>, 89> next{};
};
constexpr step_tables make_step_tables() {
  step_tables t;
  for (std::size_t i = 0; i < step_table.size(); ++i)
    for (unsigned m = 0; m < 8; ++m) {
      const int step = step_table[i];
      t.diff[i][m] = (step >> 3) + (m & 4 ? step : 0) + (m & 2 ? step >> 1 : 0) + (m & 1 ? step >> 2 : 0);
      t.next[i][m] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(i) + index_table[m], 0, max_step_index));
    }
  return t;
}
constexpr step_tables tables = make_step_tables();

struct channel_state {
  int predictor = 0;
  unsigned index = 0;

  std::int16_t expand(unsigned nibble) noexcept {
    const int diff = tables.diff[index][nibble & 7];
    predictor = std::clamp(nibble & 8 ? predictor - diff : predictor + diff, -32768, 32767);
    index = tables.next[index][nibble & 7];
    return static_cast<std::int16_t>(predictor);
  }
};

bool takes(const wave_format_chunk& f) noexcept { return f.tag == wave_tag::ima_adpcm; }

std::variant<sound_format, unplayable> check(const wave_format_chunk& f) {
  if (f.bits != 4)
    return unplayable{"IMA ADPCM with " + std::to_string(f.bits) + " bits per sample (4 can be played)"};
  if (auto fault = block_layout_fault(f, header_bytes, 1))
    return std::move(*fault);
  return s16_output(f);
}

class ima_adpcm_decoder final : public block_decoder {
public:
  ima_adpcm_decoder(const wave_format_chunk& f, std::size_t per_block)
      : block_decoder(f.block_align, per_block, f.channels), m_tag(f.tag), m_channels(f.channels), m_per_block(per_block) {}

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
      state[c].predictor = header.i16();
      unsigned index = header.u8();
      header.skip(1);
      // Taken as 0, as sox decodes it: the block's samples still follow its own first one.
      if (index > max_step_index) {
        if (!fault)
          fault = block_fault{"a step index of " + std::to_string(index) + ", above 88, taken as 0", true};
        index = 0;
      }
      state[c].index = index;
      samples[c] = static_cast<std::int16_t>(state[c].predictor);
    }
    const auto* words = block.data() + header_bytes * m_channels;
    const std::size_t whole_words = (m_per_block - 1) / samples_per_word;
    for (std::size_t c = 0; c < m_channels; ++c) {
      // One channel at a time, its state in registers: each of its words holds its next
      // 8 samples, low nibble first, and the channels' words take turns.
      channel_state channel = state[c];
      std::int16_t* out = &samples[m_channels + c];
      const std::byte* word = words + c * word_bytes;
      const std::size_t stride = m_channels;
      for (std::size_t w = 0; w < whole_words; ++w, word += word_bytes * m_channels)
        for (std::size_t i = 0; i < word_bytes; ++i) {
          const auto byte = std::to_integer<unsigned>(word[i]);
          *out = channel.expand(byte & 0x0F);
          out += stride;
          *out = channel.expand(byte >> 4);
          out += stride;
        }
      // A last, partial group of samples.
      for (std::size_t n = 0; n < (m_per_block - 1) % samples_per_word; ++n, out += stride) {
        const auto byte = std::to_integer<unsigned>(word[n / 2]);
        *out = channel.expand(n % 2 ? byte >> 4 : byte & 0x0F);
      }
    }
    return fault;
  }

  std::uint16_t m_tag;
  std::size_t m_channels;
  std::size_t m_per_block;
};

std::unique_ptr<sound_decoder> make(const wave_format_chunk& f, std::string&) {
  return std::make_unique<ima_adpcm_decoder>(f, *samples_per_block(f));
}

const decoder_registration registration({takes, check, make});

} // namespace
} // namespace winmm
