// Refreshing the object inspector for a selection of 200 TWaves, in the real window over
// the real core: the rows through the property editors, then the grid rebuilt.
#include <designer_core.h>
#include <main_window.h>
#include <package_loader.h>

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include <unistd.h>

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

int main(int argc, char** argv) {
  // The process id keeps the scratch homes of concurrent runs apart.
  const auto home = std::filesystem::temp_directory_path() / ("inspector-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_STATE_HOME", (home / "state").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Built after the environment is set, because Qt picks its platform plugin in this constructor,
  // and before any widget exists.
  QApplication app(argc, argv);
  std::vector<std::unique_ptr<designer::loaded_package>> packages;
  packages.push_back(designer::loaded_package::load(MIRLOCK_PATH, packages));
  packages.back()->register_package();
  // Qt has already taken its own options out of argv; this takes the benchmark flags, and whatever
  // remains is rejected below.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // With an error_code, a failed removal does not throw and leaves the exit status at 0.
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return 0;
}
