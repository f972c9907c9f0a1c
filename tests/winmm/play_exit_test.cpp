// A process that exits while a sound plays: the player's thread is still inside ALSA or a
// codec library when static destruction begins, and the exit must stay clean (no crash,
// no hang, nothing for ASan, UBSan or TSan to report) for every library the player uses.
#include <alsa_sandbox.h>
#include <codec_fixtures.h>
#include <decoding.h>
#include <held_playback.h>
#include <wav_builder.h>

#include <winmm/PlaySound.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using namespace test_support;

const std::string& fifo = route_alsa(alsa_route::CaptureFifo);

// The fixture's data repeated, so that the sound outlasts what the pipe and ALSA hold.
bytes long_version(const std::string& name, int times) {
  const auto image = test_data(name);
  const auto data = layout_of(image).data;
  bytes repeated;
  for (int i = 0; i < times; ++i)
    append(repeated, data);
  return with_data(image, repeated);
}

// In a child: starts the sound, read slowly from the pipe so that it goes on playing
// through the exit, and exits once it has reached ALSA.
[[noreturn]] void exit_while_playing(const bytes& image) {
  auto* reader = new fifo_reader(fifo); // outlives every static: it is read until the process is gone
  std::thread([reader] {
    for (;;) {
      reader->read_available();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }).detach();
  if (PlaySoundA(reinterpret_cast<LPCSTR>(image.data()), nullptr, SND_MEMORY | SND_NODEFAULT | SND_ASYNC) == 0)
    std::_Exit(10);
  wait_until_started();
  if (!last_sound_status().playing)
    std::_Exit(11);
  std::exit(0);
}

class PlayExit : public ::testing::TestWithParam<const char*> {};

TEST_P(PlayExit, ExitingWithASoundPlayingIsClean) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string name = GetParam();
  const bytes image = name == "pcm" ? pcm_wav({1, 2, 44100, 176400, 4, 16}, pattern(176400 * 5, 1))
                                    : long_version(name + ".wav", 40);
  EXPECT_EXIT(exit_while_playing(image), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Libraries, PlayExit, ::testing::Values("pcm", "gsm_mono", "mpeg_layer3_stereo"),
                         [](const auto& test) { return std::string(test.param); });

} // namespace
