// What wavetool play shows while it plays: on a terminal, the sound, its format and the
// time; with -q, or when stderr is not a terminal, nothing.
#include "alsa_sandbox.h"
#include "pty_session.h"
#include "run_program.h"
#include "scratch_dir.h"
#include "wav_builder.h"

#include <gtest/gtest.h>

#include <fstream>

#include <signal.h>

namespace {

using namespace test_support;

// Inherited by every wavetool this test starts; the sounds are dropped.
const auto& route = route_alsa(alsa_route::Null);

class WavetoolPlayProgress : public testing::Test {
protected:
  void SetUp() override {
    // 0.3 s of 22050 Hz stereo.
    std::ofstream(sound, std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
  }
  scratch_dir dir;
  const std::string sound = dir / "chime.wav";
  const bytes wav = pcm_wav({1, 2, 22050, 88200, 4, 16}, pattern(4 * 6615));
};

TEST_F(WavetoolPlayProgress, ATerminalSeesTheSoundItsFormatAndTheTime) {
  pty_session terminal(WAVETOOL_PATH, {"play", sound}, dir.str());
  EXPECT_EQ(terminal.wait_exit(), 0) << terminal.output();
  const auto& out = terminal.output();
  EXPECT_NE(out.find(sound + ":\r\n  PCM, 2 channels, 22050 Hz, 16-bit\r\n"), std::string::npos) << out;
  // The time line is rewritten in place and ends at the whole length.
  EXPECT_NE(out.find("\r  00:00:00.00 / 00:00:00.30"), std::string::npos) << out;
  EXPECT_TRUE(out.ends_with("\r  00:00:00.30 / 00:00:00.30   \r\n")) << out;
  EXPECT_EQ(out.find("Ctrl-C"), std::string::npos) << out;
}

TEST_F(WavetoolPlayProgress, ALoopSaysThatCtrlCStopsIt) {
  pty_session terminal(WAVETOOL_PATH, {"play", "--loop", sound}, dir.str());
  ASSERT_TRUE(terminal.wait_for("Looping: Ctrl-C stops it.\r\n")) << terminal.output();
  ASSERT_TRUE(terminal.wait_for(" pass ")) << terminal.output();
  terminal.send("\x03");
  EXPECT_EQ(terminal.wait_exit(), 128 + SIGINT) << terminal.output();
}

TEST_F(WavetoolPlayProgress, QuietOrNoTerminalShowsNothing) {
  for (const char* quiet : {"-q", "--quiet"}) {
    pty_session terminal(WAVETOOL_PATH, {"play", quiet, sound}, dir.str());
    EXPECT_EQ(terminal.wait_exit(), 0);
    EXPECT_EQ(terminal.output(), "") << quiet;
  }
  const auto piped = run_program(WAVETOOL_PATH, {"play", sound});
  EXPECT_EQ(piped.exit_code, 0);
  EXPECT_EQ(piped.out + piped.err, "");
}

} // namespace
