// How many terminal columns a piece of text takes.
#pragma once

#include <cstddef>
#include <string_view>

namespace formdesigner {

// Display width of UTF-8 text under the current locale: wide characters count two
// columns, combining marks none. Bytes that do not decode count one column each.
std::size_t display_width(std::string_view text);

} // namespace formdesigner
