// The subcommands of wavetool; each returns the process exit code.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace wavetool {

// Exit codes, the same for every subcommand.
inline constexpr int exit_ok = 0;
inline constexpr int exit_not_a_wave = 1;  // EWave: the bytes are not an acceptable wave image
inline constexpr int exit_io_error = 2;    // a file could not be opened, read or written
inline constexpr int exit_no_sound = 3;    // the player could not play the sound (no device, say)
inline constexpr int exit_usage = 64;      // the command line was wrong

using args = std::span<const std::string_view>;

// Says what is wrong with the command line, then the command's help, on stderr; exit_usage.
int usage_error(std::string_view command, const char* help, const std::string& message);

int run_info(args a);
int run_embed(args a);
int run_extract(args a);
int run_convert(args a);
int run_play(args a);

} // namespace wavetool
