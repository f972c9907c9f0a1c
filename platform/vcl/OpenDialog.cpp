// The open-file dialog and its terminal form.
#include "OpenDialog.h"

#include "SysUtils.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include <fnmatch.h>
#include <pwd.h>
#include <unistd.h>

namespace vcl {

namespace {
// Asks for the name of a file to open, through an installed handler or, when none is set, a prompt
// on the terminal. Execute completes the answer with the default extension and stores it; an empty
// or missing answer leaves the stored name alone. The terminal prompt shows the filter and the
// matching files of the current directory, then asks until a name leads to something that exists
// and is not a directory, or until the line reader gives up. The handler is shared by the whole
// process and guarded by a lock.
std::atomic<int> live_dialogs{0};

std::mutex handler_lock;
// Being local to the function, the handler is built on first use, so it can be set during static
// initialisation. Callers hold handler_lock while they use the reference.
TOpenDialogHandler& current_handler() {
  static TOpenDialogHandler h;
  return h;
}

void show_filter(std::string_view filter, std::ostream& out) {
  // Descriptions and patterns alternate; a description without a pattern is shown alone.
  bool description = true;
  // "Waves|*.wav" prints the description and its pattern on one line. The flag has already flipped
  // when the loop ends, so after a lone description it is false and the missing line end is added
  // below.
  while (true) {
    auto bar = filter.find('|');
    auto part = filter.substr(0, bar);
    if (description)
      out << "| Files of type:     " << part;
    else
      out << "  [" << part << "]\n";
    description = !description;
    if (bar == std::string_view::npos)
      break;
    filter.remove_prefix(bar + 1);
  }
  if (!description)
    out << '\n';
}

constexpr std::size_t files_shown = 20;

void show_files(const std::vector<std::string>& files, std::ostream& out) {
  if (files.empty()) {
    out << "| Files here:        (none that match)\n";
    return;
  }
  for (std::size_t i = 0; i < files.size() && i < files_shown; ++i)
    out << (i ? "|                    " : "| Files here:        ") << files[i] << '\n';
  if (files.size() > files_shown)
    out << "|                    ... and " << files.size() - files_shown << " more\n";
}
} // namespace

const TClassInfo TOpenDialog::StaticClass{"TOpenDialog", &TComponent::StaticClass, {},
                                          &CreateComponent<TOpenDialog>};

TOpenDialog::TOpenDialog(TComponent* AOwner) : TComponent(AOwner) { ++live_dialogs; }

TOpenDialog::~TOpenDialog() { --live_dialogs; }

int TOpenDialog::InstanceCount() noexcept { return live_dialogs.load(); }

bool TOpenDialog::Execute() {
  // The handler is copied under the lock and called outside it. A handler may run for long or
  // install another one, which would deadlock if the lock were still held.
  TOpenDialogHandler h;
  {
    std::lock_guard g(handler_lock);
    h = current_handler();
  }
  auto answer = h ? h(*this) : RunTerminalOpenDialog(*this, std::cin, std::cout, false);
  if (!answer || answer->empty())
    return false;
  FFileName = AddDefaultExtOnDisk(*answer, FDefaultExt);
  return true;
}

// Returns the previous handler, so a caller can put it back later; an empty one brings back the
// terminal prompt.
TOpenDialogHandler SetOpenDialogHandler(TOpenDialogHandler Handler) {
  std::lock_guard g(handler_lock);
  auto old = std::move(current_handler());
  current_handler() = std::move(Handler);
  return old;
}

std::optional<std::string> RunTerminalOpenDialog(const TOpenDialog& Dialog, const TDialogReadLine& ReadLine,
                                                 std::ostream& Out) {
  Out << "+-- " << (Dialog.Title().empty() ? "Open" : Dialog.Title()) << " --\n";
  if (!Dialog.Filter().empty())
    show_filter(Dialog.Filter(), Out);
  if (!Dialog.DefaultExt().empty())
    Out << "| Default extension: " << Dialog.DefaultExt() << '\n';
  if (!Dialog.FileName().empty())
    Out << "| Current name:      " << Dialog.FileName() << '\n';
  show_files(FilesMatchingFilter(".", FirstFilterPatterns(Dialog.Filter())), Out);
  while (true) {
    auto line = ReadLine("| File name (empty to cancel): ");
    // Input with CRLF line ends leaves a '\r' behind. It is dropped before the empty test, so a
    // bare CRLF still cancels.
    if (line && !line->empty() && line->back() == '\r')
      line->pop_back();
    if (!line || line->empty()) {
      Out << "+-- cancelled\n" << std::flush;
      return std::nullopt;
    }
    auto name = ExpandHomeDir(*line);
    // The completed name is used for the check and the message, but the name without the added
    // extension is returned; Execute completes it again.
    const auto on_disk = AddDefaultExtOnDisk(name, Dialog.DefaultExt());
    std::error_code ec;
    const auto status = std::filesystem::status(on_disk, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status)) {
      Out << "+--\n" << std::flush;
      return name;
    }
    Out << "| " << on_disk << (std::filesystem::is_directory(status) ? " is a directory" : " does not exist")
        << "; give another name\n";
  }
}

std::optional<std::string> RunTerminalOpenDialog(const TOpenDialog& Dialog, std::istream& In, std::ostream& Out,
                                                 bool EchoAnswer) {
  // Set by the first prompt. If that answer is turned down, the second prompt returns nothing and
  // the dialog ends as cancelled.
  bool asked = false;
  return RunTerminalOpenDialog(
      Dialog,
      [&](const std::string& Prompt) -> std::optional<std::string> {
        Out << Prompt << std::flush;
        std::string line;
        // Plain input has no person to ask again: the next line is something else.
        if (std::exchange(asked, true) || !std::getline(In, line)) {
          Out << '\n';
          return std::nullopt;
        }
        if (EchoAnswer)
          Out << line << '\n';
        return line;
      },
      Out);
}

std::vector<std::string> FilesMatchingFilter(const std::string& Directory, const std::string& Patterns) {
  std::vector<std::string> patterns;
  for (std::size_t start = 0; start <= Patterns.size();) {
    // Without a further semicolon the piece runs to the end of the string, and start then passes
    // the size and ends the loop. Empty pieces are skipped, so "*.wav;;*.snd" gives two patterns.
    auto semi = std::min(Patterns.find(';', start), Patterns.size());
    if (semi > start)
      patterns.push_back(Patterns.substr(start, semi - start));
    start = semi + 1;
  }
  std::vector<std::string> out;
  std::error_code ec;
  std::filesystem::directory_iterator it(Directory, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (it->is_directory(type_ec))
      continue;
    auto name = it->path().filename().string();
    // With no patterns every entry that is not a directory matches.
    bool matches = patterns.empty();
    for (const auto& p : patterns)
      matches = matches || ::fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
    if (matches)
      out.push_back(std::move(name));
  }
  // Directory order is unspecified; sorting makes the list stable from one call to the next.
  std::sort(out.begin(), out.end());
  return out;
}

std::string FirstFilterPatterns(const std::string& Filter) {
  auto bar = Filter.find('|');
  if (bar == std::string::npos)
    return {};
  // "Waves|*.wav|All|*" has bars at 5 and 11, so five characters, "*.wav", are taken. Without a
  // second bar the count is huge and substr cuts it at the end.
  return Filter.substr(bar + 1, Filter.find('|', bar + 1) - bar - 1);
}

std::string ExpandHomeDir(const std::string& Path) {
  if (!Path.starts_with('~'))
    return Path;
  // "~/a" and "~" give an empty user, "~bob/a" gives bob.
  const auto slash = std::min(Path.find('/'), Path.size());
  const auto user = Path.substr(1, slash - 1);
  const char* home = nullptr;
  if (user.empty())
    home = std::getenv("HOME");
  // An unset or empty HOME falls back to the password database, as does a named user. If that has
  // no entry either, the path is returned unchanged.
  if (!home || !*home) {
    const passwd* pw = user.empty() ? ::getpwuid(::getuid()) : ::getpwnam(user.c_str());
    home = pw ? pw->pw_dir : nullptr;
  }
  return home ? home + Path.substr(slash) : Path;
}

std::string AddDefaultExt(const std::string& Name, const std::string& DefaultExt) {
  if (DefaultExt.empty())
    return Name;
  auto segment_start = Name.find_last_of('/');
  auto segment = std::string_view(Name).substr(segment_start == std::string::npos ? 0 : segment_start + 1);
  // A dot anywhere in the last segment counts as an extension, so "take.1" stays as it is, and so
  // does a path ending in a slash.
  if (segment.empty() || segment.find('.') != std::string_view::npos)
    return Name;
  return Name + "." + DefaultExt;
}

std::string AddDefaultExtOnDisk(const std::string& Name, const std::string& DefaultExt) {
  auto named = AddDefaultExt(Name, DefaultExt);
  std::error_code ec;
  if (named == Name || std::filesystem::exists(named, ec))
    return named;
  const auto slash = Name.find_last_of('/');
  const auto dir = slash == std::string::npos ? std::string() : Name.substr(0, slash + 1);
  // From here the last segment is known to be non-empty and without a dot. For "song" with "wav"
  // the loop looks for "song." plus the extension in any case, so a lone "song.WAV" is found; with
  // two such files the plain "song.wav" is returned.
  const auto stem = Name.substr(dir.size()) + ".";
  std::vector<std::string> matches;
  // The error-code increment: a listing that fails part way must not throw.
  std::filesystem::directory_iterator it(dir.empty() ? "." : dir, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    auto file = it->path().filename().string();
    if (file.size() == stem.size() + DefaultExt.size() && file.starts_with(stem) &&
        SameText(std::string_view(file).substr(stem.size()), DefaultExt))
      matches.push_back(std::move(file));
  }
  // A listing cut short cannot tell that a match is the only one.
  return !ec && matches.size() == 1 ? dir + matches.front() : named;
}

} // namespace vcl
