// wavetool info as a user meets it: output, messages and exit codes.
#include "run_program.h"
#include "wav_builder.h"

#include <gtest/gtest.h>

namespace {

using namespace test_support;

program_result wavetool(const std::vector<std::string>& args) { return run_program(WAVETOOL_PATH, args); }

TEST(WavetoolInfo, PrintsThePublishedPropertiesInOrder) {
  temp_file file(pcm_wav({1, 2, 44100, 176400, 4, 16}, pattern(12)));
  auto r = wavetool({"info", file.path()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "AvgBytesPerSecond = 176400\nBitsPerSample = 16\nBlockAlign = 4\nChannels = 2\n"
                   "HasWaveData = True\nSamplesPerSecond = 44100\nWaveSize = 12\nWaveLoadFile = ''\nLoop = False\n"
                   "Encoding = PCM\nDuration = 0.000068\n");
  EXPECT_EQ(r.err, "");
}

TEST(WavetoolInfo, ParseFailureShowsWhatTheParseKept) {
  temp_file file(riff("WAVE", {fmt_chunk({1, 1, 8000, 16000, 2, 16})}));
  auto r = wavetool({"info", file.path()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "wavetool info: " + file.path() + ": Wave data chunk not found\n");
  EXPECT_NE(r.out.find("SamplesPerSecond = 8000\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("HasWaveData = False\n"), std::string::npos) << r.out;
}

TEST(WavetoolInfo, UnreadableFileExitsTwoAndSaysWhy) {
  auto r = wavetool({"info", "/nonexistent/sound.wav"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("/nonexistent/sound.wav"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST(Wavetool, HelpAndUsageErrors) {
  auto help = wavetool({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("Usage: wavetool"), std::string::npos);
  auto info_help = wavetool({"info", "--help"});
  EXPECT_EQ(info_help.exit_code, 0);
  EXPECT_NE(info_help.out.find("Usage: wavetool info"), std::string::npos);
  EXPECT_EQ(wavetool({}).exit_code, 64);
  EXPECT_EQ(wavetool({"bogus"}).exit_code, 64);
  EXPECT_EQ(wavetool({"info"}).exit_code, 64);
}

} // namespace

namespace {

struct encoding_case {
  const char* label;
  bytes file;
  std::string tail; // the lines after the published properties
};

bytes format_with(const format& f, std::initializer_list<std::uint16_t> extra_words, const bytes& more = {}) {
  bytes body = fmt_body(f);
  for (auto w : extra_words)
    put_u16(body, w);
  append(body, more);
  return chunk("fmt ", body);
}

bytes fact(std::uint32_t samples) {
  bytes b;
  put_u32(b, samples);
  return chunk("fact", b);
}

// The sub-format GUID of WAVE_FORMAT_EXTENSIBLE for PCM: the tag, then the fixed tail.
bytes pcm_subformat() {
  bytes b;
  put_u16(b, 16);         // valid bits
  put_u32(b, 3);          // front left and right
  put_u32(b, 1);          // PCM
  for (int v : {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
    b.push_back(static_cast<std::byte>(v));
  return b;
}

class WavetoolInfoEncoding : public testing::TestWithParam<encoding_case> {};

TEST_P(WavetoolInfoEncoding, ComesFromTheImageAndTheDurationFromTheDataItHolds) {
  temp_file file(GetParam().file);
  auto r = wavetool({"info", file.path()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string last_property = "Loop = False\n";
  const auto tail = r.out.substr(r.out.find(last_property) + last_property.size());
  EXPECT_EQ(tail, GetParam().tail);
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, WavetoolInfoEncoding,
    testing::Values(
        encoding_case{"MuLaw", riff("WAVE", {fmt_chunk({7, 1, 8000, 8000, 1, 8}), chunk("data", pattern(80))}),
                      "Encoding = µ-law\nDuration = 0.01\n"},
        encoding_case{"ImaAdpcmFromFact",
                      riff("WAVE", {format_with({0x11, 1, 8000, 4055, 256, 4}, {2, 505}), fact(1000),
                                    chunk("data", pattern(512))}),
                      "Encoding = IMA ADPCM\nDuration = 0.125\n"},
        encoding_case{"GsmFromWholeBlocks",
                      riff("WAVE", {format_with({0x31, 1, 8000, 1625, 65, 0}, {2, 320}), chunk("data", pattern(150))}),
                      "Encoding = GSM 6.10\nDuration = 0.08\n"},
        encoding_case{"MpegWithoutFactHasNoDuration",
                      riff("WAVE", {format_with({0x55, 1, 44100, 16000, 1, 0}, {0}), chunk("data", pattern(100))}),
                      "Encoding = MPEG layer 3\n"},
        encoding_case{"ExtensibleShowsItsSubformat",
                      riff("WAVE", {format_with({0xFFFE, 2, 44100, 176400, 4, 16}, {22}, pcm_subformat()),
                                    chunk("data", pattern(40))}),
                      "Encoding = PCM (extensible)\nDuration = 0.000227\n"},
        encoding_case{"UnknownTag",
                      riff("WAVE", {fmt_chunk({0x1234, 1, 8000, 8000, 1, 8}), chunk("data", pattern(8))}),
                      "Encoding = unknown (tag 0x1234)\n"}),
    [](const auto& test) { return std::string(test.param.label); });

} // namespace
