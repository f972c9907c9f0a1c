// State directory, recovery copies and their note.
#include "state_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace designer {
namespace {
namespace fs = std::filesystem;

std::string note_file(const std::string& state_dir) { return state_dir + "/recovery"; }

bool exists(const std::string& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a link whose target is gone still counts as an
  // existing file.
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}
} // namespace

std::string state_directory() {
  const char* xdg = std::getenv("XDG_STATE_HOME");
  if (xdg && xdg[0] == '/') // a relative one is to be ignored
    return std::string(xdg) + "/formdesigner";
  const char* home = std::getenv("HOME");
  if (home && *home)
    return std::string(home) + "/.local/state/formdesigner";
  return {};
}

bool make_state_directory(const std::string& dir) {
  if (dir.empty())
    return false;
  std::error_code ec;
  // create_directories returns true only when it made the directory, so one that was already there
  // keeps its mode. The test below decides the result in both cases.
  if (fs::create_directories(dir, ec))
    fs::permissions(dir, fs::perms::owner_all, ec);
  return fs::is_directory(dir, ec);
}

std::string recovery_copy_path(const std::string& form_file, const std::string& form_name,
                               const std::string& state_dir) {
  const auto base = form_file.empty() ? state_dir + "/" + form_name + ".dfm.save" : form_file + ".save";
  auto path = base;
  // The first candidate has no number: for a.dfm the names tried are a.dfm.save, a.dfm.save-2,
  // a.dfm.save-3 and so on.
  for (int n = 2; exists(path); ++n)
    path = base + "-" + std::to_string(n);
  return path;
}

void note_recovery_copy(const std::string& state_dir, const std::string& copy) {
  if (!make_state_directory(state_dir))
    return;
  // Appending keeps earlier notes, and the absolute path still holds when the next start is made
  // from another directory.
  std::ofstream(note_file(state_dir), std::ios::app) << fs::absolute(copy).string() << '\n';
}

std::vector<std::string> recovery_copies(const std::string& state_dir) {
  std::vector<std::string> kept;
  if (state_dir.empty())
    return kept;
  std::ifstream in(note_file(state_dir));
  if (!in)
    return kept;
  bool forgot = false;
  for (std::string line; std::getline(in, line);) {
    if (line.empty())
      continue;
    if (exists(line))
      kept.push_back(line);
    else
      forgot = true;
  }
  in.close();
  // The note is rewritten only when a copy has gone, so otherwise reading changes nothing. With
  // three noted and the second deleted, the first and third are written back in order; with none
  // left, the note itself is removed.
  if (forgot) {
    std::error_code ec;
    if (kept.empty()) {
      fs::remove(note_file(state_dir), ec);
    } else {
      std::ofstream out(note_file(state_dir), std::ios::trunc);
      for (const auto& k : kept)
        out << k << '\n';
    }
  }
  return kept;
}

} // namespace designer
