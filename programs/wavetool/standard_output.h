// stdout for every command. A write that fails is remembered, so that the command ends
// with "write error: ..." and exit_io_error instead of success.
#pragma once

#include <string_view>

namespace wavetool {

void write_out(std::string_view text);

// Flushes and closes stdout. On a failure of any write, the flush or the close, reports
// "write error: REASON" and returns exit_io_error where status was less serious.
int close_stdout(std::string_view command, int status);

} // namespace wavetool
