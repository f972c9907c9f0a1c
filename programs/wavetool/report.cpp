// Messages on stderr and the exit status they carry.
#include "report.h"

#include "commands.h"

#include <Wave.h>

#include <cstdio>
#include <string>

namespace wavetool {
namespace {

// The runtime quotes the file it failed on ("Cannot open file \"a.wav\". ...") and the
// form reader puts it first ("a.dfm: ..."); either way it need not be said twice.
bool names_file(std::string_view text, std::string_view file) {
  const std::string quoted = "\"" + std::string(file) + "\"";
  return text.find(quoted) != std::string_view::npos ||
         (text.starts_with(file) && text.substr(file.size()).starts_with(": "));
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

void report(std::string_view command, std::string_view file, std::string_view text) {
  if (file.empty() || names_file(text, file))
    return report(command, text);
  report(command, std::string(file) + ": " + std::string(text));
}

int report_failure(std::string_view command, std::string_view file, const std::exception& e) {
  report(command, file, e.what());
  return dynamic_cast<const EWave*>(&e) ? exit_not_a_wave : exit_io_error;
}

int worse(int a, int b) noexcept { return severity(a) >= severity(b) ? a : b; }

} // namespace wavetool
