// Display width through the C library's own tables (mbrtowc, wcwidth).
#include "text_width.h"

#include <cwchar>

namespace formdesigner {

std::size_t display_width(std::string_view text) {
  std::size_t width = 0;
  std::mbstate_t state{};
  while (!text.empty()) {
    wchar_t wc = 0;
    auto n = std::mbrtowc(&wc, text.data(), text.size(), &state);
    if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) {
      // Not valid in this locale (or the C locale): a terminal shows something per byte.
      state = {};
      ++width;
      text.remove_prefix(1);
      continue;
    }
    if (n == 0)
      n = 1; // an embedded NUL
    const int w = ::wcwidth(wc);
    width += w < 0 ? 1 : static_cast<std::size_t>(w);
    text.remove_prefix(n);
  }
  return width;
}

} // namespace formdesigner
