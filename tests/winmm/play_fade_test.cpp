// A sound that is cut short (stopped, replaced, released, a loop ended) fades out over a
// few milliseconds instead of stopping dead, which would click. ALSA writes into a small
// FIFO that the test reads, so the sound is mid-way when it is cut.
#include <alsa_sandbox.h>
#include <held_playback.h>
#include <wav_builder.h>

#include <winmm/PlaySound.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace test_support;

constexpr DWORD async_memory = SND_MEMORY | SND_NODEFAULT | SND_ASYNC;
const std::string& fifo = route_alsa(alsa_route::CaptureFifo);

constexpr std::int16_t level = 16000;
constexpr unsigned rate = 8000;

// Stereo at a steady level, left positive and right negative: any cut is a full step.
bytes steady_sound(std::size_t frames, std::int16_t at) {
  bytes samples;
  for (std::size_t i = 0; i < frames; ++i) {
    put_u16(samples, static_cast<std::uint16_t>(at));
    put_u16(samples, static_cast<std::uint16_t>(-at));
  }
  return pcm_wav({1, 2, rate, rate * 4, 4, 16}, samples);
}

std::vector<std::int16_t> s16_samples(const bytes& b) {
  std::vector<std::int16_t> s(b.size() / 2);
  std::memcpy(s.data(), b.data(), s.size() * 2);
  return s;
}

struct cut_case {
  const char* name;
  bool loop;
  std::size_t frames; // of the sound that is cut
  bool followed;      // by a silent sound
  std::function<void(const void* cut, const void* next)> cut;
};
void PrintTo(const cut_case& c, std::ostream* os) { *os << c.name; }

class PlayFade : public ::testing::TestWithParam<cut_case> {
protected:
  fifo_reader reader{fifo};
};

TEST_P(PlayFade, CutSoundFallsSmoothlyToSilence) {
  const auto& c = GetParam();
  auto cut = std::make_unique<bytes>(steady_sound(c.frames, level));
  const bytes next = steady_sound(2000, 0);
  ASSERT_NE(PlaySoundA(reinterpret_cast<LPCSTR>(cut->data()), nullptr, async_memory | (c.loop ? SND_LOOP : 0)), 0);
  wait_until_started(); // then held by the full pipe
  c.cut(cut->data(), next.data());
  cut.reset(); // a release must not need the image any more
  const auto s = s16_samples(read_to_end(reader));

  ASSERT_GT(s.size(), 2u);
  EXPECT_EQ(s[0], level);
  EXPECT_EQ(s[1], -level);
  if (!c.loop) {
    EXPECT_LT(s.size(), 2 * c.frames) << "cut before its end";
  }
  std::size_t fading = 0;
  for (std::size_t i = 2; i < s.size(); ++i) {
    ASSERT_LE(std::abs(s[i] - s[i - 2]), level / 16) << "a step at sample " << i;
    if (i % 2 == 0 && s[i] > 0 && s[i] < level)
      ++fading;
  }
  EXPECT_EQ(s.back(), 0);
  // Between 2 and 20 ms at 8000 Hz.
  EXPECT_GE(fading, 16u);
  EXPECT_LE(fading, 160u);
  if (c.followed) {
    const auto silent = std::find_if(s.rbegin(), s.rend(), [](std::int16_t v) { return v != 0; }) - s.rbegin();
    EXPECT_GE(silent, 2 * 2000) << "the next sound, whole";
  }
  EXPECT_FALSE(last_sound_status().playing);
}

void stop(const void*, const void*) { PlaySoundA(nullptr, nullptr, 0); }
void play_next(const void*, const void* next) {
  PlaySoundA(static_cast<LPCSTR>(next), nullptr, async_memory);
}
void release(const void* cut, const void*) { release_sound_image(cut); }

INSTANTIATE_TEST_SUITE_P(Cuts, PlayFade,
                         ::testing::Values(cut_case{"Stop", false, 16000, false, stop},
                                           cut_case{"NewSound", false, 16000, true, play_next},
                                           cut_case{"Release", false, 16000, false, release},
                                           cut_case{"LoopStopped", true, 300, false, stop},
                                           cut_case{"LoopReplaced", true, 300, true, play_next},
                                           cut_case{"LoopReleased", true, 300, false, release}),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
