// Splitting and quoting command words.
#include "command_words.h"

#include <vcl/Exceptions.h>

namespace formdesigner {
namespace {
// Splits a command line into words with their positions, and escapes a text so that it can stand
// as one word. split_words walks the line once, dropping quotes and escapes from the text while
// begin and end still refer to the line as typed.
bool is_blank(char c) noexcept { return c == ' ' || c == '\t' || c == '\r'; }
} // namespace

std::vector<command_word> split_words(std::string_view line, bool unfinished_ok) {
  std::vector<command_word> out;
  std::size_t pos = 0;
  while (true) {
    while (pos < line.size() && is_blank(line[pos]))
      ++pos;
    if (pos == line.size())
      return out;
    command_word w{{}, pos, pos, false};
    char quote = 0;
    // quote holds the open quote character, or 0 outside quotes. The input a"b c"d makes one word
    // with text ab cd, begin 0 and end 7.
    for (; pos < line.size() && (quote || !is_blank(line[pos])); ++pos) {
      const char c = line[pos];
      if (quote == c) {
        quote = 0;
      } else if (!quote && (c == '"' || c == '\'')) {
        quote = c;
        // Set at the opening quote, so a pair of quotes with nothing inside still yields a word,
        // empty but marked as quoted.
        w.quoted = true;
      } else if (c == '\\' && quote != '\'' && pos + 1 < line.size()) {
        w.text += line[++pos];
        w.quoted = true;
      } else {
        w.text += c;
      }
    }
    if (quote && !unfinished_ok)
      throw EConvertError(std::string("Unclosed ") + quote + " in the command line");
    w.end = pos;
    out.push_back(std::move(w));
  }
}

std::string quote_word(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (is_blank(c) || c == '"' || c == '\'' || c == '\\')
      out += '\\';
    out += c;
  }
  return out;
}

} // namespace formdesigner
