// How long Stop, Play, Playing and a release keep their caller while a 64 MiB sound plays
// (PCM, MP3, and MPEG-tagged data of zeros or random bytes, where the decoder looks
// through junk), beside the same calls on a quiet player. ALSA's "default" is the null
// device, which takes frames as fast as the player makes them, so the player thread is
// always busy decoding: the worst case for a caller.
#include "call_times.h"
#include "null_alsa.h"

#include <vcl/Memory.h>
#include <winmm/PlaySound.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t MiB = 1024 * 1024;
constexpr std::size_t image_size = 64 * MiB;
using clock_type = std::chrono::steady_clock;

void put(std::vector<std::byte>& b, std::uint32_t v, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i, v >>= 8)
    b.push_back(static_cast<std::byte>(v & 0xFF));
}
void put_id(std::vector<std::byte>& b, const char* id) {
  for (int i = 0; i < 4; ++i)
    b.push_back(static_cast<std::byte>(id[i]));
}

// A RIFF image of a format chunk body and a data chunk of image_size bytes in all.
std::vector<std::byte> image_of(const std::vector<std::byte>& fmt, const std::vector<std::byte>& data) {
  std::vector<std::byte> b;
  b.reserve(image_size);
  put_id(b, "RIFF");
  put(b, static_cast<std::uint32_t>(image_size - 8), 4);
  put_id(b, "WAVE");
  put_id(b, "fmt ");
  put(b, static_cast<std::uint32_t>(fmt.size()), 4);
  b.insert(b.end(), fmt.begin(), fmt.end());
  put_id(b, "data");
  const std::size_t data_size = image_size - b.size() - 4;
  put(b, static_cast<std::uint32_t>(data_size), 4);
  for (std::size_t at = 0; at < data_size; at += data.size())
    b.insert(b.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(std::min(data.size(), data_size - at)));
  return b;
}

std::vector<std::byte> mpeg_fmt() {
  // MPEGLAYER3WAVEFORMAT: 44100 Hz stereo, 128 kbit/s, its 12 extra bytes.
  std::vector<std::byte> f;
  put(f, 0x0055, 2), put(f, 2, 2), put(f, 44100, 4), put(f, 16000, 4), put(f, 1, 2), put(f, 0, 2);
  put(f, 12, 2), put(f, 1, 2), put(f, 2, 4), put(f, 417, 2), put(f, 1, 2), put(f, 1393, 2);
  return f;
}

// The format and data chunks of a checked-in file.
std::pair<std::vector<std::byte>, std::vector<std::byte>> chunks_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> raw{std::istreambuf_iterator<char>(in), {}};
  std::vector<std::byte> fmt, data;
  for (std::size_t at = 12; at + 8 <= raw.size();) {
    std::uint32_t size;
    std::memcpy(&size, &raw[at + 4], 4);
    const auto* body = reinterpret_cast<const std::byte*>(&raw[at + 8]);
    const std::size_t n = std::min<std::size_t>(size, raw.size() - at - 8);
    if (!std::memcmp(&raw[at], "fmt ", 4))
      fmt.assign(body, body + n);
    if (!std::memcmp(&raw[at], "data", 4))
      data.assign(body, body + n);
    at += 8 + size + (size & 1);
  }
  if (fmt.empty() || data.empty())
    throw std::runtime_error("no format or data chunk in " + path);
  return {fmt, data};
}

enum image_kind { Quiet, Pcm, Mp3, MpegZeros, MpegRandom };

// Each image in a GetMem block, as a component holds it; made once.
const void* image(image_kind kind) {
  static std::vector<void*> made(5, nullptr);
  auto& block = made[kind];
  if (block || kind == Quiet)
    return block;
  std::vector<std::byte> b;
  switch (kind) {
  case Quiet:
    break;
  case Pcm: {
    std::vector<std::byte> fmt, data;
    put(fmt, 1, 2), put(fmt, 2, 2), put(fmt, 44100, 4), put(fmt, 176400, 4), put(fmt, 4, 2), put(fmt, 16, 2);
    for (std::size_t i = 0; i < 4096; ++i)
      data.push_back(static_cast<std::byte>(i * 7));
    b = image_of(fmt, data);
    break;
  }
  case Mp3: {
    const auto [fmt, data] = chunks_of(WAVE_TEST_DATA "/mpeg_layer3_stereo.wav");
    b = image_of(fmt, data);
    break;
  }
  case MpegZeros:
    b = image_of(mpeg_fmt(), std::vector<std::byte>(MiB));
    break;
  case MpegRandom: {
    std::mt19937 random(20);
    std::vector<std::byte> data(MiB);
    for (auto& x : data)
      x = static_cast<std::byte>(random());
    b = image_of(mpeg_fmt(), data);
    break;
  }
  }
  block = GetMem(b.size());
  std::memcpy(block, b.data(), b.size());
  return block;
}

enum call_kind { Stop, Play, Playing, Release };

constexpr DWORD async_memory = SND_MEMORY | SND_NODEFAULT | SND_ASYNC;

void start(const void* sound) {
  if (sound)
    PlaySoundA(static_cast<LPCSTR>(sound), nullptr, async_memory);
}

double seconds_since(clock_type::time_point t0) { return std::chrono::duration<double>(clock_type::now() - t0).count(); }

void BM_CallWhilePlaying(benchmark::State& state) {
  const auto call = static_cast<call_kind>(state.range(0));
  const auto* sound = image(static_cast<image_kind>(state.range(1)));
  // A quiet player's Play plays a sound too, a short one, so that it stays quiet.
  static const std::vector<std::byte> short_sound = [] {
    std::vector<std::byte> b;
    put_id(b, "RIFF"), put(b, 40, 4), put_id(b, "WAVE"), put_id(b, "fmt "), put(b, 16, 4);
    put(b, 1, 2), put(b, 1, 2), put(b, 8000, 4), put(b, 16000, 4), put(b, 2, 2), put(b, 16, 2);
    put_id(b, "data"), put(b, 4, 4), put(b, 0, 4);
    return b;
  }();
  const void* played = sound ? sound : short_sound.data();
  call_times times;
  std::size_t round = 0;
  for (auto _ : state) {
    start(sound);
    // Somewhere inside a decode call, not always at the same place.
    std::this_thread::sleep_for(std::chrono::microseconds(300 * (round++ % 5)));
    const auto t0 = clock_type::now();
    switch (call) {
    case Stop:
      PlaySoundA(nullptr, nullptr, 0);
      break;
    case Play:
      PlaySoundA(static_cast<LPCSTR>(played), nullptr, async_memory);
      break;
    case Playing:
      benchmark::DoNotOptimize(sound_image_playing(played));
      break;
    case Release:
      release_sound_image(played);
      break;
    }
    times.add(state, seconds_since(t0));
  }
  PlaySoundA(nullptr, nullptr, 0);
  wait_for_sound_end();
  times.report(state);
}

void all_cases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"call", "image"});
  for (int call : {Stop, Play, Playing, Release})
    for (int kind : {Quiet, Pcm, Mp3, MpegZeros, MpegRandom})
      b->Args({call, kind});
}

// call: 0 Stop, 1 Play, 2 Playing, 3 release; image: 0 none (quiet), 1 PCM, 2 MP3, 3 MPEG zeros, 4 MPEG random.
BENCHMARK(BM_CallWhilePlaying)->Apply(all_cases)->Iterations(100)->UseManualTime()->Unit(benchmark::kMicrosecond);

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
