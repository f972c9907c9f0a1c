// wavetool's one message format: "wavetool CMD: ", then the file where the message does
// not name it already, then the message in the runtime's or EWave's own words.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace wavetool {

// Writes "wavetool COMMAND: TEXT" on stderr ("wavetool: TEXT" without a command).
void report(std::string_view command, std::string_view text);
// The same as "FILE: REASON"; a runtime message naming the file is reworded so
// (see failure_reason). Without FILE, the file a runtime message names is taken.
void report(std::string_view command, std::string_view file, std::string_view text);

// What is said after "FILE: " for a failure TEXT met while handling FILE: the runtime's
// "Cannot open file \"FILE\". REASON" is REASON, and a text starting "FILE: " loses it.
std::string failure_reason(std::string_view file, std::string_view text);

// Reports a failure raised while handling FILE and returns its exit status: EWave means
// exit_not_a_wave, anything else exit_io_error.
int report_failure(std::string_view command, std::string_view file, const std::exception& e);

// The more serious of two exit statuses, for a command that goes on past a failure.
int worse(int a, int b) noexcept;

} // namespace wavetool
