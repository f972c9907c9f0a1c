// The common part of encodings that come in fixed-size blocks decoding to a fixed number
// of 16-bit frames (the ADPCMs, GSM 6.10): the walk over the blocks, the frames of one
// block kept until the player has taken them, and the damage rules.
#pragma once

#include "sound_decoder.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace winmm {

class block_decoder : public sound_decoder {
public:
  decode_result decode(std::span<const std::byte> data, std::span<std::byte> out) final;
  void reset() noexcept final;

protected:
  block_decoder(std::size_t block_bytes, std::size_t frames_per_block, std::uint16_t channels);
  // Decodes one whole block into frames.size() interleaved samples; returns what is wrong
  // with the block when it cannot be decoded, else an empty string.
  virtual std::string decode_block(std::span<const std::byte> block, std::span<std::int16_t> samples) = 0;
  virtual void reset_state() noexcept {}

private:
  std::size_t m_block_bytes;
  std::uint16_t m_channels;
  std::vector<std::int16_t> m_samples; // one block, decoded
  std::size_t m_taken = 0;             // samples of m_samples already handed out
  std::size_t m_next_block = 0;        // offset of the next block in the data
  std::size_t m_blocks_done = 0;
};

// Why blocks of this format cannot be decoded: too small for a header per channel, or
// a samples-per-block value outside min_frames..capacity(f). Nothing when they can.
std::optional<unplayable> block_layout_fault(const wave_format_chunk& f, std::size_t header_bytes, std::size_t min_frames,
                                             std::size_t (*capacity)(const wave_format_chunk&));

// The 16-bit output of a block decoder.
inline sound_format s16_output(const wave_format_chunk& f) {
  return {sample_encoding::S16, f.channels, f.rate, std::size_t{2} * f.channels};
}

} // namespace winmm
