// Writing to stdout and finding out whether it worked.
#include "standard_output.h"

#include "commands.h"
#include "report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace wavetool {
namespace {

// Keeps the reason of the first failed write to stdout, so that close_stdout can report it at the
// end and raise the exit status.
int first_write_errno = 0;

void remember_errno() {
  if (first_write_errno == 0)
    first_write_errno = errno ? errno : EIO;
}

} // namespace

void write_out(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
    remember_errno();
}

int close_stdout(std::string_view command, int status) {
  // Cleared so that a stale errno is not taken for the reason; if the failing call sets none,
  // remember_errno falls back to EIO.
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    remember_errno();
  errno = 0;
  if (std::fclose(stdout) != 0)
    remember_errno();
  if (first_write_errno == 0)
    return status;
  report(command, std::string("write error: ") + std::strerror(first_write_errno));
  return worse(status, exit_io_error);
}

} // namespace wavetool
