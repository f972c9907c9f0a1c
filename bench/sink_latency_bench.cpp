// How soon a sound reaches a real sound server's sink: from the Play (or the start of
// the program that plays) to its first sample at a private PipeWire's null sink, beside
// aplay of the same PCM through the same server in the same run.
//   cold: a program that plays once, started afresh each time, as aplay is (their mean
//         times' ratio is the counter ratio_to_aplay);
//   warm: a later Play in a process that has played before, to set beside one period
//         of the player's (25 ms).
// Each time is read where the recorder on the sink's monitor hands the samples over, so
// the server's own quantum is in every figure alike.
#include "call_times.h"

#include <pipewire_sandbox.h>
#include <run_program.h>
#include <wav_builder.h>

#include <winmm/PlaySound.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <optional>
#include <thread>
#include <vector>

namespace {

using namespace test_support;
using clock_type = std::chrono::steady_clock;
constexpr std::uint32_t rate = pipewire_sandbox::rate;

pipewire_sandbox* server = nullptr;

// A fifth of a second of CD-like stereo at the sink's rate, loud from its first frame.
const bytes& sound() {
  static const bytes image = [] {
    bytes samples;
    for (std::size_t f = 0; f < rate / 5; ++f)
      for (int ch = 0; ch < 2; ++ch)
        put_u16(samples, static_cast<std::uint16_t>(static_cast<std::int16_t>(
                             12000 * std::sin(2 * std::numbers::pi * 440.0 * static_cast<double>(f) / rate + 1.0))));
    return pcm_wav({1, 2, rate, rate * 4, 4, 16}, samples);
  }();
  return image;
}

const temp_file& sound_file() {
  static const temp_file file(sound(), "sound.wav");
  return file;
}

// Seconds from the start of the program to its first sample at the sink; nothing, with
// the benchmark ended, when it fails.
std::optional<double> program_to_sink(benchmark::State& state, const std::string& program,
                                      const std::vector<std::string>& args) {
  const auto t0 = clock_type::now();
  started_program p(program, args);
  double seconds = 0;
  try {
    seconds = std::chrono::duration<double>(server->wait_for_sound() - t0).count();
  } catch (const std::exception& e) {
    state.SkipWithError((program + ": " + e.what() + ": " + p.wait().err).c_str());
    return std::nullopt;
  }
  if (const auto r = p.wait(); r.exit_code != 0) {
    state.SkipWithError((program + " failed: " + r.err).c_str());
    return std::nullopt;
  }
  server->wait_for_silence();
  return seconds;
}

// Turn about with aplay, so that both meet the server in the same moods (how soon the
// session manager links a new stream varies by whole cycles from minute to minute).
void BM_ColdPlayBesideAplay(benchmark::State& state) {
  call_times times;
  double ours = 0, aplay = 0;
  for (auto _ : state) {
    const auto a = program_to_sink(state, pipewire_sandbox::tool_path("aplay"), {"-q", sound_file().path()});
    const auto c = a ? program_to_sink(state, PLAY_ONCE_PATH, {sound_file().path()}) : std::nullopt;
    if (!c)
      break;
    times.add(state, *c);
    ours += *c;
    aplay += *a;
  }
  times.report(state);
  if (aplay > 0) {
    state.counters["aplay_mean_us"] = aplay / static_cast<double>(state.iterations()) * 1e6;
    state.counters["ratio_to_aplay"] = ours / aplay;
  }
}

void BM_WarmPlayToSink(benchmark::State& state) {
  const auto play = [] {
    return PlaySoundA(reinterpret_cast<LPCSTR>(sound().data()), nullptr, SND_MEMORY | SND_NODEFAULT | SND_ASYNC);
  };
  // The process's first Play: libasound loaded, the player's thread started.
  play();
  while (last_sound_status().playing)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  server->wait_for_silence();
  call_times times;
  for (auto _ : state) {
    const auto t0 = clock_type::now();
    play();
    try {
      times.add(state, std::chrono::duration<double>(server->wait_for_sound() - t0).count());
    } catch (const std::exception& e) {
      state.SkipWithError((e.what() + std::string(": ") + last_sound_status().error).c_str());
      break;
    }
    // Not wait_for_sound_end, which closes the device: an application's later Play
    // finds it as the last sound left it.
    while (last_sound_status().playing)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (const auto error = last_sound_status().error; !error.empty()) {
      state.SkipWithError(("the player failed: " + error).c_str());
      break;
    }
    server->wait_for_silence();
  }
  times.report(state);
}

BENCHMARK(BM_ColdPlayBesideAplay)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_WarmPlayToSink)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  if (const auto why = pipewire_sandbox::missing(); !why.empty()) {
    std::fprintf(stderr, "sink_latency_bench: skipped: %s\n", why.c_str());
    return 0;
  }
  // Before the player's first use: ALSA's "default" is the private server.
  auto sandbox = std::make_unique<pipewire_sandbox>();
  server = sandbox.get();
  server->listen_to_sink({"FL", "FR"});
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
