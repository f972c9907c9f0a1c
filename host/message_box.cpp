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
  std::string out = "+- " + std::string(title) + " " + std::string(width - title.size() - 3, '-') + "+\n";
  for (auto l : lines)
    out += "| " + std::string(l) + std::string(width - l.size() - 1, ' ') + "|\n";
  out += "+" + std::string(width, '-') + "+\n";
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
