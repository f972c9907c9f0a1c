// The design surface with many components, in the real window over the real core: what
// a keystroke costs (a move, a new selection, each with the refresh it brings) and a
// repaint of what the view shows. A frame is 16 ms.
#include <design_surface.h>
#include <designer_core.h>
#include <main_window.h>

#include "window_bench_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QScrollArea>

#include <memory>
#include <vector>

namespace {

// count TWaves on a grid, in the real window, shown.
struct populated_window {
  explicit populated_window(int count) : core({}) {
    for (int i = 0; i < count; ++i)
      core.drop("TWave", designer::design_position{std::uint16_t(16 + 56 * (i % 40)), std::uint16_t(16 + 56 * (i / 40))});
    window = std::make_unique<formdesigner::window::main_window>(core, formdesigner::window::window_prompts{});
    window->show();
    QCoreApplication::processEvents();
  }
  designer::designer_core core;
  std::unique_ptr<formdesigner::window::main_window> window;
};

void BM_SurfaceMoveOne(benchmark::State& state) {
  populated_window w(static_cast<int>(state.range(0)));
  w.core.select({w.core.components().front()});
  int dx = 8;
  for (auto _ : state) {
    w.core.move_selection(dx, 0);
    dx = -dx;
    QCoreApplication::processEvents();
  }
  state.counters["components"] = double(state.range(0));
}

void BM_SurfaceSelectNext(benchmark::State& state) {
  populated_window w(static_cast<int>(state.range(0)));
  const auto all = w.core.components();
  std::size_t i = 0;
  for (auto _ : state) {
    w.core.select({all[i++ % all.size()]});
    QCoreApplication::processEvents();
  }
  state.counters["components"] = double(state.range(0));
}

void BM_SurfacePaintView(benchmark::State& state) {
  populated_window w(static_cast<int>(state.range(0)));
  auto* view = w.window->findChild<QScrollArea*>(QStringLiteral("surface_scroll"))->viewport();
  for (auto _ : state) {
    QPixmap shot = view->grab();
    benchmark::DoNotOptimize(shot);
  }
  state.counters["components"] = double(state.range(0));
}

} // namespace

BENCHMARK(BM_SurfaceMoveOne)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurfaceSelectNext)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurfacePaintView)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return run_window_benchmarks(argc, argv, "surface-bench"); }
