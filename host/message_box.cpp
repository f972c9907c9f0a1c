// Framed message boxes.
#include "message_box.h"

#include <algorithm>
#include <istream>
#include <ostream>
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
  std::size_t width = title.size() + 4;
  for (auto l : lines)
    width = std::max(width, l.size() + 2);
  // Appended piece by piece: GCC's -O3 -Wrestrict misfires on "literal" + std::string&&.
  std::string out = "+- ";
  out.append(title).append(" ").append(width - title.size() - 3, '-').append("+\n");
  for (auto l : lines)
    out.append("| ").append(l).append(width - l.size() - 1, ' ').append("|\n");
  out.append("+").append(width, '-').append("+\n");
  return out;
}

void show_box(std::string_view title, std::string_view text, std::istream& in, std::ostream& out,
              bool wait_for_enter) {
  out << framed(title, text);
  if (wait_for_enter) {
    out << "[Enter] " << std::flush;
    std::string ignored;
    std::getline(in, ignored);
  }
  out << std::flush;
}

} // namespace formdesigner
