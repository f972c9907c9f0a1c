// Appends little-endian values to a byte buffer: the writing half of byte_reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vcl {

// Builds a byte buffer by appending only, least significant byte first. The multi-byte writers end
// in le, and the signed ones first cast to the unsigned type of the same width, which keeps the
// bit pattern: i16(-1) appends FF FF.
class byte_writer {
public:
  void u8(std::uint8_t v) { m_out.push_back(static_cast<std::byte>(v)); }
  void u16(std::uint16_t v) { le(v, 2); }
  void u32(std::uint32_t v) { le(v, 4); }
  void u64(std::uint64_t v) { le(v, 8); }
  void i8(std::int8_t v) { u8(static_cast<std::uint8_t>(v)); }
  void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  void i64(std::int64_t v) { u64(static_cast<std::uint64_t>(v)); }
  void bytes(std::span<const std::byte> b) { m_out.insert(m_out.end(), b.begin(), b.end()); }
  void chars(std::string_view s) {
    for (char c : s)
      m_out.push_back(static_cast<std::byte>(c));
  }

  const std::vector<std::byte>& data() const noexcept { return m_out; }
  // Moving the vector out leaves the writer empty, so it can start a new buffer.
  std::vector<std::byte> take() noexcept { return std::move(m_out); }
  std::size_t size() const noexcept { return m_out.size(); }
  void clear() noexcept { m_out.clear(); }

private:
  // n is the width in bytes, at most 8; u16(0x1234) appends 34, then 12.
  void le(std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i, v >>= 8)
      m_out.push_back(static_cast<std::byte>(v & 0xFF));
  }
  std::vector<std::byte> m_out;
};

} // namespace vcl
