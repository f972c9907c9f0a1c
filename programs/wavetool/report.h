// wavetool's one message format: "wavetool CMD: ", then the file where the message does
// not name it already, then the message in the runtime's or EWave's own words.
#pragma once

#include <exception>
#include <string_view>

namespace wavetool {

// Writes "wavetool COMMAND: TEXT" on stderr ("wavetool: TEXT" without a command).
void report(std::string_view command, std::string_view text);
// The same with "FILE: " before TEXT, unless TEXT already names FILE.
void report(std::string_view command, std::string_view file, std::string_view text);

// Reports a failure raised while handling FILE and returns its exit status: EWave means
// exit_not_a_wave, anything else exit_io_error.
int report_failure(std::string_view command, std::string_view file, const std::exception& e);

// The more serious of two exit statuses, for a command that goes on past a failure.
int worse(int a, int b) noexcept;

} // namespace wavetool
