// Arbitrary text run as a formdesigner script: commands, names, quoting and typed
// values, and the completion of each line as typed so far.
#include <designer_session.h>
#include <line_source.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace {
// open, save, recover, the clipboard's commands and test would read, write and remove
// files the fuzzer names; everything else stays in memory.
bool touches_files(const std::string& line) {
  std::string lower;
  for (char c : line)
    lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  for (const char* command : {"open", "save", "recover", "copy", "cut", "paste", "test"})
    if (lower.find(command) != std::string::npos)
      return true;
  return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream raw(std::string(reinterpret_cast<const char*>(data), size));
  std::string script, line;
  while (std::getline(raw, line))
    if (!touches_files(line))
      script += line + '\n';
  const int fd = ::memfd_create("script", 0);
  if (fd < 0)
    return 0;
  if (::write(fd, script.data(), script.size()) == static_cast<ssize_t>(script.size()) && ::lseek(fd, 0, SEEK_SET) == 0) {
    std::ostringstream out, err;
    auto source = formdesigner::make_plain_line_source(fd, /*interactive=*/false, out);
    formdesigner::designer_session session(*source, out, err, {});
    std::istringstream lines(script);
    while (std::getline(lines, line))
      for (std::size_t cut = 0; cut <= line.size(); cut += 1 + line.size() / 4)
        session.complete(std::string_view(line).substr(0, cut));
    session.run();
  }
  ::close(fd);
  return 0;
}
