// Loading a WAV file through TWave beside the floor (a bare read() into a fresh
// page-aligned buffer) and beside the loaders users pick today, where present.
#include <Wave.h>

#include <vcl/Memory.h>
#include <vcl/Streams.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef WAVE_BENCH_HAVE_SDL2
#include <SDL2/SDL.h>
#endif
#ifdef WAVE_BENCH_HAVE_SNDFILE
#include <sndfile.h>
#endif

namespace {

constexpr std::int64_t KiB = 1024, MiB = 1024 * KiB;

std::vector<char> make_wav(std::int64_t total) {
  std::vector<char> b(static_cast<std::size_t>(total));
  auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&b[at], &v, 4); };
  auto put16 = [&](std::size_t at, std::uint16_t v) { std::memcpy(&b[at], &v, 2); };
  std::memcpy(&b[0], "RIFF", 4);
  put32(4, static_cast<std::uint32_t>(total - 8));
  std::memcpy(&b[8], "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);
  put16(22, 2);
  put32(24, 44100);
  put32(28, 176400);
  put16(32, 4);
  put16(34, 16);
  std::memcpy(&b[36], "data", 4);
  put32(40, static_cast<std::uint32_t>(total - 44));
  for (std::size_t i = 44; i < b.size(); ++i)
    b[i] = static_cast<char>(i * 7);
  return b;
}

// One file per size, written once and read once so that it sits in the page cache.
const std::string& wav_file(std::int64_t size) {
  static std::map<std::int64_t, std::string> files;
  auto& path = files[size];
  if (path.empty()) {
    path = (std::filesystem::temp_directory_path() / ("wave-bench-" + std::to_string(getpid()) + "-" +
                                                       std::to_string(size) + ".wav"))
               .string();
    auto b = make_wav(size);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::write(fd, b.data(), b.size()) != static_cast<ssize_t>(b.size()))
      std::abort();
    ::close(fd);
    std::atexit([] {
      for (auto& [s, p] : files)
        std::filesystem::remove(p);
    });
  }
  return path;
}

void set_bytes(benchmark::State& state) {
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// A bare read() of the whole file into a block from allocate, released with release.
template <class Allocate, class Release>
void read_floor(benchmark::State& state, Allocate allocate, Release release) {
  const auto& path = wav_file(state.range(0));
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    ::fstat(fd, &st);
    void* buf = allocate(static_cast<std::size_t>(st.st_size));
    auto n = ::read(fd, buf, static_cast<std::size_t>(st.st_size));
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(buf);
    ::close(fd);
    release(buf);
  }
  set_bytes(state);
}

void BM_Floor_ReadAligned(benchmark::State& state) {
  read_floor(
      state,
      [](std::size_t size) {
        void* buf = nullptr;
        if (posix_memalign(&buf, 4096, size) != 0)
          std::abort();
        return buf;
      },
      [](void* buf) { std::free(buf); });
}

// The same read into a block from the platform allocator, which asks for huge pages:
// what is left between this and TWave is the component's own cost.
void BM_Floor_ReadIntoGetMemBlock(benchmark::State& state) { read_floor(state, GetMem, FreeMem); }

void BM_TWave_LoadFromFile(benchmark::State& state) {
  const auto& path = wav_file(state.range(0));
  TWave wave(nullptr);
  for (auto _ : state) {
    wave.LoadFromFile(path);
    benchmark::DoNotOptimize(wave.WaveSize());
    wave.CleanUp();
  }
  set_bytes(state);
}

// A stream that holds only the header and claims the rest, and notes when the image has
// been handed over: the component's work after that point is the parse alone.
class header_only_stream : public TStream {
public:
  header_only_stream(const std::vector<char>& header, std::int64_t size) : m_header(header), m_size(size) {}
  std::int32_t Read(void* Buffer, std::int32_t Count) override {
    std::memcpy(Buffer, m_header.data(), std::min(m_header.size(), static_cast<std::size_t>(Count)));
    m_pos += Count;
    m_read_done = std::chrono::steady_clock::now();
    return Count;
  }
  std::int32_t Write(const void*, std::int32_t) override { return 0; }
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override {
    m_pos = Origin == TSeekOrigin::soBeginning ? Offset : Origin == TSeekOrigin::soCurrent ? m_pos + Offset : m_size + Offset;
    return m_pos;
  }
  std::chrono::steady_clock::time_point read_done() const noexcept { return m_read_done; }

private:
  const std::vector<char>& m_header;
  std::int64_t m_size;
  std::int64_t m_pos = 0;
  std::chrono::steady_clock::time_point m_read_done;
};

std::vector<char> header_of(std::int64_t total) {
  auto header = make_wav(64);
  const std::uint32_t riff = static_cast<std::uint32_t>(total - 8), body = static_cast<std::uint32_t>(total - 44);
  std::memcpy(&header[4], &riff, 4);
  std::memcpy(&header[40], &body, 4);
  header.resize(44);
  return header;
}

// Allocating the image block (page faults on the header included) and parsing it.
void BM_TWave_AllocateAndParse(benchmark::State& state) {
  const auto header = header_of(state.range(0));
  TWave wave(nullptr);
  for (auto _ : state) {
    header_only_stream s(header, state.range(0));
    wave.LoadFromStream(s);
    benchmark::DoNotOptimize(wave.WaveSize());
    wave.CleanUp();
  }
}

// The parse alone: from the moment the image is in its block to the load's return.
void BM_TWave_ParseOnly(benchmark::State& state) {
  const auto header = header_of(state.range(0));
  TWave wave(nullptr);
  for (auto _ : state) {
    header_only_stream s(header, state.range(0));
    wave.LoadFromStream(s);
    const auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(wave.WaveSize());
    state.SetIterationTime(std::chrono::duration<double>(end - s.read_done()).count());
    wave.CleanUp();
  }
}

#ifdef WAVE_BENCH_HAVE_SDL2
void BM_SDL2_LoadWAV(benchmark::State& state) {
  const auto& path = wav_file(state.range(0));
  for (auto _ : state) {
    SDL_AudioSpec audio;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV(path.c_str(), &audio, &buf, &len))
      state.SkipWithError(SDL_GetError());
    benchmark::DoNotOptimize(buf);
    SDL_FreeWAV(buf);
  }
  set_bytes(state);
}
BENCHMARK(BM_SDL2_LoadWAV)->Arg(1 * KiB)->Arg(256 * MiB)->Unit(benchmark::kMicrosecond);
#endif

#ifdef WAVE_BENCH_HAVE_SNDFILE
void BM_Sndfile_OpenReadRaw(benchmark::State& state) {
  const auto& path = wav_file(state.range(0));
  for (auto _ : state) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
      state.SkipWithError(sf_strerror(nullptr));
      break;
    }
    auto bytes = static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels) * 2;
    auto* buf = static_cast<char*>(std::malloc(bytes));
    benchmark::DoNotOptimize(sf_read_raw(f, buf, static_cast<sf_count_t>(bytes)));
    std::free(buf);
    sf_close(f);
  }
  set_bytes(state);
}
BENCHMARK(BM_Sndfile_OpenReadRaw)->Arg(1 * KiB)->Arg(256 * MiB)->Unit(benchmark::kMicrosecond);
#endif

BENCHMARK(BM_Floor_ReadAligned)->Arg(1 * KiB)->Arg(256 * MiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Floor_ReadIntoGetMemBlock)->Arg(1 * KiB)->Arg(256 * MiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TWave_LoadFromFile)->Arg(1 * KiB)->Arg(256 * MiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TWave_AllocateAndParse)->Arg(1 * KiB)->Arg(1 * MiB)->Arg(256 * MiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TWave_ParseOnly)
    ->Arg(1 * KiB)
    ->Arg(1 * MiB)
    ->Arg(256 * MiB)
    ->UseManualTime()
    ->Iterations(20000) // each one still allocates the block; a count set by parse time alone would take minutes
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
