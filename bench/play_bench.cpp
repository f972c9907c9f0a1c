// How long TWave::Play keeps its caller, on a 1 KiB and a 64 MiB image, and how soon
// the first frame reaches ALSA. ALSA's "default" is the null device here, so the
// figures are the player's own, not a sound card's.
#include "call_times.h"
#include "null_alsa.h"

#include <Wave.h>
#include <winmm/PlaySound.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t KiB = 1024, MiB = 1024 * KiB;
using clock_type = std::chrono::steady_clock;

void put(std::vector<char>& b, std::size_t at, std::uint32_t v, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i, v >>= 8)
    b[at + i] = static_cast<char>(v & 0xFF);
}

// A component holding a CD-quality image of this many bytes in all, loaded once.
TWave& loaded_wave(std::int64_t total) {
  static std::map<std::int64_t, std::unique_ptr<TWave>> waves;
  auto& w = waves[total];
  if (!w) {
    std::vector<char> b(static_cast<std::size_t>(total));
    std::memcpy(&b[0], "RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x02\0", 24);
    put(b, 4, static_cast<std::uint32_t>(total - 8), 4);
    put(b, 24, 44100, 4);
    put(b, 28, 176400, 4);
    put(b, 32, 4, 2);
    put(b, 34, 16, 2);
    std::memcpy(&b[36], "data", 4);
    put(b, 40, static_cast<std::uint32_t>(total - 44), 4);
    for (std::size_t i = 44; i < b.size(); ++i)
      b[i] = static_cast<char>(i * 7);
    const auto path = bench_scratch_dir() / ("image-" + std::to_string(total) + ".wav");
    std::ofstream(path, std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size()));
    w = std::make_unique<TWave>(nullptr);
    w->LoadFromFile(path.string());
    std::filesystem::remove(path);
  }
  return *w;
}

void quiet() {
  PlaySoundA(nullptr, nullptr, 0);
  wait_for_sound_end();
}

// Waits for the latest sound's first frame to reach ALSA. A player that fails, or takes
// longer than any sound could, ends the benchmark with its reason instead of a spin.
bool first_frame_reached(benchmark::State& state) {
  const auto give_up = clock_type::now() + std::chrono::seconds(10);
  for (;;) {
    const auto status = last_sound_status();
    if (status.frames_written > 0)
      return true;
    std::string failure;
    if (!status.error.empty())
      failure = "the player failed: " + status.error;
    else if (!status.playing)
      failure = "the sound ended before a frame reached ALSA";
    else if (clock_type::now() > give_up)
      failure = "no frame reached ALSA within 10 s";
    if (!failure.empty()) {
      state.SkipWithError(failure.c_str());
      return false;
    }
  }
}

double seconds_since(clock_type::time_point t0) {
  return std::chrono::duration<double>(clock_type::now() - t0).count();
}

// Play with the player idle: the usual call.
void BM_PlayReturns(benchmark::State& state) {
  auto& wave = loaded_wave(state.range(0));
  call_times times;
  for (auto _ : state) {
    const auto t0 = clock_type::now();
    wave.Play();
    times.add(state, seconds_since(t0));
    quiet();
  }
  times.report(state);
}

// Play while the previous sound still plays: the call has to stop it first.
void BM_PlayReturnsWhilePlaying(benchmark::State& state) {
  auto& wave = loaded_wave(state.range(0));
  auto& longer = loaded_wave(64 * MiB);
  call_times times;
  for (auto _ : state) {
    longer.Play();
    if (!first_frame_reached(state))
      break;
    const auto t0 = clock_type::now();
    wave.Play();
    times.add(state, seconds_since(t0));
    quiet();
  }
  times.report(state);
}

// From the call to the first frame handed to ALSA: device open and set-up included.
void BM_PlayToFirstFrame(benchmark::State& state) {
  auto& wave = loaded_wave(state.range(0));
  call_times times;
  for (auto _ : state) {
    const auto t0 = clock_type::now();
    wave.Play();
    if (!first_frame_reached(state))
      break;
    times.add(state, seconds_since(t0));
    quiet();
  }
  times.report(state);
}

// The baseline: what handing the player a copy of the image would cost the caller.
void BM_CopyImage(benchmark::State& state) {
  const auto image = loaded_wave(state.range(0)).Image();
  std::vector<std::byte> copy(image.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), image.data(), image.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(image.size()));
}

BENCHMARK(BM_PlayReturns)->Arg(1 * KiB)->Arg(64 * MiB)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayReturnsWhilePlaying)->Arg(1 * KiB)->Arg(64 * MiB)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayToFirstFrame)->Arg(1 * KiB)->Arg(64 * MiB)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyImage)->Arg(1 * KiB)->Arg(64 * MiB)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
  route_alsa_to_null(); // before the player's first use
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(bench_scratch_dir(), ec);
  return 0;
}
