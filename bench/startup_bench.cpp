// wavetool info on a 9 KiB file beside the smallest C++ program that reads the same
// file and prints its size. The two run in turn, so drift in the machine's load
// touches both alike; the ratio is wavetool's time over the floor's.
#include "run_quietly.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using clock_type = std::chrono::steady_clock;

constexpr std::size_t file_size = 9 * 1024;

// A mono 8-bit PCM file of file_size bytes, header included.
std::string make_file(const std::filesystem::path& dir) {
  std::vector<unsigned char> b;
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      b.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  auto u16 = [&](std::uint16_t v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
  };
  auto chars = [&](const char* s) { b.insert(b.end(), s, s + 4); };
  const auto samples = static_cast<std::uint32_t>(file_size - 44);
  chars("RIFF");
  u32(samples + 36);
  chars("WAVE");
  chars("fmt ");
  u32(16);
  u16(1);
  u16(1);
  u32(8000);
  u32(8000);
  u16(1);
  u16(8);
  chars("data");
  u32(samples);
  for (std::size_t i = 0; i < samples; ++i)
    b.push_back(static_cast<unsigned char>(i * 7));
  std::filesystem::create_directories(dir);
  const auto path = (dir / "small.wav").string();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(b.data(), 1, b.size(), f) != b.size() || std::fclose(f) != 0)
    return {};
  return path;
}


double seconds_for(std::vector<std::string> args, bool& ok) {
  const auto start = clock_type::now();
  ok = run_quietly(std::move(args)) && ok;
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

void BM_WavetoolInfoBesideFloor(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / ("startup-bench-" + std::to_string(::getpid()));
  const auto file = make_file(dir);
  if (file.empty()) {
    state.SkipWithError("cannot write the test file");
    return;
  }
  // WAVE_BENCH_WAVETOOL times another wavetool, an installed one say, whose libraries
  // are found as a user's are rather than through the build tree's run path.
  const char* other = std::getenv("WAVE_BENCH_WAVETOOL");
  const std::string program = other && *other ? other : WAVETOOL_PATH;
  bool ok = true;
  double wavetool = 0, floor = 0;
  for (auto _ : state) {
    const double w = seconds_for({program, "info", file}, ok);
    floor += seconds_for({PRINT_FILE_SIZE_PATH, file}, ok);
    wavetool += w;
    state.SetIterationTime(w);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  if (!ok) {
    state.SkipWithError("a program failed");
    return;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["floor_us"] = floor / n * 1e6;
  state.counters["ratio"] = wavetool / floor;
}

} // namespace

BENCHMARK(BM_WavetoolInfoBesideFloor)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

BENCHMARK_MAIN();
