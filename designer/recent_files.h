// The recent-file list: forms opened or saved, most recent first, kept in the state
// directory's "recent" file, one absolute path a line.
#pragma once

#include <string>
#include <vector>

namespace designer {

inline constexpr std::size_t recent_files_kept = 10;

// The forms listed that still exist; none when state_dir is empty or has no list.
std::vector<std::string> read_recent_files(const std::string& state_dir);
// Puts path (made absolute) first, drops it further down and cuts the list to
// recent_files_kept. Written through SaveFileSafely, private; a list that cannot be
// written is left as it was: false, never an exception.
bool note_recent_file(const std::string& state_dir, const std::string& path) noexcept;

} // namespace designer
