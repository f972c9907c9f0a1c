// The window designer as a user meets it, each run beside its peers in the same loop, so
// drift in the machine's load touches all alike:
//  - start to the first mapped and painted window, opening a form with one TWave, beside
//    the smallest Qt program showing one window and beside Qt Designer opening a form
//    with one button;
//  - opening a form holding a 64 MiB sound, beside the same window on the empty form and
//    the terminal designer's open of the same form.
// Every program is ended alike by the first-paint probe (first_paint_probe.cpp), on a
// private Xvfb display where there is one, else on Qt's offscreen platform, with a
// private HOME.
#include "run_quietly.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <csignal>

#include <sys/wait.h>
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
  const std::string program = args.front();
  if (!run_quietly(std::move(args), input)) {
    std::fprintf(stderr, "failed: %s\n", program.c_str());
    ok = false;
  }
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

// A small form with one TWave holding a second of sound, written once.
const fs::path& one_wave_form() {
  static const fs::path form = [] {
    const auto wav = work_dir() / "one.wav";
    const auto f = work_dir() / "one.dfm";
    if (!write_wav(wav, 88200) || !run_quietly({WAVETOOL_PATH, "embed", "-o", f.string(), wav.string()}))
      return fs::path();
    return f;
  }();
  return form;
}

// What Qt Designer opens: a form with one push button.
const fs::path& one_button_ui() {
  static const fs::path ui = [] {
    const auto f = work_dir() / "one_button.ui";
    std::ofstream(f) << R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Form1</class>
 <widget class="QWidget" name="Form1">
  <property name="geometry"><rect><x>0</x><y>0</y><width>400</width><height>300</height></rect></property>
  <widget class="QPushButton" name="Button1">
   <property name="geometry"><rect><x>16</x><y>16</y><width>96</width><height>32</height></rect></property>
   <property name="text"><string>Button1</string></property>
  </widget>
 </widget>
</ui>
)";
    return f;
  }();
  return ui;
}

void BM_WindowStartToFirstPaint(benchmark::State& state) {
  if (one_wave_form().empty()) {
    state.SkipWithError("cannot make the form");
    return;
  }
  bool ok = true;
  double ours = 0, bare = 0, designer = 0;
  for (auto _ : state) {
    const double once =
        seconds_for({FORMDESIGNER_GUI_PATH, "--package", MIRLOCK_PATH, one_wave_form().string()}, ok);
    bare += seconds_for({MINIMAL_QT_WINDOW_PATH}, ok);
#ifdef QT_DESIGNER_PATH
    designer += seconds_for({QT_DESIGNER_PATH, one_button_ui().string()}, ok);
#endif
    ours += once;
    state.SetIterationTime(once);
  }
  if (!ok) {
    state.SkipWithError("a program failed");
    return;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["bare_ms"] = bare / n * 1e3;
  state.counters["x_bare"] = ours / bare;
  if (designer > 0) {
    state.counters["designer_ms"] = designer / n * 1e3;
    state.counters["x_designer"] = ours / designer;
  }
}

void BM_OpenForm64MiBSound(benchmark::State& state) {
  const auto wav = work_dir() / "big.wav";
  const auto form = work_dir() / "big.dfm";
  const auto open_script = work_dir() / "open.txt";
  const auto quit_script = work_dir() / "quit.txt";
  if (!fs::exists(form)) {
    bool ok = write_wav(wav, 64u << 20);
    ok = ok && run_quietly({WAVETOOL_PATH, "embed", "-o", form.string(), wav.string()});
    std::ofstream(open_script) << "open --discard " << form.string() << "\nquit --discard\n";
    std::ofstream(quit_script) << "quit --discard\n";
    if (!ok) {
      state.SkipWithError("cannot make the form");
      return;
    }
  }
  bool ok = true;
  double big = 0, empty = 0, terminal_open = 0;
  bool big_first = true;
  for (auto _ : state) {
    // In turn first and second: a run right after the one that freed 64 MiB starts slower.
    const auto run_big = [&] { return seconds_for({FORMDESIGNER_GUI_PATH, "--package", MIRLOCK_PATH, form.string()}, ok); };
    const auto run_empty = [&] { return seconds_for({FORMDESIGNER_GUI_PATH, "--package", MIRLOCK_PATH}, ok); };
    double once = 0;
    if (big_first) {
      once = run_big();
      empty += run_empty();
    } else {
      empty += run_empty();
      once = run_big();
    }
    big_first = !big_first;
    // The terminal designer's open alone: a session that opens, less one that does not.
    terminal_open += seconds_for({FORMDESIGNER_PATH, "--package", MIRLOCK_PATH}, ok, open_script.c_str()) -
                     seconds_for({FORMDESIGNER_PATH, "--package", MIRLOCK_PATH}, ok, quit_script.c_str());
    big += once;
    state.SetIterationTime(once);
  }
  if (!ok) {
    state.SkipWithError("a program failed");
    return;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["empty_ms"] = empty / n * 1e3;
  state.counters["terminal_open_ms"] = terminal_open / n * 1e3;
  // At most 1.3: the sound costs the window no more than 1.3 times what it costs the terminal.
  state.counters["extra_x_terminal_open"] = (big - empty) / terminal_open;
}

// A private X server, its display in DISPLAY; 0 when there is no Xvfb.
pid_t start_x_server() {
  int fds[2];
  if (::pipe(fds) != 0)
    return 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // No reset when the last client leaves: one that connects during a reset is refused.
  std::vector<std::string> args{"Xvfb", "-displayfd", "3", "-noreset", "-screen", "0", "1280x800x24",
                                "-nolisten", "tcp"};
  std::vector<char*> argv;
  for (auto& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const bool spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  // The number and its newline come in two writes; a server whose second write finds
  // the pipe closed ends at once, so it is read to the newline.
  std::string said;
  char part[16];
  ssize_t got = 0;
  while (spawned && (said.empty() || said.back() != '\n') && (got = ::read(fds[0], part, sizeof part)) > 0)
    said.append(part, static_cast<std::size_t>(got));
  ::close(fds[0]);
  if (said.empty() || said.back() != '\n') {
    if (spawned)
      ::waitpid(pid, nullptr, 0);
    return 0;
  }
  said.pop_back();
  const std::string display = ":" + said;
  ::setenv("DISPLAY", display.c_str(), 1);
  std::fprintf(stderr, "on Xvfb %s\n", display.c_str());
  return pid;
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
  ::setenv("QT_PLUGIN_PATH", PROBE_PLUGIN_DIR, 1);
  ::setenv("QT_QPA_GENERIC_PLUGINS", "firstpaintprobe", 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  const pid_t xvfb = start_x_server();
  if (xvfb <= 0)
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (xvfb > 0) {
    ::kill(xvfb, SIGTERM);
    ::waitpid(xvfb, nullptr, 0);
  }
  std::error_code ec;
  fs::remove_all(work_dir(), ec);
  return 0;
}
