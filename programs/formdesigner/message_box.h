// Framed message boxes on the terminal, for messages and for errors. Columns are
// counted by display width, so non-ASCII text lines up.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace formdesigner {

// The text in a frame with the title in its top edge; one line per line of text.
// With a width (a terminal's columns), longer lines are broken between words so the
// frame fits; a word wider than that stays whole.
std::string framed(std::string_view title, std::string_view text, std::size_t width = 0);

} // namespace formdesigner
