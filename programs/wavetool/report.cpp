// Messages on stderr and the exit status they carry.
#include "report.h"

#include "commands.h"

#include <Wave.h>

#include <cctype>
#include <cstdio>
#include <optional>
#include <string>

namespace wavetool {
namespace {

// The runtime names the file in its own words ("Cannot open file \"a.wav\". No such file
// or directory", "Read error on file \"a.wav\". ..."); wavetool says it as "a.wav: reason",
// which the open failures keep bare, as cat and sox do.
struct runtime_file_message {
  std::string file, reason;
};
std::optional<runtime_file_message> split_runtime_message(std::string_view text) {
  constexpr std::string_view marker = " file \"";
  const auto at = text.find(marker);
  const auto end = text.rfind("\". ");
  if (at == std::string_view::npos || end == std::string_view::npos || end < at + marker.size())
    return std::nullopt;
  const auto what = text.substr(0, at);
  runtime_file_message m{std::string(text.substr(at + marker.size(), end - at - marker.size())),
                         std::string(text.substr(end + 3))};
  if (what == "Cannot open")
    return m;
  std::string verb(what);
  for (auto& c : verb)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Standard output's failures read as close_stdout says them, without a file.
  if (m.file == "-" && verb.find("write") != std::string::npos) {
    m.file.clear();
    verb = "write error";
  }
  m.reason = verb + ": " + m.reason;
  return m;
}

int severity(int status) noexcept {
  switch (status) {
  case exit_ok:
    return 0;
  case exit_not_a_wave:
    return 1;
  case exit_no_sound:
    return 2;
  case exit_io_error:
    return 3;
  default:
    return 4;
  }
}

} // namespace

void report(std::string_view command, std::string_view text) {
  std::fprintf(stderr, "wavetool%s%.*s: %.*s\n", command.empty() ? "" : " ", static_cast<int>(command.size()),
               command.data(), static_cast<int>(text.size()), text.data());
}

std::string failure_reason(std::string_view file, std::string_view text) {
  if (auto m = split_runtime_message(text); m && (file.empty() || m->file == file))
    return m->reason;
  // The form reader puts the file first ("a.dfm: ...").
  if (!file.empty() && text.starts_with(file) && text.substr(file.size()).starts_with(": "))
    return std::string(text.substr(file.size() + 2));
  return std::string(text);
}

void report(std::string_view command, std::string_view file, std::string_view text) {
  if (file.empty()) {
    if (auto m = split_runtime_message(text))
      return report(command, m->file.empty() ? m->reason : m->file + ": " + m->reason);
    return report(command, text);
  }
  report(command, std::string(file) + ": " + failure_reason(file, text));
}

int report_failure(std::string_view command, std::string_view file, const std::exception& e) {
  report(command, file, e.what());
  return dynamic_cast<const EWave*>(&e) ? exit_not_a_wave : exit_io_error;
}

int worse(int a, int b) noexcept { return severity(a) >= severity(b) ? a : b; }

} // namespace wavetool
