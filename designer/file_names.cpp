// "-" as a file called "-".
#include "file_names.h"

#include <string_view>

namespace designer {
namespace {

constexpr std::string_view dash_path = "./-";

bool ends_name(char c) noexcept {
  return c == ' ' || c == '"' || c == '\'' || c == ':' || c == ';' || c == ',' || c == '\n';
}

bool starts_name(char c) noexcept { return c == ' ' || c == '"' || c == '\'' || c == '\n'; }

} // namespace

std::string file_path(const std::string& name) { return name == "-" ? std::string(dash_path) : name; }

// Only whole names change: "open ./-: failed" becomes "open -: failed", while "a/./-" and "./-x"
// stay, since a slash or a letter next to the match is no delimiter.
std::string shown_file_names(const std::string& text) {
  std::string out;
  std::size_t done = 0;
  for (auto pos = text.find(dash_path); pos != std::string::npos; pos = text.find(dash_path, pos + 1)) {
    const auto after = pos + dash_path.size();
    if ((pos == 0 || starts_name(text[pos - 1])) && (after == text.size() || ends_name(text[after]))) {
      out.append(text, done, pos - done).push_back('-');
      done = after;
    }
  }
  // done is the end of the last replacement, so this adds the tail, or the whole text when nothing
  // matched.
  return out.append(text, done);
}

} // namespace designer
