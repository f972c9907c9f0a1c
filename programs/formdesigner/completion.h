// Tab completion: which words fit what is typed, and what Tab then does to the line.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace formdesigner {

// The word being completed starts at start in the line; each candidate is a whole
// value for it, unquoted. A candidate ending in '/' is a directory: completing it
// leaves the word open.
// With whole_line the line is one value as typed (a dialog's file name): it is
// neither quoted nor followed by a blank.
struct completion {
  std::size_t start = 0;
  std::vector<std::string> candidates;
  bool whole_line = false;
};
// Given the line up to the cursor, what may complete its last word.
using completer = std::function<completion(std::string_view before_cursor)>;

// The word the cursor is in (its index among the words, where it starts, its text as
// meant), or a new empty word after a blank.
struct word_at_cursor {
  std::size_t index;
  std::size_t start;
  std::string typed;
};
word_at_cursor current_word(std::string_view before_cursor);

// Completes the whole line as one file name.
completion complete_file_line(std::string_view before_cursor);

// What Tab does: the text to put in place of the word, or, when that adds nothing
// because the candidates part ways, the candidates to list.
struct completion_step {
  std::string replacement; // quoted; empty when there is nothing to insert
  std::vector<std::string> listing;
};
completion_step complete_word(std::string_view typed, const std::vector<std::string>& candidates,
                              bool whole_line = false);

// The names that start with prefix, case ignored, in their order.
std::vector<std::string> names_starting_with(std::string_view prefix, const std::vector<std::string>& names);

// Files and directories (with a '/' after them) whose path starts with typed. A '~' in
// front means the home directory, and stays in the candidates as typed. Names starting
// with a dot only when typed asks for them. Sorted.
std::vector<std::string> file_candidates(std::string_view typed);

// The items in columns that fit width, by display width; one line each, '\n' after each.
std::string in_columns(const std::vector<std::string>& items, std::size_t width);

} // namespace formdesigner
