// Sounds last as long as their encoder meant: a fact chunk ends a compressed sound inside
// its last block, a cut last block plays what it holds, and a loop joins pass to pass
// with none of the padding between.
// ALSA writes into a FIFO that the test reads, so a loop can be heard over many passes.
#include <alsa_sandbox.h>
#include <decoding.h>
#include <held_playback.h>
#include <wav_builder.h>

#include <vcl/Memory.h>
#include <winmm/PlaySound.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>

namespace {

using namespace test_support;

constexpr DWORD async_memory = SND_MEMORY | SND_NODEFAULT | SND_ASYNC;
const std::string& fifo = route_alsa(alsa_route::CaptureFifo);

bytes fact_chunk(std::uint32_t samples) {
  bytes body;
  put_u32(body, samples);
  return chunk("fact", body);
}

// The fixture's format and data, with a fact chunk of this count.
bytes with_fact(const bytes& image, std::uint32_t samples) {
  const auto layout = layout_of(image);
  return riff("WAVE", {fmt_chunk_of(layout.format), fact_chunk(samples), chunk("data", layout.data)});
}

bytes first_frames(const bytes& pcm, std::size_t frames, std::size_t frame_bytes) {
  return bytes(pcm.begin(), pcm.begin() + static_cast<std::ptrdiff_t>(frames * frame_bytes));
}

struct length_case {
  const char* name;
  bytes image;
  bytes played; // one pass
  std::string warning;
};

// Sox's files pad the last block and count the sound in the fact chunk; others get a fact
// that ends inside a block, or one the data cannot hold, which is not believed.
std::vector<length_case> length_cases() {
  const bytes ima = test_data("decoders/ima_adpcm_sox_mono.wav"); // fact 800 of 1010
  const bytes ms = test_data("decoders/ms_adpcm_sox_stereo.wav"); // fact 800 of 1000
  const bytes ima_ffmpeg = test_data("decoders/ima_adpcm_ffmpeg_stereo.wav");
  const bytes ima_ffmpeg_ref = test_data("decoders/ima_adpcm_ffmpeg_stereo.s16");
  const bytes gsm = test_data("gsm_mono.wav");
  const bytes gsm_ref = test_data("gsm_mono.s16");
  const bytes mulaw = test_data("decoders/mulaw_stereo.wav");
  const bytes mulaw_ref = test_data("decoders/mulaw_stereo.s16");
  const bytes damaged = test_data("odd_files/ima_step_index_mono.wav"); // fact 800, block 1 repaired
  return {
      {"ImaAdpcmBySox", ima, first_frames(test_data("decoders/ima_adpcm_sox_mono.s16"), 800, 2), ""},
      {"MsAdpcmBySox", ms, first_frames(test_data("decoders/ms_adpcm_sox_stereo.s16"), 800, 4), ""},
      {"ImaAdpcmFactInsideTheBlock", with_fact(ima_ffmpeg, 333), first_frames(ima_ffmpeg_ref, 333, 4), ""},
      {"ImaAdpcmFactBeyondTheData", with_fact(ima_ffmpeg, 5000), ima_ffmpeg_ref, ""},
      {"Gsm", with_fact(gsm, 3001), first_frames(gsm_ref, 3001, 2), ""},
      {"MuLaw", with_fact(mulaw, 555), first_frames(mulaw_ref, 555, 4), ""},
      {"ImaAdpcmShorterThanOneBlock", with_data(ima, layout_of(ima).data.first(100)),
       first_frames(test_data("decoders/ima_adpcm_sox_mono.s16"), 193, 2),
       "the last block is cut short to 100 of its 256 bytes, and what it holds plays"},
      {"DamageBeforeTheFactIsStillTold", damaged, first_frames(test_data("odd_files/ima_step_index_mono.s16"), 800, 2),
       "block 1 (a step index of 200, above 88, taken as 0) was damaged and repaired"},
  };
}

// From a GetMem block, as a component holds it.
class held_image {
public:
  explicit held_image(const bytes& image) : m_block(GetMem(image.size())) {
    std::memcpy(m_block, image.data(), image.size());
  }
  held_image(const held_image&) = delete;
  held_image& operator=(const held_image&) = delete;
  ~held_image() {
    release_sound_image(m_block);
    FreeMem(m_block);
  }
  LPCSTR sound() const { return static_cast<LPCSTR>(m_block); }

private:
  void* m_block;
};

class PlayLength : public ::testing::TestWithParam<length_case> {
protected:
  fifo_reader reader{fifo};
};
void PrintTo(const length_case& c, std::ostream* os) { *os << c.name; }

TEST_P(PlayLength, PlaysToTheEndTheEncoderMeant) {
  const auto& c = GetParam();
  held_image image(c.image);
  ASSERT_NE(PlaySoundA(image.sound(), nullptr, async_memory), 0);
  EXPECT_EQ(read_to_end(reader), c.played);
  EXPECT_EQ(last_sound_status().error, "");
  EXPECT_EQ(last_sound_status().warning, c.warning);
}

TEST_P(PlayLength, LoopsWithoutAGapAtTheSeam) {
  const auto& c = GetParam();
  const std::size_t pass = c.played.size();
  held_image image(c.image);
  ASSERT_NE(PlaySoundA(image.sound(), nullptr, async_memory | SND_LOOP), 0);
  bytes got = reader.read_at_least(4 * pass + 1);
  ASSERT_GT(got.size(), 4 * pass);
  EXPECT_NE(PlaySoundA(nullptr, nullptr, 0), 0);
  append(got, read_to_end(reader));
  // Of every encoding: only the length of the fade is checked here.
  EXPECT_TRUE(starts_with_fading(repeated(c.played, got.size()), got, fade_samples::Unchecked));
}

INSTANTIATE_TEST_SUITE_P(Sounds, PlayLength, ::testing::ValuesIn(length_cases()),
                         [](const auto& test) { return std::string(test.param.name); });

// The chunks of a sound rebuilt with headers a streaming writer leaves behind: a RIFF size
// of `riff_size`, and a data chunk that declares 0 bytes when `zero_data`.
bytes with_headers(const bytes& image, std::optional<std::uint32_t> riff_size, bool zero_data) {
  const auto layout = layout_of(image);
  const bytes fmt = fmt_chunk_of(layout.format);
  bytes fact;
  if (layout.fact_samples)
    fact = fact_chunk(static_cast<std::uint32_t>(*layout.fact_samples));
  const bytes data = zero_data ? chunk_declaring("data", 0, layout.data) : chunk("data", layout.data);
  return riff_size ? riff_declaring(*riff_size, "WAVE", {fmt, fact, data}) : riff("WAVE", {fmt, fact, data});
}

const std::string zero_data_warning = "the data chunk declares 0 bytes, but {n} follow it; they were taken as its data";
const std::string short_riff_warning =
    "the RIFF header declares {riff} bytes, fewer than its chunks hold; they were read to the end of the file";

std::string filled(std::string text, const std::string& key, std::size_t value) {
  if (const auto at = text.find(key); at != std::string::npos)
    text.replace(at, key.size(), std::to_string(value));
  return text;
}

// Every encoding, each header lie alone and both together: the sound plays as the honest
// file does, and the warning says what was read otherwise.
std::vector<length_case> lying_header_cases() {
  const char* fixtures[] = {"decoders/ima_adpcm_sox_stereo.wav", "decoders/ms_adpcm_ffmpeg_mono.wav",
                            "decoders/mulaw_stereo.wav", "decoders/alaw_mono.wav", "gsm_mono.wav",
                            "mpeg_layer3_stereo.wav", "mpeg_layer2_mono.wav"};
  std::vector<length_case> cases;
  const auto add = [&](const char* name, const bytes& honest, bytes lying, std::string warning) {
    cases.push_back({name, std::move(lying), decode_all(honest, 4096).pcm, std::move(warning)});
  };
  for (const char* fixture : fixtures) {
    const bytes honest = test_data(fixture);
    const auto held = layout_of(honest).data.size();
    const auto zero = filled(zero_data_warning, "{n}", held);
    add(fixture, honest, with_headers(honest, std::nullopt, true), zero);
    add(fixture, honest, with_headers(honest, 0, false), filled(short_riff_warning, "{riff}", 0));
    add(fixture, honest, with_headers(honest, 20, true), filled(short_riff_warning, "{riff}", 20) + "; " + zero);
  }
  const bytes pcm = pcm_wav({1, 2, 8000, 32000, 4, 16}, pattern(4000, 3));
  add("pcm", pcm, with_headers(pcm, std::nullopt, true), filled(zero_data_warning, "{n}", 4000));
  add("pcm", pcm, with_headers(pcm, 36, true),
      filled(short_riff_warning, "{riff}", 36) + "; " + filled(zero_data_warning, "{n}", 4000));
  const bytes floats = pcm_wav({3, 1, 8000, 32000, 4, 32}, pattern(4000, 4));
  add("float", floats, with_headers(floats, 4, false), filled(short_riff_warning, "{riff}", 4));
  return cases;
}

INSTANTIATE_TEST_SUITE_P(LyingHeaders, PlayLength, ::testing::ValuesIn(lying_header_cases()),
                         [](const auto& test) { return "Case" + std::to_string(test.index); });

// The fixture's format and data in an RF64 or BW64 file, its fact count moved to ds64.
bytes as_rf64(const bytes& image, std::string_view container) {
  const auto layout = layout_of(image);
  return rf64(container, fmt_chunk_of(layout.format), layout.data, layout.fact_samples.value_or(0), layout.data.size());
}

// Every encoding in an RF64 file, as ffmpeg -rf64 always writes it, plays as the RIFF file does.
std::vector<length_case> rf64_cases() {
  std::vector<length_case> cases;
  const auto add = [&](const char* name, const bytes& image, std::string_view container) {
    cases.push_back({name, as_rf64(image, container), decode_all(image, 4096).pcm, ""});
  };
  add("Pcm", pcm_wav({1, 2, 8000, 32000, 4, 16}, pattern(4000, 5)), "RF64");
  add("PcmBw64", pcm_wav({1, 1, 8000, 24000, 3, 24}, pattern(3000, 6)), "BW64");
  add("Float", pcm_wav({3, 2, 8000, 64000, 8, 32}, pattern(4000, 7)), "RF64");
  add("MuLaw", test_data("decoders/mulaw_stereo.wav"), "RF64");
  add("ALaw", test_data("decoders/alaw_mono.wav"), "BW64");
  add("ImaAdpcm", test_data("decoders/ima_adpcm_sox_stereo.wav"), "RF64");
  add("MsAdpcm", test_data("decoders/ms_adpcm_sox_mono.wav"), "RF64");
  add("Gsm", test_data("gsm_mono.wav"), "RF64");
  add("Mpeg", test_data("mpeg_layer3_stereo.wav"), "RF64");
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Rf64, PlayLength, ::testing::ValuesIn(rf64_cases()),
                         [](const auto& test) { return std::string(test.param.name); });

// A data chunk that truly holds nothing, followed by another chunk, is not the sound's data.
TEST(PlayZeroDataSize, AChunkAfterAnEmptyDataChunkIsNoSound) {
  bytes list;
  append(list, to_bytes("INFO"));
  append(list, chunk("ISFT", to_bytes("writer")));
  const bytes image = riff("WAVE", {fmt_chunk({1, 1, 8000, 16000, 2, 16}), chunk("data", {}), chunk("LIST", list)});
  EXPECT_TRUE(layout_of(image).data.empty());
  EXPECT_FALSE(layout_of(image).data_size_zero);
}

} // namespace
