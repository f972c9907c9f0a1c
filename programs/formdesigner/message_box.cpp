// Framed message boxes.
#include "message_box.h"

#include "text_width.h"

#include <algorithm>
#include <vector>

namespace formdesigner {

std::string framed(std::string_view title, std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0;;) {
    auto nl = text.find('\n', start);
    lines.push_back(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
    if (nl == std::string_view::npos)
      break;
    start = nl + 1;
  }
  const auto title_width = display_width(title);
  std::size_t width = title_width + 4;
  for (auto l : lines)
    width = std::max(width, display_width(l) + 2);
  // Appended piece by piece: GCC's -O3 -Wrestrict misfires on "literal" + std::string&&.
  std::string out = "+- ";
  out.append(title).append(" ").append(width - title_width - 3, '-').append("+\n");
  for (auto l : lines)
    out.append("| ").append(l).append(width - display_width(l) - 1, ' ').append("|\n");
  out.append("+").append(width, '-').append("+\n");
  return out;
}

} // namespace formdesigner
