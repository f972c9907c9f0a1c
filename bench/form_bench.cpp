// Form write and read with a 64 MiB image, beside the floors they are judged against:
// memcpy in memory, and a bare read + write (or read) of the same bytes through files.
#include <Wave.h>
#include <vcl/ByteWriter.h>
#include <vcl/Forms.h>
#include <vcl/Memory.h>
#include <vcl/Streams.h>

#include "run_quietly.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr std::size_t image_size = 64 << 20;

// One 8-bit mono PCM file of image_size bytes, header included.
std::vector<std::byte> make_wav() {
  const auto samples = static_cast<std::uint32_t>(image_size - 44);
  vcl::byte_writer w;
  w.chars("RIFF");
  w.u32(samples + 36);
  w.chars("WAVEfmt ");
  w.u32(16);
  w.u16(1);
  w.u16(1);
  w.u32(8000);
  w.u32(8000);
  w.u16(1);
  w.u16(8);
  w.chars("data");
  w.u32(samples);
  auto out = w.take();
  out.resize(image_size);
  for (std::size_t i = 44; i < out.size(); ++i)
    out[i] = static_cast<std::byte>(i * 7);
  return out;
}

struct fixture {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("form-bench-" + std::to_string(::getpid()));
  std::string wav = (dir / "big.wav").string();
  std::string form = (dir / "big.dfm").string();
  std::vector<std::byte> form_bytes;

  fixture() {
    std::filesystem::create_directories(dir);
    const auto bytes = make_wav();
    TFileStream(wav, fmCreate).WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    TForm f(nullptr);
    f.SetName("Form1");
    auto* w = new TWave(&f);
    w->SetName("Wave1");
    w->LoadFromFile(wav);
    TMemoryStream s;
    s.WriteComponent(&f);
    form_bytes.assign(s.Bytes().begin(), s.Bytes().end());
    s.SaveToFile(form);
  }
  ~fixture() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

fixture& the_fixture() {
  static fixture f;
  return f;
}

void set_bytes(benchmark::State& state) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(image_size));
}

// The floors use blocks from the platform allocator too (huge pages at this size), so
// they differ from the measured paths only in what is timed.
struct block_freer {
  void operator()(std::byte* p) const noexcept { FreeMem(p); }
};
using block = std::unique_ptr<std::byte, block_freer>;
block new_block(std::size_t size) {
  block b(static_cast<std::byte*>(GetMem(size)));
  std::memset(b.get(), 1, size);
  return b;
}

void BM_Memcpy(benchmark::State& state) {
  auto src = new_block(image_size);
  auto dst = new_block(image_size);
  for (auto _ : state) {
    std::memcpy(dst.get(), src.get(), image_size);
    benchmark::DoNotOptimize(dst.get());
    benchmark::ClobberMemory();
  }
  set_bytes(state);
}

void BM_FormWriteToMemory(benchmark::State& state) {
  auto& fx = the_fixture();
  TForm f(nullptr);
  auto* w = new TWave(&f);
  w->LoadFromFile(fx.wav);
  TMemoryStream out;
  for (auto _ : state) {
    out.SetSize(0); // keeps the buffer, as the memcpy floor writes into one
    out.WriteComponent(&f);
    benchmark::DoNotOptimize(out.Memory());
  }
  set_bytes(state);
}

void BM_FormReadFromMemory(benchmark::State& state) {
  auto& fx = the_fixture();
  for (auto _ : state) {
    TCustomMemoryStream in(fx.form_bytes);
    std::unique_ptr<TComponent> root(in.ReadComponent(nullptr));
    benchmark::DoNotOptimize(root.get());
  }
  set_bytes(state);
}


bool run_wavetool(std::vector<std::string> args) {
  args.insert(args.begin(), WAVETOOL_PATH);
  return run_quietly(std::move(args));
}

// wavetool's peak resident size in KiB, as /usr/bin/time reports it. Not taken from our
// own wait4: a child spawned from this process starts its high-water mark at ours.
long peak_kib(std::vector<std::string> args, const std::filesystem::path& dir) {
  const auto report = (dir / "rss.txt").string();
  args.insert(args.begin(), {"/usr/bin/time", "-f", "%M", "-o", report, WAVETOOL_PATH});
  if (!run_quietly(std::move(args)))
    return -1;
  std::FILE* f = std::fopen(report.c_str(), "r");
  long kib = -1;
  if (f) {
    if (std::fscanf(f, "%ld", &kib) != 1)
      kib = -1;
    std::fclose(f);
  }
  return kib;
}

void report_memory(benchmark::State& state, long kib) {
  if (kib < 0) {
    state.SkipWithError("could not measure wavetool's peak memory (is /usr/bin/time installed?)");
    return;
  }
  state.counters["peak_MiB"] = static_cast<double>(kib) / 1024.0;
  state.counters["over_image_MiB"] = static_cast<double>(kib) / 1024.0 - static_cast<double>(image_size >> 20);
}

void check(benchmark::State& state, bool ok) {
  if (!ok)
    state.SkipWithError("wavetool failed");
}

void BM_FileCopyFloor(benchmark::State& state) {
  auto& fx = the_fixture();
  auto buffer = new_block(image_size);
  const auto copy = (fx.dir / "copy.wav").string();
  for (auto _ : state) {
    TFileStream in(fx.wav, fmOpenRead);
    in.ReadBuffer(buffer.get(), static_cast<std::int32_t>(image_size));
    TFileStream(copy, fmCreate).WriteBuffer(buffer.get(), static_cast<std::int32_t>(image_size));
  }
  set_bytes(state);
}

void BM_WavetoolEmbed(benchmark::State& state) {
  auto& fx = the_fixture();
  const auto out = (fx.dir / "embedded.dfm").string();
  for (auto _ : state)
    check(state, run_wavetool({"embed", "-o", out, fx.wav}));
  report_memory(state, peak_kib({"embed", "-o", out, fx.wav}, fx.dir));
  set_bytes(state);
}

void BM_FileReadFloor(benchmark::State& state) {
  auto& fx = the_fixture();
  auto buffer = new_block(fx.form_bytes.size());
  for (auto _ : state) {
    TFileStream in(fx.form, fmOpenRead);
    in.ReadBuffer(buffer.get(), static_cast<std::int32_t>(fx.form_bytes.size()));
    benchmark::DoNotOptimize(buffer.get());
  }
  set_bytes(state);
}

// Any program that keeps the image needs a fresh block for it; this floor pays for one.
void BM_FileReadIntoNewBlockFloor(benchmark::State& state) {
  auto& fx = the_fixture();
  for (auto _ : state) {
    TFileStream in(fx.form, fmOpenRead);
    block buffer(static_cast<std::byte*>(GetMem(fx.form_bytes.size())));
    in.ReadBuffer(buffer.get(), static_cast<std::int32_t>(fx.form_bytes.size()));
    benchmark::DoNotOptimize(buffer.get());
  }
  set_bytes(state);
}

// The same files through standard tools, process start included, as wavetool's runs are.
void BM_CatFloor(benchmark::State& state) {
  auto& fx = the_fixture();
  for (auto _ : state)
    check(state, run_quietly({"/bin/cat", fx.form}));
  set_bytes(state);
}

// A separate process that reads the form into a fresh page-aligned block of its own,
// as wavetool must to hold the image: process start and first-touch faults included.
void BM_ReadIntoNewBlockProcessFloor(benchmark::State& state) {
  auto& fx = the_fixture();
  for (auto _ : state)
    check(state, run_quietly({LOAD_PEAK_RSS_PATH, "floor", fx.form}));
  set_bytes(state);
}

void BM_CpFloor(benchmark::State& state) {
  auto& fx = the_fixture();
  const auto copy = (fx.dir / "cp.wav").string();
  for (auto _ : state)
    check(state, run_quietly({"/bin/cp", fx.wav, copy}));
  set_bytes(state);
}

void BM_WavetoolInfo(benchmark::State& state) {
  auto& fx = the_fixture();
  for (auto _ : state)
    check(state, run_wavetool({"info", fx.form}));
  report_memory(state, peak_kib({"info", fx.form}, fx.dir));
  set_bytes(state);
}

// What any wavetool run costs before it holds an image: the process and its libraries.
void BM_WavetoolStartup(benchmark::State& state) {
  for (auto _ : state)
    check(state, run_wavetool({"--help"}));
  state.counters["peak_MiB"] = static_cast<double>(peak_kib({"--help"}, the_fixture().dir)) / 1024.0;
}

} // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FormWriteToMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FormReadFromMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FileCopyFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WavetoolEmbed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FileReadFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FileReadIntoNewBlockFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CatFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadIntoNewBlockProcessFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CpFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WavetoolInfo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WavetoolStartup)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
