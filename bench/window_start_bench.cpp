// The window designer as a user meets it, each run beside its floor in the same loop,
// so drift in the machine's load touches both alike:
//  - start to first painted window, beside the smallest Qt program showing one window
//    (both exit once the window is painted);
//  - opening and showing a form holding a 64 MiB sound, beside the terminal designer's
//    open of the same form.
// The programs run on Qt's offscreen platform with a private HOME.
#include "run_quietly.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using clock_type = std::chrono::steady_clock;
namespace fs = std::filesystem;

const fs::path& work_dir() {
  static const fs::path dir = [] {
    auto d = fs::temp_directory_path() / ("window-bench-" + std::to_string(::getpid()));
    fs::create_directories(d / "home");
    return d;
  }();
  return dir;
}

// A mono 16-bit PCM file whose data chunk holds bytes bytes.
bool write_wav(const fs::path& path, std::uint32_t bytes) {
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      out.put(static_cast<char>(v >> (8 * i)));
  };
  auto u16 = [&](std::uint16_t v) {
    out.put(static_cast<char>(v));
    out.put(static_cast<char>(v >> 8));
  };
  out.write("RIFF", 4);
  u32(bytes + 36);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(44100);
  u32(88200);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  std::vector<char> block(1 << 20);
  for (std::size_t i = 0; i < block.size(); ++i)
    block[i] = static_cast<char>(i * 31);
  for (std::uint32_t left = bytes; left > 0;) {
    const auto n = std::min<std::uint32_t>(left, static_cast<std::uint32_t>(block.size()));
    out.write(block.data(), n);
    left -= n;
  }
  return static_cast<bool>(out.flush());
}

double seconds_for(std::vector<std::string> args, bool& ok, const char* input = nullptr) {
  const auto start = clock_type::now();
  ok = run_quietly(std::move(args), input) && ok;
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

// Runs measured and floor in turn; the iteration time is the measured program's.
template <class Measured, class Floor> void beside_floor(benchmark::State& state, Measured measured, Floor floor) {
  bool ok = true;
  double m = 0, f = 0;
  for (auto _ : state) {
    const double once = measured(ok);
    f += floor(ok);
    m += once;
    state.SetIterationTime(once);
  }
  if (!ok) {
    state.SkipWithError("a program failed");
    return;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["floor_ms"] = f / n * 1e3;
  state.counters["ratio"] = m / f;
}

void BM_WindowStartToFirstPaint(benchmark::State& state) {
  beside_floor(
      state, [&](bool& ok) { return seconds_for({FORMDESIGNER_GUI_PATH, "--package", MIRLOCK_PATH, "--exit-when-shown"}, ok); },
      [&](bool& ok) { return seconds_for({MINIMAL_QT_WINDOW_PATH}, ok); });
}

void BM_OpenForm64MiBSound(benchmark::State& state) {
  const auto wav = work_dir() / "big.wav";
  const auto form = work_dir() / "big.dfm";
  const auto script = work_dir() / "open.txt";
  if (!fs::exists(form)) {
    bool ok = write_wav(wav, 64u << 20);
    ok = ok && run_quietly({WAVETOOL_PATH, "embed", "-o", form.string(), wav.string()});
    std::ofstream(script) << "open --discard " << form.string() << "\nquit --discard\n";
    if (!ok) {
      state.SkipWithError("cannot make the form");
      return;
    }
  }
  beside_floor(
      state,
      [&](bool& ok) {
        return seconds_for({FORMDESIGNER_GUI_PATH, "--package", MIRLOCK_PATH, "--exit-when-shown", form.string()}, ok);
      },
      [&](bool& ok) { return seconds_for({FORMDESIGNER_PATH, "--package", MIRLOCK_PATH}, ok, script.c_str()); });
}

} // namespace

BENCHMARK(BM_WindowStartToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_OpenForm64MiBSound)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

int main(int argc, char** argv) {
  // The programs under measurement get a home of their own and no display.
  const auto home = (work_dir() / "home").string();
  ::setenv("HOME", home.c_str(), 1);
  for (const char* xdg : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
    ::setenv(xdg, (home + "/" + xdg).c_str(), 1);
  const auto runtime = home + "/runtime";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(work_dir(), ec);
  return 0;
}
