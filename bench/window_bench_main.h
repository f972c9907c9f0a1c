// The main of a benchmark of the window's widgets in-process: a private HOME and XDG
// directories, Qt's offscreen platform, the design package loaded and registered, then
// the benchmarks, then the home removed.
#pragma once

#include <package_loader.h>

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

inline int run_window_benchmarks(int argc, char** argv, const char* name) {
  const auto home = std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_STATE_HOME", (home / "state").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  std::vector<std::unique_ptr<designer::loaded_package>> packages;
  packages.push_back(designer::loaded_package::load(MIRLOCK_PATH, packages));
  packages.back()->register_package();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return 0;
}
