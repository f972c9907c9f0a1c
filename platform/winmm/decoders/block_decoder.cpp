// A cut last block plays what it holds, a block that cannot be decoded plays as silence,
// and the sound goes on; the report of it all comes with the end of the sound.
#include "winmm/decoders/block_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace winmm {

static_assert(std::endian::native == std::endian::little, "samples are handed to ALSA as S16_LE");

std::optional<unplayable> block_layout_fault(const wave_format_chunk& f, std::size_t header_bytes,
                                             std::size_t min_frames) {
  if (f.block_align < header_bytes * f.channels)
    return unplayable{"a block alignment of " + std::to_string(f.block_align) + ", too small for the " +
                      std::to_string(header_bytes) + "-byte block headers of " + std::to_string(f.channels) +
                      (f.channels == 1 ? " channel" : " channels")};
  const auto per_block = samples_per_block(f);
  const std::size_t most = adpcm_block_capacity(f).value_or(0);
  if (!per_block || *per_block < min_frames || *per_block > most)
    return unplayable{std::to_string(per_block.value_or(0)) + " samples per block do not fit a block of " +
                      std::to_string(f.block_align) + " bytes (" + std::to_string(min_frames) + " to " +
                      std::to_string(most) + " do)"};
  return std::nullopt;
}

void block_decoder::damage_tally::add(std::size_t block, std::string what) {
  if (blocks++ == 0) {
    first_block = block;
    first_what = std::move(what);
  }
}

block_decoder::block_decoder(std::size_t block_bytes, std::size_t frames_per_block, std::uint16_t channels)
    : m_block_bytes(block_bytes), m_channels(channels), m_samples(frames_per_block * channels) {}

void block_decoder::restart() noexcept {
  m_held = 0;
  m_taken = 0;
  m_next_block = 0;
  m_blocks_done = 0;
  m_silent_frames = 0;
  m_decoded_any = false;
  m_cut_bytes = 0;
  m_cut_frames = 0;
  m_repaired = {};
  m_silenced = {};
  reset_state();
}

std::string block_decoder::damage_so_far() const {
  std::string report;
  const auto add = [&](const std::string& part) { report += (report.empty() ? "" : "; ") + part; };
  const auto first = [](const damage_tally& t) {
    return "block " + std::to_string(t.first_block) + " (" + t.first_what + ")";
  };
  if (!m_decoded_any && m_silenced.blocks > 0) {
    add(m_silenced.blocks == 1 ? "the data's one block could not be decoded (" + m_silenced.first_what + ")"
                               : "none of the " + std::to_string(m_silenced.blocks) +
                                     " blocks could be decoded, the first " + first(m_silenced));
  } else if (m_silenced.blocks == 1) {
    add(first(m_silenced) + " could not be decoded and plays as silence: " + std::to_string(m_block_bytes) +
        " bytes skipped");
  } else if (m_silenced.blocks > 1) {
    add(std::to_string(m_silenced.blocks) + " blocks could not be decoded, the first " + first(m_silenced) +
        ", and play as silence: " + std::to_string(m_silenced.blocks * m_block_bytes) + " bytes skipped");
  }
  if (m_repaired.blocks == 1)
    add(first(m_repaired) + " was damaged and repaired");
  else if (m_repaired.blocks > 1)
    add(std::to_string(m_repaired.blocks) + " blocks were damaged and repaired, the first " + first(m_repaired));
  if (m_cut_bytes > 0 && m_cut_frames > 0)
    add("the last block is cut short to " + std::to_string(m_cut_bytes) + " of its " + std::to_string(m_block_bytes) +
        " bytes, and what it holds plays");
  else if (m_cut_bytes > 0)
    add("the last " + std::to_string(m_cut_bytes) + " bytes of the data are less than a whole block and were skipped");
  return report;
}

// Decodes the block at m_next_block, or the cut one at the end, into m_samples; false at
// the end of the data.
bool block_decoder::next_block(std::span<const std::byte> data) {
  const std::size_t left = data.size() - std::min(m_next_block, data.size());
  std::span<const std::byte> block;
  std::size_t frames = m_samples.size() / m_channels;
  if (left >= m_block_bytes) {
    block = data.subspan(m_next_block, m_block_bytes);
    m_next_block += m_block_bytes;
  } else {
    // Writers pad an odd-sized run of blocks to an even size inside the chunk: that byte is no sound.
    const bool pad_byte = left == 1 && m_next_block % 2 == 1;
    m_next_block = data.size();
    if (left == 0 || pad_byte)
      return false;
    m_cut_bytes = left;
    frames = cut_block_frames(left);
    if (frames == 0)
      return false;
    m_cut_block.assign(m_block_bytes, std::byte{});
    std::copy(data.end() - static_cast<std::ptrdiff_t>(left), data.end(), m_cut_block.begin());
    block = m_cut_block;
  }
  ++m_blocks_done;
  auto fault = decode_block(block, m_samples);
  if (fault && !fault->repaired) {
    m_silenced.add(m_blocks_done, std::move(fault->what));
    m_silent_frames += frames;
    return true;
  }
  if (fault)
    m_repaired.add(m_blocks_done, std::move(fault->what));
  if (m_cut_bytes > 0)
    m_cut_frames = frames;
  m_decoded_any = true;
  m_held = frames * m_channels;
  m_taken = 0;
  return true;
}

decode_result block_decoder::decode_next(std::span<const std::byte> data, std::span<std::byte> out) {
  decode_result r;
  const std::size_t frame_bytes = std::size_t{2} * m_channels;
  const std::size_t room = out.size() / frame_bytes;
  const std::size_t read_before = m_next_block;
  while (r.frames < room) {
    std::byte* at = out.data() + r.frames * frame_bytes;
    // Until some block decodes, silence is only counted: a sound of which nothing decodes
    // must not play.
    if (m_silent_frames > 0 && m_decoded_any) {
      const std::size_t frames = std::min(room - r.frames, m_silent_frames);
      std::memset(at, 0, frames * frame_bytes);
      m_silent_frames -= frames;
      r.frames += frames;
      continue;
    }
    if (m_taken < m_held) {
      const std::size_t frames = std::min(room - r.frames, (m_held - m_taken) / m_channels);
      std::memcpy(at, m_samples.data() + m_taken, frames * frame_bytes);
      m_taken += frames * m_channels;
      r.frames += frames;
      continue;
    }
    // Blocks that only add silence to count can be many: the call ends after its share.
    if (m_next_block - read_before >= max_input_per_decode)
      break;
    if (!next_block(data)) {
      m_silent_frames = 0; // what is left of it was emitted above, unless nothing decoded
      r.end = true;
      break;
    }
  }
  // A cut block left over is reported by the next call, after these frames have played.
  if (!r.end)
    r.end = m_silent_frames == 0 && m_taken == m_held && m_next_block >= data.size();
  if (r.end)
    r.damage = damage_so_far();
  return r;
}

} // namespace winmm
