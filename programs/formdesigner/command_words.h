// The words of a command line: blanks separate them, quotes and backslashes keep
// blanks inside one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace formdesigner {

struct command_word {
  std::string text;  // as meant: quotes and escapes removed
  std::size_t begin; // where it starts in the line as typed
  std::size_t end;   // just past it
  bool quoted;       // quotes or a backslash were used in it
};

// "..." and '...' group blanks into one word; a backslash takes the next character as
// it is (not inside '...'). An unclosed quote is an error (EConvertError) unless
// unfinished_ok, for a line still being typed, where it runs to the end.
std::vector<command_word> split_words(std::string_view line, bool unfinished_ok = false);

// The text written so that split_words reads it back as one word.
std::string quote_word(std::string_view text);

} // namespace formdesigner
