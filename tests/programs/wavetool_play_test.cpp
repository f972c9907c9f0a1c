// wavetool play as a user meets it: the sound reaches ALSA whole, and every way it
// cannot has its message and exit code.
#include "alsa_sandbox.h"
#include "run_program.h"
#include "wav_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace test_support;

// Inherited by every wavetool this test starts.
const std::string& capture_file = route_alsa(alsa_route::CaptureFile);
const format s16_stereo{1, 2, 22050, 88200, 4, 16};

program_result wavetool(const std::vector<std::string>& args) { return run_program(WAVETOOL_PATH, args); }

TEST(WavetoolPlay, PlaysTheFileToTheEndAndSaysNothing) {
  const bytes samples = pattern(4 * 5000, 3);
  temp_file file(pcm_wav(s16_stereo, samples));
  auto r = wavetool({"play", file.path()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");
  auto got = take_capture(capture_file);
  EXPECT_EQ(got.rate, 22050u);
  EXPECT_EQ(got.channels, 2u);
  EXPECT_EQ(got.samples, samples);
}

TEST(WavetoolPlay, FileTWaveRejectsIsStillPlayedAndExitsOne) {
  const bytes samples = pattern(4 * 500, 4);
  temp_file file(riff("WAVE", {chunk("data", samples), fmt_chunk(s16_stereo)}));
  auto r = wavetool({"play", file.path()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "Wave data chunk not found\n");
  EXPECT_EQ(take_capture(capture_file).samples, samples);
}

TEST(WavetoolPlay, EncodingThePlayerDoesNotTakeExitsThree) {
  temp_file file(pcm_wav({2, 1, 8000, 4000, 256, 4}, pattern(512)));
  auto r = wavetool({"play", file.path()});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.err, "wavetool: nothing was played: not a playable wave image: format tag 2 with 4 bits per sample "
                   "is not an encoding the player knows\n");
  EXPECT_EQ(take_capture(capture_file).samples.size(), 0u);
}

TEST(WavetoolPlay, NoSoundDeviceExitsThreeWithOneLineOfItsOwn) {
  temp_file conf(to_bytes("pcm.default { type hw card \"NoSuchCardForWaveTests\" }\n"), "asound.conf");
  temp_file file(pcm_wav(s16_stereo, pattern(400)));
  const std::string saved = std::getenv("ALSA_CONFIG_PATH");
  setenv("ALSA_CONFIG_PATH", conf.path().c_str(), 1);
  auto r = wavetool({"play", file.path()});
  setenv("ALSA_CONFIG_PATH", saved.c_str(), 1);
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.err, "wavetool: nothing was played: cannot open the sound device \"default\": No such device\n");
}

TEST(WavetoolPlay, MissingFileExitsTwo) {
  auto r = wavetool({"play", "/nonexistent/sound.wav"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("/nonexistent/sound.wav"), std::string::npos) << r.err;
}

TEST(WavetoolPlay, HelpAndUsage) {
  auto help = wavetool({"play", "--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("Usage: wavetool play FILE"), std::string::npos);
  EXPECT_NE(wavetool({"--help"}).out.find("  play FILE"), std::string::npos);
  EXPECT_EQ(wavetool({"play"}).exit_code, 64);
  EXPECT_EQ(wavetool({"play", "a.wav", "b.wav"}).exit_code, 64);
  EXPECT_EQ(wavetool({"play", "--loud", "a.wav"}).exit_code, 64);
}

} // namespace
