// The window's aids on big forms, in the real window over the real core: the sound
// preview of a 64 MiB PCM sound (how long selecting it keeps the preview from its first
// paint, beside an empty TWave, and how soon its waveform is there); the structure view
// refreshed for 1,000 components.
#include <designer_core.h>
#include <main_window.h>
#include <sound_preview_view.h>
#include <structure_view.h>

#include "window_bench_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

namespace {

// A 16-bit stereo PCM file of 64 MiB of samples, in the run's private HOME.
std::string big_sound() {
  const auto path = std::filesystem::path(std::getenv("HOME")) / "big.wav";
  if (std::filesystem::exists(path))
    return path;
  const std::uint32_t data = 64u << 20;
  std::vector<char> image(44 + data);
  auto put = [&](std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
      image[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
  };
  std::memcpy(image.data(), "RIFF", 4);
  put(4, 36 + data, 4);
  std::memcpy(image.data() + 8, "WAVEfmt ", 8);
  put(16, 16, 4);
  put(20, 1, 2);
  put(22, 2, 2);
  put(24, 44100, 4);
  put(28, 44100 * 4, 4);
  put(32, 4, 2);
  put(34, 16, 2);
  std::memcpy(image.data() + 36, "data", 4);
  put(40, data, 4);
  for (std::size_t i = 44; i < image.size(); ++i)
    image[i] = static_cast<char>(i * 7919 >> 5);
  std::ofstream(path, std::ios::binary).write(image.data(), static_cast<std::streamsize>(image.size()));
  return path;
}

struct sound_form {
  designer::designer_core core{{}};
  std::unique_ptr<formdesigner::window::main_window> window;
  TComponent* quiet = nullptr;
  TComponent* loud = nullptr;

  sound_form() {
    quiet = &core.drop("TWave");
    loud = core.drop_sound_files({big_sound()}, {100, 100}).front();
    core.select({});
    window = std::make_unique<formdesigner::window::main_window>(core, formdesigner::window::window_prompts{});
    window->show();
    QCoreApplication::processEvents();
  }
};

// Notes when the preview is first painted: what follows the paint in the same pass of
// the event loop does not delay it.
struct paint_watch : QObject {
  QElapsedTimer since;
  std::optional<qint64> painted_at;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint && !painted_at)
      painted_at = since.nsecsElapsed();
    return false;
  }
};

// From the selection to the preview's first paint, which shows the new selection.
void select_and_time(benchmark::State& state, bool with_sound) {
  sound_form f;
  paint_watch watch;
  f.window->preview().installEventFilter(&watch);
  for (auto _ : state) {
    watch.painted_at.reset();
    watch.since.start();
    f.core.select({with_sound ? f.loud : f.quiet});
    while (!watch.painted_at)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    state.SetIterationTime(static_cast<double>(*watch.painted_at) / 1e9);
    f.core.select({});
    while (f.window->preview().isVisible() && !f.window->preview().preview())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
  }
}

void BM_SelectEmptyWave_FirstPaint_Floor(benchmark::State& state) { select_and_time(state, false); }
void BM_Select64MiBSound_FirstPaint(benchmark::State& state) { select_and_time(state, true); }

// From the selection to the waveform shown.
void BM_Select64MiBSound_WaveformShown(benchmark::State& state) {
  sound_form f;
  auto& view = f.window->preview();
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    f.core.select({f.loud});
    while (!view.preview())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QCoreApplication::processEvents(); // the paint
    state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
    if (!view.preview()->problem.empty())
      state.SkipWithError(view.preview()->problem.c_str());
    f.core.select({});
    QCoreApplication::processEvents();
  }
}

// The structure view rebuilt for a form of many components, as after every change.
void BM_StructureRefresh(benchmark::State& state) {
  designer::designer_core core({});
  const auto count = static_cast<int>(state.range(0));
  {
    designer::designer_core::change_group one_step(core, "Drop");
    for (int i = 0; i < count; ++i)
      core.drop("TWave");
  }
  core.select({});
  formdesigner::window::main_window window(core, {});
  window.show();
  QCoreApplication::processEvents();
  auto& structure = window.structure();
  const auto components = core.components();
  for (auto _ : state) {
    structure.show_form(core.form(), components);
    structure.show_selection(core.selection());
    benchmark::ClobberMemory();
  }
  state.counters["components"] = count;
}

} // namespace

BENCHMARK(BM_StructureRefresh)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectEmptyWave_FirstPaint_Floor)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Select64MiBSound_FirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Select64MiBSound_WaveformShown)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return run_window_benchmarks(argc, argv, "window-features-bench"); }
