// State directory, recovery copies and their note.
#include "state_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include <vcl/SaveFile.h>
#include <vcl/Streams.h>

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

namespace {

// One note a line, "COPY<TAB>FILE", with backslash, tab and newline escaped; a line
// without a tab is a note from before the file was recorded.
std::string escaped(std::string_view s) {
  std::string out;
  for (char c : s)
    switch (c) {
    case '\\': out += "\\\\"; break;
    case '\t': out += "\\t"; break;
    case '\n': out += "\\n"; break;
    default: out += c;
    }
  return out;
}

std::string unescaped(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const char c = s[++i];
    out += c == 't' ? '\t' : c == 'n' ? '\n' : c;
  }
  return out;
}

std::vector<recovery_note> read_notes(const std::string& state_dir) {
  std::vector<recovery_note> notes;
  std::ifstream in(note_file(state_dir));
  for (std::string line; std::getline(in, line);) {
    if (line.empty())
      continue;
    const auto tab = line.find('\t');
    if (tab == std::string::npos)
      notes.push_back({line, {}});
    else
      notes.push_back({unescaped(std::string_view(line).substr(0, tab)), unescaped(std::string_view(line).substr(tab + 1))});
  }
  return notes;
}

bool same_copy(const std::string& a, const std::string& b) {
  std::error_code ec;
  return a == b || fs::absolute(a, ec).lexically_normal() == fs::absolute(b, ec).lexically_normal();
}

// Keeps the notes of copies that still exist; rewrites the note file, privately, when
// that changes it or when asked to.
std::vector<recovery_note> keep_notes(const std::string& state_dir, std::vector<recovery_note> notes, bool changed) {
  const auto before = notes.size();
  std::erase_if(notes, [](const recovery_note& n) { return !exists(n.copy); });
  std::error_code ec;
  if (!changed && notes.size() == before) {
    fs::permissions(note_file(state_dir), fs::perms::owner_read | fs::perms::owner_write, ec);
    return notes;
  }
  try {
    if (notes.empty()) {
      fs::remove(note_file(state_dir), ec);
      return notes;
    }
    SaveFileSafely(
        note_file(state_dir),
        [&](TStream& out) {
          for (const auto& n : notes) {
            const auto line = escaped(n.copy) + '\t' + escaped(n.form_file) + '\n';
            out.WriteBuffer(line.data(), static_cast<std::int32_t>(line.size()));
          }
        },
        {.NewFileMode = 0600});
    // A note file from before kept its mode through the save; it names the user's files.
    fs::permissions(note_file(state_dir), fs::perms::owner_read | fs::perms::owner_write, ec);
  } catch (const std::exception&) {
    // The copies themselves are still there; the next note or listing tries again.
  }
  return notes;
}

} // namespace

void note_recovery_copy(const std::string& state_dir, const std::string& copy, const std::string& form_file) noexcept {
  try {
    if (!make_state_directory(state_dir))
      return;
    auto notes = read_notes(state_dir);
    const auto absolute = fs::absolute(copy).string();
    std::erase_if(notes, [&](const recovery_note& n) { return same_copy(n.copy, absolute); });
    notes.push_back({absolute, form_file.empty() ? std::string() : fs::absolute(form_file).string()});
    keep_notes(state_dir, std::move(notes), true);
  } catch (...) {
    // The copy is written; only the offer to restore it at the next start is lost.
  }
}

std::vector<recovery_note> recovery_notes(const std::string& state_dir) {
  if (state_dir.empty())
    return {};
  return keep_notes(state_dir, read_notes(state_dir), false);
}

std::vector<std::string> recovery_copies(const std::string& state_dir) {
  std::vector<std::string> copies;
  for (auto& n : recovery_notes(state_dir))
    copies.push_back(std::move(n.copy));
  return copies;
}

void forget_recovery_copy(const std::string& state_dir, const std::string& copy) {
  if (state_dir.empty())
    return;
  auto notes = read_notes(state_dir);
  std::erase_if(notes, [&](const recovery_note& n) { return same_copy(n.copy, copy); });
  keep_notes(state_dir, std::move(notes), true);
}

} // namespace designer
