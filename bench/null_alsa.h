// A benchmark's own scratch directory, and an ALSA configuration in it whose "default"
// is the null device, so that the figures are the player's own, not a sound card's.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

inline const std::filesystem::path& bench_scratch_dir() {
  static const auto dir = std::filesystem::temp_directory_path() / ("wave-bench-" + std::to_string(getpid()));
  return dir;
}

// Call before the player's first use.
inline void route_alsa_to_null() {
  std::filesystem::create_directories(bench_scratch_dir());
  const auto conf = bench_scratch_dir() / "asound.conf";
  std::ofstream(conf) << "pcm.default { type null }\n";
  setenv("ALSA_CONFIG_PATH", conf.c_str(), 1);
}
