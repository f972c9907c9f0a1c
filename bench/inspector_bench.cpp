// Refreshing the object inspector for a selection of 200 TWaves, in the real window over
// the real core: the rows through the property editors, then the grid rebuilt.
#include <designer_core.h>
#include <main_window.h>

#include "window_bench_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>
#include <vector>

namespace {

// Only the refresh is timed; building the core, the selection and the window happens once per run,
// before the loop.
void BM_InspectorRefresh(benchmark::State& state) {
  designer::designer_core core({});
  const auto count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i)
    core.drop("TWave");
  core.select(core.components());
  formdesigner::window::main_window window(core, {});
  window.show();
  // Handles the events that showing the window queued, so that they are not charged to the first
  // refresh.
  QCoreApplication::processEvents();
  for (auto _ : state) {
    window.refresh_inspector();
    benchmark::ClobberMemory();
  }
  state.counters["components"] = count;
}

} // namespace

BENCHMARK(BM_InspectorRefresh)->Arg(1)->Arg(200)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return run_window_benchmarks(argc, argv, "inspector-bench"); }
