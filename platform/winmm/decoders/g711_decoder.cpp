// ITU G.711 µ-law (tag 0x0007) and A-law (tag 0x0006): one byte a sample, to 16 bits.
#include "winmm/decoders/sound_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace winmm {
namespace {

constexpr std::int16_t mulaw_sample(std::uint8_t code) {
  const unsigned u = ~code & 0xFFu;
  const int magnitude = ((static_cast<int>(u & 0x0F) << 3) + 0x84) << ((u >> 4) & 0x07);
  return static_cast<std::int16_t>(u & 0x80 ? 0x84 - magnitude : magnitude - 0x84);
}

constexpr std::int16_t alaw_sample(std::uint8_t code) {
  const unsigned a = code ^ 0x55u;
  const unsigned segment = (a >> 4) & 0x07;
  int magnitude = static_cast<int>(a & 0x0F) << 4;
  magnitude = segment == 0 ? magnitude + 8 : (magnitude + 0x108) << (segment - 1);
  return static_cast<std::int16_t>(a & 0x80 ? magnitude : -magnitude);
}

template <std::int16_t (*Expand)(std::uint8_t)> constexpr std::array<std::int16_t, 256> make_table() {
  std::array<std::int16_t, 256> t{};
  for (unsigned i = 0; i < 256; ++i)
    t[i] = Expand(static_cast<std::uint8_t>(i));
  return t;
}

constexpr auto mulaw_table = make_table<mulaw_sample>();
constexpr auto alaw_table = make_table<alaw_sample>();

bool takes(const wave_format_chunk& f) noexcept { return f.tag == wave_tag::mulaw || f.tag == wave_tag::alaw; }

std::variant<sound_format, unplayable> check(const wave_format_chunk& f) {
  if (f.bits != 8)
    return unplayable{encoding_name(f.tag) + " with " + std::to_string(f.bits) + " bits per sample (8 can be played)"};
  if (f.block_align != f.channels)
    return unplayable{"a block alignment of " + std::to_string(f.block_align) + " where " +
                      std::to_string(f.channels) + " is needed"};
  return sound_format{sample_encoding::S16, f.channels, f.rate, std::size_t{2} * f.channels};
}

class g711_decoder final : public sound_decoder {
public:
  g711_decoder(const std::array<std::int16_t, 256>& table, std::size_t channels)
      : m_table(table), m_channels(channels) {}

  decode_result decode_next(std::span<const std::byte> data, std::span<std::byte> out) override {
    static_assert(std::endian::native == std::endian::little, "samples are handed to ALSA as S16_LE");
    const std::size_t left = data.size() > m_pos ? (data.size() - m_pos) / m_channels : 0;
    const std::size_t frames = std::min(out.size() / (2 * m_channels), left);
    const std::size_t samples = frames * m_channels;
    // Locals, so the stores into `out` cannot be taken to change the table or the position.
    const std::int16_t* table = m_table.data();
    const std::byte* in = data.data() + m_pos;
    std::byte* to = out.data();
    // Eight at a time, stored as one 16-byte write.
    std::size_t i = 0;
    for (; i + 8 <= samples; i += 8) {
      std::int16_t eight[8];
      for (std::size_t k = 0; k < 8; ++k)
        eight[k] = table[static_cast<std::uint8_t>(in[i + k])];
      std::memcpy(to + 2 * i, eight, sizeof eight);
    }
    for (; i < samples; ++i) {
      const std::int16_t s = table[static_cast<std::uint8_t>(in[i])];
      std::memcpy(to + 2 * i, &s, 2);
    }
    m_pos += samples;
    return {frames, frames == left, {}};
  }
  void restart() noexcept override { m_pos = 0; }

private:
  const std::array<std::int16_t, 256>& m_table;
  std::size_t m_channels;
  std::size_t m_pos = 0;
};

std::unique_ptr<sound_decoder> make(const wave_format_chunk& f, std::string&) {
  return std::make_unique<g711_decoder>(f.tag == wave_tag::mulaw ? mulaw_table : alaw_table, f.channels);
}

const decoder_registration registration({takes, check, make});

} // namespace
} // namespace winmm
