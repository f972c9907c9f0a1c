// A cut last block is dropped with a warning; a damaged block ends the sound there.
#include "block_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace winmm {

// Plays a sound stored in equal blocks by decoding one at a time into m_samples and copying from
// there as room allows. Each pass of decode takes from the first source that has something to
// give: silence owed for bad blocks (once some block has decoded), then the rest of the decoded
// block, then the next block of data. The offset m_next_block lasts between calls, so the same
// data must be passed until reset. Faults are tallied on the way, and damage_report turns them
// into text when the sound ends.
static_assert(std::endian::native == std::endian::little, "samples are handed to ALSA as S16_LE");

std::optional<unplayable> block_layout_fault(const wave_format_chunk& f, std::size_t header_bytes, std::size_t min_frames,
                                             std::size_t (*capacity)(const wave_format_chunk&)) {
  if (f.block_align < header_bytes * f.channels)
    return unplayable{"a block alignment of " + std::to_string(f.block_align) + ", too small for the " +
                      std::to_string(header_bytes) + "-byte block headers of " + std::to_string(f.channels) +
                      (f.channels == 1 ? " channel" : " channels")};
  const auto per_block = samples_per_block(f);
  const auto most = capacity(f);
  if (!per_block || *per_block < min_frames || *per_block > most)
    return unplayable{std::to_string(per_block.value_or(0)) + " samples per block do not fit a block of " +
                      std::to_string(f.block_align) + " bytes (" + std::to_string(min_frames) + " to " +
                      std::to_string(most) + " do)"};
  return std::nullopt;
}

// m_taken starts at the end of m_samples, which marks the buffer as used up, so the first decode
// fetches a block instead of playing the zeros in it.
block_decoder::block_decoder(std::size_t block_bytes, std::size_t frames_per_block, std::uint16_t channels)
    : m_block_bytes(block_bytes), m_channels(channels), m_samples(frames_per_block * channels),
      m_taken(m_samples.size()) {}

void block_decoder::reset() noexcept {
  m_taken = m_samples.size();
  m_next_block = 0;
  m_blocks_done = 0;
  reset_state();
}

decode_result block_decoder::decode(std::span<const std::byte> data, std::span<std::byte> out) {
  decode_result r;
  const std::size_t frame_bytes = std::size_t{2} * m_channels;
  const std::size_t room = out.size() / frame_bytes;
  while (r.frames < room) {
    if (m_taken == m_samples.size()) {
      if (m_next_block >= data.size() || data.size() - m_next_block < m_block_bytes) {
        // Writers pad an odd-sized run of blocks to an even size inside the chunk: that byte is no sound.
        const bool pad_byte = data.size() - m_next_block == 1 && m_next_block % 2 == 1;
        if (m_next_block < data.size() && !pad_byte)
          r.damage = "the last " + std::to_string(data.size() - m_next_block) +
                     " bytes of the data are less than a whole block and were skipped";
        m_next_block = data.size();
        r.end = true;
        return r;
      }
      auto damage = decode_block(data.subspan(m_next_block, m_block_bytes), m_samples);
      if (!damage.empty()) {
        r.damage = "block " + std::to_string(m_blocks_done + 1) + " is damaged (" + damage + "); it and the " +
                   std::to_string(data.size() - m_next_block - m_block_bytes) + " bytes after it were skipped";
        m_next_block = data.size();
        r.end = true;
        return r;
      }
      m_next_block += m_block_bytes;
      ++m_blocks_done;
      m_taken = 0;
    }
    const std::size_t frames = std::min(room - r.frames, (m_samples.size() - m_taken) / m_channels);
    std::memcpy(out.data() + r.frames * frame_bytes, m_samples.data() + m_taken, frames * frame_bytes);
    m_taken += frames * m_channels;
    r.frames += frames;
  }
  // A cut block left over is reported by the next call, after these frames have played.
  r.end = m_taken == m_samples.size() && m_next_block >= data.size();
  return r;
}

} // namespace winmm
