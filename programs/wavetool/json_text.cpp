// Escaping text for JSON.
#include "json_text.h"

#include <cstdio>

namespace wavetool {
namespace {

// Turns arbitrary bytes into a quoted JSON string in one pass from left to right. ASCII goes
// through a switch that escapes quotes, backslashes and control bytes, while a byte from 0x80 up
// is tried as the start of a UTF-8 sequence, copied whole when well formed. Otherwise this
// constant takes the place of that one byte.
constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

bool continuation(unsigned char c) noexcept { return (c & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence s starts with, or 0 (RFC 3629: no
// overlong forms, no surrogates, nothing above U+10FFFF).
std::size_t utf8_length(std::string_view s) noexcept {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  std::size_t n = 0;
  unsigned char low = 0x80, high = 0xBF; // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    // After 0xE0 a second byte below 0xA0 would be overlong, and after 0xED one above 0x9F a
    // surrogate, so ED A0 80 gives 0.
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  // The size is tested first, so a sequence cut off by the end of the text is never read past it.
  if (s.size() < n || byte(1) < low || byte(1) > high)
    return 0;
  for (std::size_t i = 2; i < n; ++i)
    if (!continuation(byte(i)))
      return 0;
  return n;
}

} // namespace

std::string json_string(std::string_view s) {
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      const auto n = utf8_length(s.substr(i));
      out += n ? s.substr(i, n) : replacement_character;
      // Only one byte is skipped after a bad sequence, so C3 followed by 'A' becomes U+FFFD and
      // then 'A'.
      i += n ? n : 1;
      continue;
    }
    switch (c) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\t':
      out += "\\t";
      break;
    case '\r':
      out += "\\r";
      break;
    default:
      if (c < 0x20 || c == 0x7F) {
        char escaped[7];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
        out += escaped;
      } else {
        out += static_cast<char>(c);
      }
    }
    ++i;
  }
  return out + "\"";
}

} // namespace wavetool
