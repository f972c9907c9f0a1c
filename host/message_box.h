// Framed message boxes on the terminal, for messages and for errors.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace formdesigner {

// The text in a frame with the title in its top edge; one line per line of text.
std::string framed(std::string_view title, std::string_view text);

// Shows a box. At a terminal it waits for Enter, read from in, as a modal box would.
void show_box(std::string_view title, std::string_view text, std::istream& in, std::ostream& out,
              bool wait_for_enter);

} // namespace formdesigner
