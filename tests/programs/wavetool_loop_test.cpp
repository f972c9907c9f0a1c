// wavetool play --loop until Ctrl-C or a kill, and any play cut short by one: the sound
// stops, the device closes, and wavetool ends by the signal. ALSA writes into a FIFO that
// the test reads, so a loop never runs ahead of the test.
#include "alsa_sandbox.h"
#include "fade_check.h"
#include "run_program.h"
#include "wav_builder.h"

#include <gtest/gtest.h>

#include <signal.h>

namespace {

using namespace test_support;

// Inherited by every wavetool this test starts.
const std::string& fifo = route_alsa(alsa_route::CaptureFifo);
const format s16_stereo{1, 2, 8000, 32000, 4, 16};

struct interrupt_case {
  const char* name;
  bool loop;
  std::size_t sound_bytes;
  int signal_number;
  int status; // as a shell reports it
};
void PrintTo(const interrupt_case& c, std::ostream* os) { *os << c.name; }

class WavetoolPlayInterrupted : public testing::TestWithParam<interrupt_case> {};

TEST_P(WavetoolPlayInterrupted, StopsTheSoundClosesTheDeviceAndEndsByTheSignal) {
  const auto& c = GetParam();
  const bytes samples = pattern(c.sound_bytes, 31);
  temp_file file(pcm_wav(s16_stereo, samples));
  fifo_reader reader(fifo);
  std::vector<std::string> args{"play", file.path()};
  if (c.loop)
    args.push_back("--loop");
  // The signal as a terminal sends it, even where this test was started with it ignored
  // (a background job, nohup), which wavetool would rightly leave ignored.
  struct sigaction by_default {};
  by_default.sa_handler = SIG_DFL;
  struct sigaction old {};
  ASSERT_EQ(sigaction(c.signal_number, &by_default, &old), 0); // inherited by the child
  started_program wavetool(WAVETOOL_PATH, args);
  sigaction(c.signal_number, &old, nullptr);

  // A loop is heard several times over; a single play is cut well before its end, so far
  // that wavetool's stop reaches the player first even when wavetool waits a long time
  // for the processor between taking the signal and stopping.
  const std::size_t before_signal = c.loop ? 4 * samples.size() + 1 : 500'000;
  bytes got = reader.read_at_least(before_signal);
  ASSERT_GE(got.size(), before_signal);
  ASSERT_EQ(kill(wavetool.pid(), c.signal_number), 0);
  // Not read meanwhile, the pipe stays full and holds the player where it is, so that the
  // stop lands long before the end of a single play.
  ASSERT_TRUE(wavetool.wait_until_taken(c.signal_number));
  append(got, reader.read_until_closed());
  const auto r = wavetool.wait();

  EXPECT_EQ(r.exit_code, c.status);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(got.size() % 4, 0u) << "the sound ends on a whole frame";
  if (!c.loop) {
    EXPECT_LT(got.size(), samples.size());
  }
  EXPECT_TRUE(starts_with_fading(repeated(samples, got.size()), got));
}

INSTANTIATE_TEST_SUITE_P(Signals, WavetoolPlayInterrupted,
                         testing::Values(interrupt_case{"LoopInterrupted", true, 4 * 501, SIGINT, 130},
                                         interrupt_case{"LoopTerminated", true, 4 * 77, SIGTERM, 143},
                                         interrupt_case{"LoopHungUp", true, 4 * 1500, SIGHUP, 129},
                                         interrupt_case{"OnceInterrupted", false, 16'000'000, SIGINT, 130}),
                         [](const auto& test) { return std::string(test.param.name); });

// An ignored signal (nohup, a background job) stays ignored: the sound plays on.
TEST(WavetoolPlay, IgnoredHangUpLeavesTheSoundPlaying) {
  const bytes samples = pattern(60'000, 32);
  temp_file file(pcm_wav(s16_stereo, samples));
  fifo_reader reader(fifo);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction old {};
  ASSERT_EQ(sigaction(SIGHUP, &ignore, &old), 0); // inherited by the child
  started_program wavetool(WAVETOOL_PATH, {"play", file.path()});
  sigaction(SIGHUP, &old, nullptr);
  bytes got = reader.read_at_least(4000);
  ASSERT_EQ(kill(wavetool.pid(), SIGHUP), 0);
  append(got, reader.read_until_closed());
  const auto r = wavetool.wait();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(got, samples);
}

} // namespace
