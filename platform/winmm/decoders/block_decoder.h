// The common part of encodings that come in fixed-size blocks decoding to a fixed number
// of 16-bit frames (the ADPCMs, GSM 6.10): the walk over the blocks, the frames of one
// block kept until the player has taken them, and the damage rules.
#pragma once

#include "winmm/decoders/sound_decoder.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace winmm {

// What is wrong with one block, in words for the user.
struct block_fault {
  std::string what;
  // The block was decoded all the same, with the faulty field given a usable value.
  bool repaired = false;
};

class block_decoder : public sound_decoder {
protected:
  // A damaged block costs only itself: a repaired one plays, one that cannot be decoded
  // plays as silence of its length. When no block at all can be decoded, nothing plays
  // and the reason is the damage. Every call that ends the sound says what was damaged.
  decode_result decode_next(std::span<const std::byte> data, std::span<std::byte> out) final;
  void restart() noexcept final;
  std::string damage_so_far() const final;

  block_decoder(std::size_t block_bytes, std::size_t frames_per_block, std::uint16_t channels);
  // Decodes one whole block into frames.size() interleaved samples; says what is wrong
  // with the block when it had to be repaired or cannot be decoded.
  virtual std::optional<block_fault> decode_block(std::span<const std::byte> block,
                                                  std::span<std::int16_t> samples) = 0;
  virtual void reset_state() noexcept {}
  // Frames that a last block cut to `bytes` holds, which decode_block then decodes from
  // the block padded with zeros; 0 when a cut block holds nothing.
  virtual std::size_t cut_block_frames(std::size_t /*bytes*/) const noexcept { return 0; }

private:
  // The damaged blocks of one kind: how many, and the first of them.
  struct damage_tally {
    std::size_t blocks = 0;
    std::size_t first_block = 0; // counted from 1
    std::string first_what;
    void add(std::size_t block, std::string what);
  };

  bool next_block(std::span<const std::byte> data);

  std::size_t m_block_bytes;
  std::uint16_t m_channels;
  std::vector<std::int16_t> m_samples; // one block, decoded
  std::size_t m_held = 0;              // samples of m_samples that are sound: fewer for a cut block
  std::size_t m_taken = 0;             // samples of m_samples already handed out
  std::vector<std::byte> m_cut_block;  // the cut last block, padded to a whole one
  std::size_t m_next_block = 0;        // offset of the next block in the data
  std::size_t m_blocks_done = 0;
  std::size_t m_silent_frames = 0;     // of undecodable blocks, due before m_samples
  bool m_decoded_any = false;
  std::size_t m_cut_bytes = 0;         // a last partial block
  std::size_t m_cut_frames = 0;        // what of it played
  damage_tally m_repaired;
  damage_tally m_silenced;
};

// Why blocks of this ADPCM format cannot be decoded: too small for a header per channel,
// or a samples-per-block value outside min_frames..adpcm_block_capacity(f). Nothing when
// they can.
std::optional<unplayable> block_layout_fault(const wave_format_chunk& f, std::size_t header_bytes, std::size_t min_frames);

// The 16-bit output of a block decoder.
inline sound_format s16_output(const wave_format_chunk& f) {
  return {sample_encoding::S16, f.channels, f.rate, std::size_t{2} * f.channels};
}

} // namespace winmm
