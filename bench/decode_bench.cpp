// Decode throughput of each encoding: our decoder family, through the interface the
// player calls, beside libsndfile decoding the same image from memory (sf_open_virtual,
// then sf_readf_short) and sox's libsox (sox_open_mem_read, then sox_read), in the same
// run. Each image is about ten seconds long.
#include <winmm/format/sound_image.h>
#include <winmm/format/wave_format.h>

#include <benchmark/benchmark.h>
#include <sndfile.h>
#ifdef WAVE_BENCH_HAVE_SOX
#include <sox.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using bytes = std::vector<std::byte>;
constexpr double seconds_per_image = 10;
constexpr double seconds_per_hour = 3600;
// The three decoders are all read in steps of this many frames, so none of them gains from larger
// calls.
constexpr std::size_t period_frames = 1024;

// Overwrites bytes already in the vector, lowest first, and never grows it, so the caller must see
// that at + n is within its size. The value 0x0102 with n = 2 is stored as 02 01.
void put_le(bytes& b, std::size_t at, std::uint32_t v, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i, v >>= 8)
    b[at + i] = static_cast<std::byte>(v & 0xFF);
}

// The returned layout's data points into the image passed in, so that image must stay alive and
// unchanged in size while the layout is used.
winmm::wave_layout layout_of(const bytes& image) {
  auto scanned = winmm::scan_wave_image(image);
  if (auto* bad = std::get_if<winmm::scan_failure>(&scanned))
    throw std::runtime_error(bad->reason);
  return std::get<winmm::wave_layout>(scanned);
}

// The image with its data chunk last and its whole blocks repeated to about ten seconds;
// the sizes, and a fact chunk's count, are made to agree.
bytes lengthened(const bytes& image, double seconds = seconds_per_image) {
  const auto layout = layout_of(image);
  const auto& f = layout.format;
  // The data body's offset in the file, found by pointer difference because the layout views the
  // image's own bytes. Its four-byte size field sits just before it.
  const std::size_t data_at = static_cast<std::size_t>(layout.data.data() - image.data());
  // MPEG frames vary in size: there the whole data chunk, which holds whole frames, repeats.
  const auto per_block = winmm::samples_per_block(f);
  const std::size_t block_bytes = per_block ? f.block_align : layout.data.size();
  // Whole blocks only: a partial block at the end is left out, since repeating it would shift
  // every block after it.
  const std::size_t blocks_held = block_bytes ? layout.data.size() / block_bytes : 0;
  const double seconds_held = winmm::duration_seconds(layout).value_or(0);
  if (blocks_held == 0 || seconds_held <= 0)
    throw std::runtime_error("a fixture without whole blocks or a known duration");
  // The cast rounds down and the one added makes up for it, so the result is longer than asked: a
  // 3 s fixture with 10 s wanted gives 3 + 1 = 4 repeats, 12 s. A fixture that is already long
  // enough is still taken once.
  const auto repeats = static_cast<std::size_t>(seconds / seconds_held) + 1;
  const std::size_t data_bytes = repeats * blocks_held * block_bytes;
  const std::uint64_t frames =
      per_block ? std::uint64_t{*per_block} * repeats * blocks_held : std::uint64_t{layout.fact_samples.value_or(0)} * repeats;

  // Copies everything before the data body, the data chunk's own header included. Chunks that
  // follow the data in the source are dropped, which is what makes data the last one.
  bytes out(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(data_at));
  for (std::size_t i = 0; i < repeats; ++i)
    out.insert(out.end(), layout.data.begin(), layout.data.begin() + static_cast<std::ptrdiff_t>(blocks_held * block_bytes));
  put_le(out, data_at - 4, static_cast<std::uint32_t>(data_bytes), 4);
  // The RIFF size leaves out the eight bytes of its own id and size field.
  put_le(out, 4, static_cast<std::uint32_t>(out.size() - 8), 4);
  // Starts past "RIFF", the size and "WAVE". The bound keeps the count at at + 8 in front of the
  // data body, and it ends the walk at the data header, which lies at data_at - 8. A 20-byte
  // format chunk at 12 moves at by 20 here and by 8 in the loop header, to 40.
  for (std::size_t at = 12; at + 12 <= data_at; at += 8) {
    const bool fact = std::memcmp(&out[at], "fact", 4) == 0;
    const std::uint32_t size = std::to_integer<std::uint32_t>(out[at + 4]) |
                               std::to_integer<std::uint32_t>(out[at + 5]) << 8 |
                               std::to_integer<std::uint32_t>(out[at + 6]) << 16 |
                               std::to_integer<std::uint32_t>(out[at + 7]) << 24;
    if (fact)
      put_le(out, at + 8, static_cast<std::uint32_t>(frames), 4);
    // Chunk bodies are padded to an even length, and the size field does not count the pad byte.
    at += size + (size & 1);
  }
  return out;
}

bytes fixture(const char* relative_path, double seconds = seconds_per_image) {
  std::ifstream in(std::string(WAVE_TEST_DATA) + "/" + relative_path, std::ios::binary);
  std::vector<char> c((std::istreambuf_iterator<char>(in)), {});
  if (c.empty())
    throw std::runtime_error(std::string("cannot read ") + relative_path);
  bytes b(c.size());
  std::memcpy(b.data(), c.data(), c.size());
  return lengthened(b, seconds);
}

// Linear PCM or float: a 44-byte header and a ramp of samples.
bytes linear(std::uint16_t tag, std::uint16_t bits, std::uint16_t channels) {
  constexpr std::uint32_t rate = 44100;
  // Bytes in one frame of all channels: 16-bit stereo gives 4, 24-bit stereo 6.
  const std::uint32_t align = channels * bits / 8u;
  const auto data_bytes = static_cast<std::size_t>(rate * seconds_per_image) * align;
  bytes b(44 + data_bytes);
  // Twenty bytes: the RIFF header, with its size left zero until the next line fills it, then the
  // format chunk's id and its body length of 16.
  std::memcpy(b.data(), "RIFF\0\0\0\0WAVEfmt \x10\0\0\0", 20);
  put_le(b, 4, static_cast<std::uint32_t>(b.size() - 8), 4);
  put_le(b, 20, tag, 2);
  put_le(b, 22, channels, 2);
  put_le(b, 24, rate, 4);
  put_le(b, 28, rate * align, 4);
  put_le(b, 32, align, 2);
  put_le(b, 34, bits, 2);
  std::memcpy(&b[36], "data", 4);
  put_le(b, 40, static_cast<std::uint32_t>(data_bytes), 4);
  for (std::size_t i = 44; i < b.size(); ++i)
    b[i] = static_cast<std::byte>(i * 7 / 5);
  // The byte pattern above would read as arbitrary floats, NaN and huge values among them, so it
  // is replaced by a ramp from -1.0 up to 0.996 that starts again every 500 samples.
  if (tag == winmm::wave_tag::ieee_float)
    for (std::size_t i = 44; i + 4 <= b.size(); i += 4) {
      const float v = static_cast<float>(i % 2000) / 1000.0f - 1.0f;
      std::memcpy(&b[i], &v, 4);
    }
  return b;
}

// One line per encoding.
struct decode_case {
  // Becomes part of the benchmark's name. The prefix "Mpeg" also has an effect: main registers no
  // sox run for such a case.
  const char* name;
  // A function rather than the bytes, so that no file is read and no image built before main asks
  // for it.
  std::function<bytes()> image;
};
const decode_case cases[] = {
    {"PCM16_stereo", [] { return linear(winmm::wave_tag::pcm, 16, 2); }},
    {"PCM24_stereo", [] { return linear(winmm::wave_tag::pcm, 24, 2); }},
    {"Float32_stereo", [] { return linear(winmm::wave_tag::ieee_float, 32, 2); }},
    {"MuLaw_stereo", [] { return fixture("decoders/mulaw_stereo.wav"); }},
    {"ALaw_mono", [] { return fixture("decoders/alaw_mono.wav"); }},
    {"ImaAdpcm_mono_sox", [] { return fixture("decoders/ima_adpcm_sox_mono.wav"); }},
    {"ImaAdpcm_stereo_ffmpeg", [] { return fixture("decoders/ima_adpcm_ffmpeg_stereo.wav"); }},
    {"MsAdpcm_mono_sox", [] { return fixture("decoders/ms_adpcm_sox_mono.wav"); }},
    {"MsAdpcm_stereo_ffmpeg", [] { return fixture("decoders/ms_adpcm_ffmpeg_stereo.wav"); }},
    {"Gsm610_mono", [] { return fixture("gsm_mono.wav"); }},
    {"MpegLayer3_stereo", [] { return fixture("mpeg_layer3_stereo.wav"); }},
    {"MpegLayer2_mono", [] { return fixture("mpeg_layer2_mono.wav"); }},
};

// Takes the frames and seconds of a single pass; the rate counter multiplies by the iterations and
// divides by the time measured. A 10 s image decoded in 5 ms shows as 2000.
void report(benchmark::State& state, std::uint64_t frames, double seconds_of_sound) {
  state.counters["frames"] = static_cast<double>(frames);
  // Seconds of sound decoded per second of work.
  state.counters["x_realtime"] =
      benchmark::Counter(seconds_of_sound * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Parsing the image and making the decoder are inside the timed loop, as opening is for the other
// libraries, so each iteration is a complete decode from the start.
void decode_ours(benchmark::State& state, const bytes& image) {
  std::uint64_t frames = 0;
  double seconds = 0;
  for (auto _ : state) {
    auto parsed = winmm::parse_sound_image(image);
    if (auto* bad = std::get_if<winmm::unplayable>(&parsed)) {
      state.SkipWithError(bad->reason.c_str());
      return;
    }
    const auto& s = std::get<winmm::sound_stream>(parsed);
    std::string error;
    auto decoder = winmm::make_sound_decoder(s, error);
    if (!decoder) {
      state.SkipWithError(error.c_str());
      return;
    }
    std::vector<std::byte> period(period_frames * s.output.frame_bytes);
    // Reset for each pass, so that the count reported is that of one image and not the sum over
    // the iterations.
    frames = 0;
    for (;;) {
      // The whole data chunk is passed every time; the decoder itself remembers how far it has
      // come. Frames are added before the end is tested, because the last call may bring some
      // along with it.
      const auto r = decoder->decode(s.layout.data, period);
      frames += r.frames;
      benchmark::DoNotOptimize(period.data());
      if (r.end)
        break;
    }
    seconds = static_cast<double>(frames) / s.output.rate;
  }
  report(state, frames, seconds);
}

// A line of /proc/self/status in KiB, or -1.
long status_kib(const std::string& field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field + ":", 0) == 0)
      return std::stol(line.substr(field.size() + 1));
  return -1;
}

// An hour of MP3 played through the decoder a period at a time: what the process holds
// grows by the decoder's state, never by the hour of sound it makes (about 600 MiB).
void BM_DecodeMpegHour(benchmark::State& state) {
  // Built before the first memory reading, so that the image counts in the baseline and not in the
  // growth.
  const auto image = fixture("mpeg_layer3_stereo.wav", seconds_per_hour);
  // The temporary stream is closed at the end of this statement, which flushes the write, so the
  // peak is reset before the next line reads the baseline.
  std::ofstream("/proc/self/clear_refs") << "5"; // peak resident size starts again from here
  const long before = status_kib("VmRSS");
  decode_ours(state, image);
  const long peak = status_kib("VmHWM");
  if (before < 0 || peak < 0) {
    state.SkipWithError("cannot read /proc/self/status");
    return;
  }
  state.counters["image_MiB"] = static_cast<double>(image.size()) / (1 << 20);
  state.counters["peak_growth_KiB"] = static_cast<double>(peak - before);
}

// libsndfile's virtual I/O over the image in memory.
struct memory_file {
  const bytes* image;
  // Stays between 0 and the image's size: vio_seek clamps it and vio_read advances it by no more
  // than what is left.
  sf_count_t pos = 0;
};
sf_count_t vio_length(void* user) { return static_cast<sf_count_t>(static_cast<memory_file*>(user)->image->size()); }
// Any whence other than SEEK_SET and SEEK_CUR counts from the end. In a 100-byte image, -10 from
// the end gives 90, and a target of 200 stops at 100.
sf_count_t vio_seek(sf_count_t offset, int whence, void* user) {
  auto* m = static_cast<memory_file*>(user);
  const auto size = static_cast<sf_count_t>(m->image->size());
  const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : size;
  m->pos = std::clamp<sf_count_t>(base + offset, 0, size);
  return m->pos;
}
sf_count_t vio_read(void* out, sf_count_t count, void* user) {
  auto* m = static_cast<memory_file*>(user);
  // Shortens a read that would pass the end; at the end itself n is 0, which tells libsndfile
  // there is no more.
  const auto n = std::min(count, static_cast<sf_count_t>(m->image->size()) - m->pos);
  std::memcpy(out, m->image->data() + m->pos, static_cast<std::size_t>(n));
  m->pos += n;
  return n;
}
sf_count_t vio_write(const void*, sf_count_t, void*) { return 0; }
sf_count_t vio_tell(void* user) { return static_cast<memory_file*>(user)->pos; }

void decode_libsndfile(benchmark::State& state, const bytes& image) {
  SF_VIRTUAL_IO io{vio_length, vio_seek, vio_read, vio_write, vio_tell};
  std::uint64_t frames = 0;
  double seconds = 0;
  for (auto _ : state) {
    // New for each pass, so reading starts at position 0. libsndfile keeps its address, so it must
    // outlive sf_close.
    memory_file file{&image};
    // libsndfile expects a zeroed format field when it opens a file for reading.
    SF_INFO info{};
    SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
    if (!sf) {
      state.SkipWithError(sf_strerror(nullptr));
      return;
    }
    std::vector<short> period(period_frames * static_cast<std::size_t>(info.channels));
    frames = 0;
    // Counts in frames, not samples, which is why the buffer holds period_frames times the
    // channels.
    for (sf_count_t n; (n = sf_readf_short(sf, period.data(), period_frames)) > 0;) {
      frames += static_cast<std::uint64_t>(n);
      benchmark::DoNotOptimize(period.data());
    }
    sf_close(sf);
    seconds = static_cast<double>(frames) / info.samplerate;
  }
  report(state, frames, seconds);
}

#ifdef WAVE_BENCH_HAVE_SOX
// sox decodes to 32-bit samples; reading them a period at a time is its own loop.
void decode_sox(benchmark::State& state, const bytes& image) {
  std::uint64_t frames = 0;
  double seconds = 0;
  for (auto _ : state) {
    sox_format_t* ft = sox_open_mem_read(const_cast<std::byte*>(image.data()), image.size(), nullptr, nullptr, "wav");
    if (!ft) {
      state.SkipWithError("sox cannot open the image");
      return;
    }
    const auto channels = ft->signal.channels;
    std::vector<sox_sample_t> period(period_frames * channels);
    frames = 0;
    // sox_read counts single samples over all channels: a full stereo period returns 2048, which
    // is 1024 frames.
    for (std::size_t n; (n = sox_read(ft, period.data(), period.size())) > 0;) {
      frames += n / channels;
      benchmark::DoNotOptimize(period.data());
    }
    // Must come before sox_close, which frees ft.
    seconds = static_cast<double>(frames) / ft->signal.rate;
    sox_close(ft);
  }
  report(state, frames, seconds);
}
#endif

} // namespace

int main(int argc, char** argv) {
#ifdef WAVE_BENCH_HAVE_SOX
  if (sox_init() != SOX_SUCCESS)
    return 1;
  sox_globals.verbosity = 0;
#endif
  static std::vector<bytes> images; // alive until the benchmarks have run
  // The benchmarks registered below hold references to the elements. Without this reserve a
  // growing vector would move them and leave those references dangling.
  images.reserve(std::size(cases));
  for (const auto& c : cases) {
    const auto& image = images.emplace_back(c.image());
    benchmark::RegisterBenchmark((std::string("BM_Decode/") + c.name + "/ours").c_str(),
                                 [&image](benchmark::State& s) { decode_ours(s, image); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("BM_Decode/") + c.name + "/libsndfile").c_str(),
                                 [&image](benchmark::State& s) { decode_libsndfile(s, image); })
        ->Unit(benchmark::kMillisecond);
#ifdef WAVE_BENCH_HAVE_SOX
    // sox's WAV reader takes no MPEG.
    if (std::string_view(c.name).starts_with("Mpeg"))
      continue;
    benchmark::RegisterBenchmark((std::string("BM_Decode/") + c.name + "/sox").c_str(),
                                 [&image](benchmark::State& s) { decode_sox(s, image); })
        ->Unit(benchmark::kMillisecond);
#endif
  }
  // One iteration, fixed, so the library makes no trial runs to find a count; the function builds
  // its hour-long image anew whenever it is called.
  benchmark::RegisterBenchmark("BM_DecodeMpegHour/ours", BM_DecodeMpegHour)->Unit(benchmark::kMillisecond)->Iterations(1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
#ifdef WAVE_BENCH_HAVE_SOX
  sox_quit();
#endif
  return 0;
}
