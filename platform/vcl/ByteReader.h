// The one bounded reader for outside bytes: every read is checked against what remains.
#pragma once

#include "Exceptions.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vcl {

// Little-endian, throws EReadError on a short read and then leaves the position
// where it was. Sizes are compared with remaining() only, never added to pos.
class byte_reader {
public:
  byte_reader() = default;
  explicit byte_reader(std::span<const std::byte> data) noexcept : m_data(data) {}

  std::size_t size() const noexcept { return m_data.size(); }
  std::size_t offset() const noexcept { return m_pos; }
  std::size_t remaining() const noexcept {
    assert(m_pos <= m_data.size());
    return m_data.size() - m_pos;
  }
  bool at_end() const noexcept { return remaining() == 0; }
  std::span<const std::byte> data() const noexcept { return m_data; }

  std::uint8_t u8() { return static_cast<std::uint8_t>(take(1)[0]); }
  std::uint16_t u16() { return static_cast<std::uint16_t>(le(take(2))); }
  std::uint32_t u32() { return static_cast<std::uint32_t>(le(take(4))); }
  std::uint64_t u64() { return le(take(8)); }
  std::int8_t i8() { return static_cast<std::int8_t>(u8()); }
  std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
  std::int64_t i64() { return static_cast<std::int64_t>(u64()); }

  // A zero-copy view of the next n bytes.
  std::span<const std::byte> bytes(std::size_t n) { return take(n); }
  std::string_view chars(std::size_t n) {
    auto b = take(n);
    return {reinterpret_cast<const char*>(b.data()), b.size()};
  }
  void skip(std::size_t n) { take(n); }
  // A reader bounded to the next n bytes; this one moves past them.
  byte_reader sub_reader(std::size_t n) { return byte_reader(take(n)); }

  // Moves to an absolute offset inside the data.
  void seek(std::size_t pos) {
    if (pos > m_data.size())
      fail(pos - m_pos);
    m_pos = pos;
  }

private:
  std::span<const std::byte> take(std::size_t n) {
    if (n > remaining())
      fail(n);
    auto r = m_data.subspan(m_pos, n);
    m_pos += n;
    return r;
  }
  [[noreturn]] void fail(std::size_t n) const {
    throw EReadError("Read past end of data: " + std::to_string(n) + " bytes wanted at offset " +
                     std::to_string(m_pos) + ", " + std::to_string(remaining()) + " left");
  }
  static std::uint64_t le(std::span<const std::byte> b) noexcept {
    std::uint64_t v = 0;
    for (std::size_t i = b.size(); i-- > 0;)
      v = (v << 8) | static_cast<std::uint8_t>(b[i]);
    return v;
  }

  std::span<const std::byte> m_data;
  std::size_t m_pos = 0;
};

} // namespace vcl
