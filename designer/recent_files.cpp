// The recent-file list.
#include "recent_files.h"

#include "state_files.h"

#include <vcl/SaveFile.h>
#include <vcl/Streams.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace designer {
namespace {
namespace fs = std::filesystem;

std::string list_file(const std::string& state_dir) { return state_dir + "/recent"; }

std::vector<std::string> read_list(const std::string& state_dir) {
  std::vector<std::string> out;
  if (state_dir.empty())
    return out;
  std::ifstream in(list_file(state_dir));
  // A repeated path keeps its first, most recent place. A list that cannot be opened gives no
  // lines and so an empty result.
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && std::find(out.begin(), out.end(), line) == out.end())
      out.push_back(line);
  return out;
}

} // namespace

std::vector<std::string> read_recent_files(const std::string& state_dir) {
  auto list = read_list(state_dir);
  // An error while looking counts as not a regular file. Only the returned list is filtered,
  // before the cut, so vanished forms take up none of the ten places; the stored list keeps them.
  std::erase_if(list, [](const std::string& p) {
    std::error_code ec;
    return !fs::is_regular_file(p, ec);
  });
  if (list.size() > recent_files_kept)
    list.resize(recent_files_kept);
  return list;
}

bool note_recent_file(const std::string& state_dir, const std::string& path) noexcept {
  try {
    if (!make_state_directory(state_dir))
      return false;
    std::error_code ec;
    // Normalizing makes different spellings match: in /home/u, "x/../f.dfm" becomes
    // "/home/u/f.dfm". A path with a newline is refused because it would read back as two entries.
    auto absolute = fs::absolute(path, ec).lexically_normal().string();
    if (ec || absolute.find('\n') != std::string::npos)
      return false;
    auto list = read_list(state_dir);
    // Erasing first makes this a move to the front: noting c in a, b, c gives c, a, b. A new path
    // in a full list makes eleven, and the oldest is dropped.
    std::erase(list, absolute);
    list.insert(list.begin(), absolute);
    if (list.size() > recent_files_kept)
      list.resize(recent_files_kept);
    SaveFileSafely(
        list_file(state_dir),
        [&](TStream& out) {
          for (const auto& p : list) {
            out.WriteBuffer(p.data(), static_cast<std::int32_t>(p.size()));
            out.WriteBuffer("\n", 1);
          }
        },
        {.NewFileMode = 0600});
    return true;
  } catch (...) {
    return false;
  }
}

} // namespace designer
