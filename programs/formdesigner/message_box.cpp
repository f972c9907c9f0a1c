// Framed message boxes.
#include "message_box.h"

#include "text_width.h"

#include <algorithm>
#include <vector>

namespace formdesigner {

namespace {

// Pieces of line of at most room columns, broken at blanks, which the break drops.
void break_between_words(std::string_view line, std::size_t room, std::vector<std::string_view>& lines) {
  while (display_width(line) > room) {
    std::size_t cut = std::string_view::npos;
    for (auto blank = line.find(' '); blank != std::string_view::npos; blank = line.find(' ', blank + 1)) {
      if (display_width(line.substr(0, blank)) > room)
        break;
      cut = blank;
    }
    if (cut == std::string_view::npos || cut == 0)
      cut = line.find(' ', 1); // a word wider than the room: whole, on a line of its own
    if (cut == std::string_view::npos)
      break;
    lines.push_back(line.substr(0, cut));
    line.remove_prefix(cut + 1);
  }
  lines.push_back(line);
}

} // namespace

std::string framed(std::string_view title, std::string_view text, std::size_t width_limit) {
  // The frame takes four columns: "| " and " |".
  const std::size_t room = width_limit > 4 ? width_limit - 4 : std::string_view::npos;
  std::vector<std::string_view> lines;
  for (std::size_t start = 0;;) {
    auto nl = text.find('\n', start);
    break_between_words(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start),
                        room, lines);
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
