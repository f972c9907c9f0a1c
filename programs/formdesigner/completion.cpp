// Completion of words and file names.
#include "completion.h"

#include "command_words.h"
#include "text_width.h"

#include <vcl/OpenDialog.h>
#include <vcl/SysUtils.h>

#include <algorithm>
#include <filesystem>

namespace formdesigner {
namespace {

// Works out what Tab can do with the text before the cursor. current_word finds the word to
// complete, names_starting_with and file_candidates gather what fits it, and complete_word turns
// those candidates into a replacement or a listing, which in_columns can lay out. Names match with
// case ignored, file names match exactly.
char lower(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool starts_with_ignoring_case(std::string_view s, std::string_view prefix) noexcept {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

} // namespace

word_at_cursor current_word(std::string_view before) {
  // An unclosed quote is accepted, so a quoted name can be completed while it is still being
  // typed.
  const auto w = split_words(before, true);
  // A last word that ends before the cursor is followed by a blank, so a new word starts at the
  // cursor: "drop " gives index 1, start 5 and no text, "drop TW" gives index 1, start 5 and TW.
  if (w.empty() || w.back().end < before.size())
    return {w.size(), before.size(), {}};
  return {w.size() - 1, w.back().begin, w.back().text};
}

completion complete_file_line(std::string_view before) { return {0, file_candidates(before), true}; }

completion_step complete_word(std::string_view typed, const std::vector<std::string>& candidates,
                              bool whole_line) {
  if (candidates.empty())
    return {};
  const auto as_typed = [&](std::string_view text) { return whole_line ? std::string(text) : quote_word(text); };
  if (candidates.size() == 1) {
    const auto& only = candidates.front();
    // The added blank closes the word; after a directory it stays open so that the path can go on.
    return {as_typed(only) + (only.ends_with('/') || whole_line ? "" : " "), {}};
  }
  // Case is ignored in matching, so the common part is taken from the first candidate.
  std::size_t common = candidates.front().size();
  // Shrinks common to the prefix shared by all candidates so far: TWave and TWatch leave 3, so a
  // typed tw becomes TWa.
  for (const auto& c : candidates) {
    std::size_t n = 0;
    while (n < common && n < c.size() && lower(c[n]) == lower(candidates.front()[n]))
      ++n;
    common = n;
  }
  // Both lengths are of unquoted text. With TWa already typed, 3 is not more than 3 and the
  // candidates are listed.
  if (common > typed.size())
    return {as_typed(std::string_view(candidates.front()).substr(0, common)), {}};
  return {{}, candidates};
}

std::vector<std::string> names_starting_with(std::string_view prefix, const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const auto& n : names)
    if (starts_with_ignoring_case(n, prefix) && std::find(out.begin(), out.end(), n) == out.end())
      out.push_back(n);
  return out;
}

std::vector<std::string> file_candidates(std::string_view typed) {
  namespace fs = std::filesystem;
  // For src/ma the directory part is src/ and the base is ma; without a slash the current
  // directory is searched.
  const auto slash = typed.find_last_of('/');
  const std::string dir_typed(slash == std::string_view::npos ? std::string_view{} : typed.substr(0, slash + 1));
  const std::string_view base = typed.substr(dir_typed.size());
  if (typed == "~")
    return {"~/"};
  const auto dir = dir_typed.empty() ? std::string(".") : ExpandHomeDir(dir_typed);
  std::vector<std::string> out;
  std::error_code ec;
  // With the error code, a directory that cannot be read gives an empty list instead of an
  // exception.
  fs::directory_iterator it(dir, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    auto name = it->path().filename().string();
    if (!name.starts_with(base) || (name.starts_with('.') && !base.starts_with('.')))
      continue;
    // A separate code, so that failing to learn one entry's type does not end the loop.
    std::error_code type_ec;
    // The directory goes back as typed, not expanded, so a leading ~ survives in the candidate.
    out.push_back(dir_typed + name + (it->is_directory(type_ec) ? "/" : ""));
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string in_columns(const std::vector<std::string>& items, std::size_t width) {
  std::size_t widest = 0;
  for (const auto& i : items)
    widest = std::max(widest, display_width(i));
  const std::size_t column = widest + 2;
  // With the widest item at 10 and a width of 80, a column takes 12 and a line holds 6. An item
  // wider than the line still gets a line of its own.
  const std::size_t per_line = std::max<std::size_t>(1, width / column);
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const bool last_on_line = (i + 1) % per_line == 0 || i + 1 == items.size();
    out += items[i];
    if (last_on_line)
      out += '\n';
    else
      out += std::string(column - display_width(items[i]), ' ');
  }
  return out;
}

} // namespace formdesigner
