// The designer core's work behind the window: the inspector's rows for a large
// selection, an undoable change and its undo on a form that holds a big sound, and a
// long run of steps into the undo history (each should cost the same, however many
// came before: 100,000 in well under a second), and a save of a big sound.
#include <designer_core.h>
#include <package_loader.h>

#include <vcl/Dialogs.h>
#include <vcl/FormFiles.h>
#include <vcl/OpenDialog.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A PCM WAV file of data_bytes bytes of samples, 16-bit stereo at 44100 Hz.
std::string write_sound(std::size_t data_bytes) {
  const auto path = (fs::temp_directory_path() / ("designer-bench-" + std::to_string(data_bytes) + ".wav")).string();
  std::ofstream out(path, std::ios::binary);
  const auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  const auto u16 = [&](std::uint16_t v) {
    out.put(static_cast<char>(v & 0xFF));
    out.put(static_cast<char>(v >> 8));
  };
  out << "RIFF";
  u32(static_cast<std::uint32_t>(36 + data_bytes));
  out << "WAVEfmt ";
  u32(16);
  u16(1);
  u16(2);
  u32(44100);
  u32(176400);
  u16(4);
  u16(16);
  out << "data";
  u32(static_cast<std::uint32_t>(data_bytes));
  const std::vector<char> samples(data_bytes, 3);
  out.write(samples.data(), static_cast<std::streamsize>(samples.size()));
  return path;
}

struct package_once {
  package_once() {
    package = designer::loaded_package::load(MIRLOCK_PATH, {});
    package->register_package();
  }
  std::unique_ptr<designer::loaded_package> package;
};

// A form of count TWaves, each holding the sound in the file.
void fill(designer::designer_core& core, int count, const std::string& sound) {
  static package_once mirlock;
  auto quiet = SetShowMessageHandler([](const std::string&) {});
  auto dialog = SetOpenDialogHandler([&](const TOpenDialog&) { return sound; });
  std::vector<TComponent*> all;
  for (int i = 0; i < count; ++i)
    all.push_back(&core.drop("TWave"));
  core.select(all);
  core.edit_property("WaveLoadFile");
  fs::remove(sound); // each component holds its own copy now
  SetOpenDialogHandler(std::move(dialog));
  SetShowMessageHandler(std::move(quiet));
}

// The inspector's refresh for a selection of 200 sounds: every shared property through
// its editor, and Encoding and Duration from each image.
void BM_RowsFor200Selected(benchmark::State& state) {
  designer::designer_core core{std::string()};
  fill(core, 200, write_sound(4096));
  for (auto _ : state)
    benchmark::DoNotOptimize(core.rows());
}
BENCHMARK(BM_RowsFor200Selected)->Unit(benchmark::kMillisecond);

// One step on a TWave holding a 64 MiB sound: its snapshot before and after, then the
// undo that makes it anew from the snapshot.
void BM_SetAndUndoOn64MiBSound(benchmark::State& state) {
  designer::designer_core core{std::string()};
  fill(core, 1, write_sound(64u << 20));
  int tag = 0;
  for (auto _ : state) {
    core.set_property("Tag", std::to_string(++tag));
    core.undo();
  }
}
BENCHMARK(BM_SetAndUndoOn64MiBSound)->Unit(benchmark::kMillisecond);

// A move of the same component: a name and two positions, whatever its sound.
void BM_MoveOn64MiBSound(benchmark::State& state) {
  designer::designer_core core{std::string()};
  fill(core, 1, write_sound(64u << 20));
  int step = 1;
  for (auto _ : state) {
    step = -step;
    core.move_selection(step, 0);
  }
}
BENCHMARK(BM_MoveOn64MiBSound)->Unit(benchmark::kMicrosecond);

// A save of a form holding a 200 MB sound: what the window's thread spends on it (the
// form's bytes, taken before the worker writes them), beside the whole save, and beside
// the form written straight to its file as a save did when its worker read the form.
enum class save_part { bytes, whole, straight };

template <save_part part> void BM_SaveOf200MBSound(benchmark::State& state) {
  designer::designer_core core{std::string()};
  fill(core, 1, write_sound(200'000'000));
  const auto path = (fs::temp_directory_path() / "designer-bench-save.dfm").string();
  for (auto _ : state) {
    if constexpr (part == save_part::bytes)
      benchmark::DoNotOptimize(core.prepare_save(path, false));
    else if constexpr (part == save_part::whole)
      core.save(path, false);
    else
      WriteFormFile(path, core.form(), false);
  }
  fs::remove(path);
}
BENCHMARK(BM_SaveOf200MBSound<save_part::bytes>)->Name("BM_SaveOf200MBSound/window_thread")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOf200MBSound<save_part::whole>)->Name("BM_SaveOf200MBSound/whole")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOf200MBSound<save_part::straight>)->Name("BM_SaveOf200MBSound/straight")->Unit(benchmark::kMillisecond);

// Steps recorded one after another on one TWave: moves (a name and two positions each)
// of one that holds a small sound, or Tag edits (two snapshots each) of one that holds
// none, so that what is measured is the history's work, not copies of a sound. Past
// 100,000 the oldest go.
template <bool Edits> void BM_RecordSteps(benchmark::State& state) {
  const auto steps = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    auto core = std::make_unique<designer::designer_core>(std::string());
    fill(*core, 1, write_sound(4096));
    if (Edits) {
      auto quiet = SetShowMessageHandler([](const std::string&) {});
      core->set_property("HasWaveData", "False");
      SetShowMessageHandler(std::move(quiet));
    }
    state.ResumeTiming();
    for (std::int64_t i = 0; i < steps; ++i)
      if constexpr (Edits)
        core->set_property("Tag", std::to_string(i + 1));
      else
        core->move_selection(i % 2 ? 1 : -1, 0);
    state.PauseTiming();
    if (!core->can_undo())
      state.SkipWithError("no step was recorded");
    core.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(steps);
  state.counters["us_per_step"] =
      benchmark::Counter(static_cast<double>(steps) * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}
// 10k and 100k for the target; 200k is past the step limit, where the oldest go.
void record_runs(benchmark::internal::Benchmark* b) {
  b->Arg(10'000)->Arg(100'000)->Arg(200'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}
BENCHMARK(BM_RecordSteps<false>)->Name("BM_RecordMoves")->Apply(record_runs);
BENCHMARK(BM_RecordSteps<true>)->Name("BM_RecordTagEdits")->Apply(record_runs);

} // namespace

BENCHMARK_MAIN();
