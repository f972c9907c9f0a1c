// Framed message boxes.
#include "message_box.h"

#include "text_width.h"

#include <algorithm>
#include <vector>

namespace formdesigner {

std::string framed(std::string_view title, std::string_view text) {
  std::vector<std::string_view> lines;
  // Splits at each newline and keeps empty pieces: empty text gives one blank line, and "a\n"
  // gives two lines.
  for (std::size_t start = 0;;) {
    auto nl = text.find('\n', start);
    lines.push_back(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
    if (nl == std::string_view::npos)
      break;
    start = nl + 1;
  }
  const auto title_width = display_width(title);
  // Width is the space between the side edges, in terminal columns rather than bytes. The extra 4
  // leaves at least one dash after the title: "Error" needs 9.
  std::size_t width = title_width + 4;
  for (auto l : lines)
    width = std::max(width, display_width(l) + 2);
  std::string out = "+- " + std::string(title) + " " + std::string(width - title_width - 3, '-') + "+\n";
  for (auto l : lines)
    out += "| " + std::string(l) + std::string(width - display_width(l) - 1, ' ') + "|\n";
  out += "+" + std::string(width, '-') + "+\n";
  return out;
}

} // namespace formdesigner
