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
                   "HasWaveData = True\nSamplesPerSecond = 44100\nWaveSize = 12\nWaveLoadFile = ''\n"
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
