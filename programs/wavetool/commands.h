// The subcommands of wavetool and what main needs to run one: its options, its help and
// its entry point, which returns the process exit code.
#pragma once

#include "command_line.h"

namespace wavetool {

// Exit codes, the same for every subcommand. With several files, the most serious
// failure decides (see worse()).
inline constexpr int exit_ok = 0;
inline constexpr int exit_not_a_wave = 1; // EWave: the bytes are not an acceptable wave image
inline constexpr int exit_io_error = 2;   // a file could not be opened, read or written
inline constexpr int exit_no_sound = 3;   // the player could not play the sound (no device, say)
inline constexpr int exit_usage = 64;     // the command line was wrong

struct command {
  std::string_view name;
  const char* help;
  std::span<const option> options;
  int (*run)(const command_line&);
};

extern const command info_command;
extern const command embed_command;
extern const command extract_command;
extern const command convert_command;
extern const command play_command;
extern const command devices_command;

} // namespace wavetool
