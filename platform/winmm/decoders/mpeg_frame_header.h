// MPEG audio frame headers, read by the MPEG decoder itself: it feeds libmpg123 whole
// frames only, and looks through the junk between them on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace winmm {

struct mpeg_frame_header {
  unsigned version = 0; // the header's two version bits: 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
  unsigned layer = 0;   // 1, 2 or 3
  std::uint32_t rate = 0;
  std::uint16_t channels = 0;
  std::size_t length = 0; // of the whole frame, header included
};

// The header of a frame starting at `at`, when the four bytes there are one: sync,
// no reserved values, and a bit rate of the tables (free format is not taken), in a
// combination that layer II allows.
std::optional<mpeg_frame_header> read_mpeg_frame_header(std::span<const std::byte> data, std::size_t at) noexcept;

// Whether two headers can be frames of the same stream.
bool same_mpeg_stream(const mpeg_frame_header& a, const mpeg_frame_header& b) noexcept;

} // namespace winmm
