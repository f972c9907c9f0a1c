// The wave parser through TWave::LoadFromFile: what is accepted, what is refused and
// with which message, and what each outcome leaves in the component.
#include <Wave.h>

#include "wav_builder.h"

#include <gtest/gtest.h>

namespace {

using namespace test_support;

// What the component should report after a load, all as signed integers, so 32-bit fields in the
// file with the top bit set are expected as negative numbers.
struct values {
  int channels, rate, byte_rate, align, bits, data_size;
};

// One image and its outcome. The values are checked for refused images too, because a failed parse
// may already have stored the format.
struct parse_case {
  const char* name;
  bytes image;
  std::string error; // empty: parses
  values expect;
};

const format cd{1, 2, 44100, 176400, 4, 16};
const format mono8{1, 1, 8000, 8000, 1, 8};
// Serves both a parsed image with an empty data chunk and the refusals where the format was read
// but no data chunk was found after it.
const values cd_values{2, 44100, 176400, 4, 16, 0};
// Expected whenever parsing stops before a complete format has been read.
const values zero{0, 0, 0, 0, 0, 0};

// A body of 3 bytes needs a pad byte, so the next chunk header lies 8 + 3 + 1 = 12 bytes on. A
// parser that skipped only 11 would misread every later chunk.
bytes odd_chunk() { return chunk("junk", pattern(3)); }

// The accepted images come first, then the refused ones in the order the parser can fail: no wave
// form, no format chunk, format not readable in full, format under 16 bytes, no data chunk. The
// search for data starts after the format chunk, so DataBeforeFormat is refused although both
// chunks are there.
std::vector<parse_case> cases() {
  auto samples = pattern(10);
  // The RIFF size counts the form type and the chunks. Declaring 4 covers "WAVE" alone, so the
  // format is out of reach; 28 is 4 + 8 + 16 and ends right after the format chunk, so only the
  // data is. Sizes of the data chunk are kept as declared: 1000 stays 1000 with 4 bytes present,
  // and 0xFFFFFFF0 reads as -16. An empty data chunk is just its 8-byte header, so cutting one
  // byte leaves 7 and it no longer counts as found.
  return {
      {"EmptyDataChunk", pcm_wav(mono8, {}), "", {1, 8000, 8000, 1, 8, 0}},
      {"TenSamples", pcm_wav(cd, samples), "", {2, 44100, 176400, 4, 16, 10}},
      {"FortyByteFormatChunk", riff("WAVE", {fmt_chunk(cd, 24), chunk("data", samples)}), "", {2, 44100, 176400, 4, 16, 10}},
      {"FloatTagNotKept", pcm_wav({3, 2, 44100, 352800, 8, 32}, {}), "", {2, 44100, 352800, 8, 32, 0}},
      {"OtherChunksBetween", riff("WAVE", {fmt_chunk(cd), chunk("fact", pattern(4)), chunk("LIST", pattern(6)), chunk("data", samples)}), "", {2, 44100, 176400, 4, 16, 10}},
      {"OddChunkWithPadByte", riff("WAVE", {fmt_chunk(cd), odd_chunk(), chunk("data", samples)}), "", {2, 44100, 176400, 4, 16, 10}},
      {"ChunksBeforeFormat", riff("WAVE", {chunk("bext", pattern(5)), fmt_chunk(cd), chunk("data", {})}), "", cd_values},
      {"TopBitRateReadsNegative", pcm_wav({1, 1, 0x80000000u, 0xFFFFFFFFu, 1, 8}, {}), "", {1, INT32_MIN, -1, 1, 8, 0}},
      {"DataSizeBeyondImageKeptAsDeclared", riff("WAVE", {fmt_chunk(cd), chunk_declaring("data", 1000, pattern(4))}), "", {2, 44100, 176400, 4, 16, 1000}},
      {"DataSizeTopBitReadsNegative", riff("WAVE", {fmt_chunk(cd), chunk_declaring("data", 0xFFFFFFF0u, {})}), "", {2, 44100, 176400, 4, 16, -16}},
      {"SecondRiffIsTheWave", [] { auto b = riff("AVI ", {chunk("strh", pattern(8))}); append(b, pcm_wav(cd, {})); return b; }(), "", cd_values},

      {"NotRiff", to_bytes("This is not a wave file at all."), "Not a valid Wave File", zero},
      {"OtherFormType", riff("AVI ", {fmt_chunk(cd), chunk("data", {})}), "Not a valid Wave File", zero},
      {"LowerCaseRiff", [] { auto b = pcm_wav(cd, {}); b[0] = std::byte{'r'}; return b; }(), "Not a valid Wave File", zero},
      {"HeaderOnly", to_bytes("RIFF"), "Not a valid Wave File", zero},
      {"NoFormatChunk", riff("WAVE", {chunk("data", samples)}), "Wave format chunk not found", zero},
      {"FormatIdInCapitals", riff("WAVE", {chunk("FMT ", fmt_body(cd)), chunk("data", {})}), "Wave format chunk not found", zero},
      {"FormatOutsideRiffSize", riff_declaring(4, "WAVE", {fmt_chunk(cd), chunk("data", {})}), "Wave format chunk not found", zero},
      {"CutInsideFormatBody", [] { auto b = riff("WAVE", {fmt_chunk(cd)}); b.resize(b.size() - 6); return b; }(), "Read of format chunk failed", zero},
      {"FormatClaimsFourGigabytes", riff("WAVE", {chunk_declaring("fmt ", 0xFFFFFFFFu, fmt_body(cd))}), "Read of format chunk failed", zero},
      {"FormatShorterThanSixteen", riff("WAVE", {chunk("fmt ", pattern(14)), chunk("data", {})}), "Wave format chunk too short", zero},
      {"NoDataChunk", riff("WAVE", {fmt_chunk(cd)}), "Wave data chunk not found", cd_values},
      {"DataBeforeFormat", riff("WAVE", {chunk("data", samples), fmt_chunk(cd)}), "Wave data chunk not found", cd_values},
      {"DataOutsideRiffSize", riff_declaring(28, "WAVE", {fmt_chunk(cd), chunk("data", {})}), "Wave data chunk not found", cd_values},
      {"DataHeaderCutShort", [] { auto b = riff("WAVE", {fmt_chunk(cd), chunk("data", {})}); b.resize(b.size() - 1); return b; }(), "Wave data chunk not found", cd_values},
  };
}

class ParseTest : public testing::TestWithParam<parse_case> {};

TEST_P(ParseTest, OutcomeAndValues) {
  const auto& c = GetParam();
  temp_file file(c.image);
  TWave wave(nullptr);
  if (c.error.empty()) {
    ASSERT_NO_THROW(wave.LoadFromFile(file.path()));
    EXPECT_TRUE(wave.HasWaveData());
  } else {
    // The message is compared in full, since it is what tells one stage of failure from another.
    try {
      wave.LoadFromFile(file.path());
      FAIL() << "no EWave raised";
    } catch (const EWave& e) {
      EXPECT_EQ(e.Message(), c.error);
    }
    EXPECT_FALSE(wave.HasWaveData());
    EXPECT_TRUE(wave.SampleData().empty());
  }
  // Parsed or not, the bytes stay held exactly as read.
  EXPECT_EQ(bytes(wave.Image().begin(), wave.Image().end()), c.image);
  // Checked on both paths: after "Wave data chunk not found" the format values remain, while after
  // an earlier failure they are all zero.
  EXPECT_EQ(wave.Channels(), c.expect.channels);
  EXPECT_EQ(wave.SamplesPerSecond(), c.expect.rate);
  EXPECT_EQ(wave.AvgBytesPerSecond(), c.expect.byte_rate);
  EXPECT_EQ(wave.BlockAlign(), c.expect.align);
  EXPECT_EQ(wave.BitsPerSample(), c.expect.bits);
  EXPECT_EQ(wave.WaveSize(), c.expect.data_size);
}

// GoogleTest builds the test names from these, so each must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Images, ParseTest, testing::ValuesIn(cases()),
                         [](const auto& p) { return std::string(p.param.name); });

// The odd chunk in front shifts the data by a padded length, and 11 samples need a pad byte of
// their own before "tail". The span must have exactly 11 bytes, with neither the pad nor the next
// chunk in it.
TEST(Parse, SampleDataIsTheDataChunkBodyInPlace) {
  auto samples = pattern(11);
  auto image = riff("WAVE", {fmt_chunk(cd), odd_chunk(), chunk("data", samples), chunk("tail", pattern(2))});
  temp_file file(image);
  TWave wave(nullptr);
  wave.LoadFromFile(file.path());
  auto data = wave.SampleData();
  EXPECT_EQ(bytes(data.begin(), data.end()), samples);
  // Both ends must lie within Image, which shows that SampleData is a view into the held bytes and
  // not a copy.
  EXPECT_GE(data.data(), wave.Image().data());
  EXPECT_LE(data.data() + data.size(), wave.Image().data() + wave.Image().size());
}

// WaveSize repeats the 1000 the header declares, but the span is cut to the 4 bytes really there,
// so a caller walking it cannot run past the image. Code that reads samples must take its length
// from the span, not from WaveSize.
TEST(Parse, SampleDataStopsAtTheEndOfTheImage) {
  auto image = riff("WAVE", {fmt_chunk(cd), chunk_declaring("data", 1000, pattern(4))});
  temp_file file(image);
  TWave wave(nullptr);
  wave.LoadFromFile(file.path());
  EXPECT_EQ(wave.WaveSize(), 1000);
  EXPECT_EQ(wave.SampleData().size(), 4u);
}

} // namespace
