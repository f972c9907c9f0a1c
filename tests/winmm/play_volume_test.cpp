// The volume: what reaches ALSA is the decoded sound scaled by the gain, clipped at the
// encoding's limits, and a change while a sound plays glides instead of jumping.
#include <alsa_sandbox.h>
#include <held_playback.h>
#include <wav_builder.h>

#include <winmm/PlaySound.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using namespace test_support;

constexpr DWORD async_memory = SND_MEMORY | SND_NODEFAULT | SND_ASYNC;
const std::string& fifo = route_alsa(alsa_route::CaptureFifo);

// Puts every sound back at its recorded level when a test ends.
class PlayVolume : public ::testing::Test {
protected:
  void TearDown() override {
    PlaySoundA(nullptr, nullptr, 0);
    set_sound_volume(1);
    append(rest, read_to_end(reader));
    wait_for_sound_end();
  }
  bytes play_to_end(const bytes& image) {
    EXPECT_NE(PlaySoundA(reinterpret_cast<LPCSTR>(image.data()), nullptr, async_memory), 0);
    wait_until_started();
    return read_to_end(reader);
  }
  fifo_reader reader{fifo};
  bytes rest;
};

struct level_case {
  const char* name;
  std::uint16_t tag, bits;
  double gain;
  std::vector<double> in, out; // in the sample's own units (-128..127 for 8-bit)
};
void PrintTo(const level_case& c, std::ostream* os) { *os << c.name; }

void put_sample(bytes& b, const level_case& c, double v) {
  if (c.tag == 3 && c.bits == 32) {
    const float f = static_cast<float>(v);
    append(b, std::as_bytes(std::span(&f, 1)));
  } else if (c.tag == 3) {
    append(b, std::as_bytes(std::span(&v, 1)));
  } else {
    const auto i = static_cast<std::int64_t>(v) + (c.bits == 8 ? 128 : 0);
    for (unsigned k = 0; k < c.bits / 8u; ++k)
      b.push_back(static_cast<std::byte>(static_cast<std::uint64_t>(i) >> (8 * k) & 0xFF));
  }
}

class PlayVolumeLevels : public PlayVolume, public ::testing::WithParamInterface<level_case> {};

TEST_P(PlayVolumeLevels, ScalesEverySampleAndClipsWithoutWrapping) {
  const auto& c = GetParam();
  bytes samples, expected;
  for (std::size_t i = 0; i < 500; ++i)
    for (std::size_t k = 0; k < c.in.size(); ++k) {
      put_sample(samples, c, c.in[k]);
      put_sample(expected, c, c.out[k]);
    }
  const auto align = static_cast<std::uint16_t>(c.bits / 8);
  const bytes image = pcm_wav({c.tag, 1, 8000, 8000u * align, align, c.bits}, samples);
  ASSERT_TRUE(set_sound_volume(c.gain));
  EXPECT_EQ(play_to_end(image), expected);
}

constexpr double s16_max = 32767, s24_max = 8388607, s32_max = 2147483647;

INSTANTIATE_TEST_SUITE_P(
    Encodings, PlayVolumeLevels,
    ::testing::Values(
        level_case{"U8Half", 1, 8, 0.5, {-128, -3, 0, 100, 127}, {-64, -2, 0, 50, 64}},
        level_case{"U8Double", 1, 8, 2, {-128, -70, 3, 70, 127}, {-128, -128, 6, 127, 127}},
        level_case{"S16Half", 1, 16, 0.5, {-32768, -101, 1000, s16_max}, {-16384, -50, 500, 16384}},
        level_case{"S16Double", 1, 16, 2, {-32768, -20000, 12345, 20000, s16_max},
                   {-32768, -32768, 24690, s16_max, s16_max}},
        level_case{"S16Silent", 1, 16, 0, {-32768, 5, s16_max}, {0, 0, 0}},
        level_case{"S24Double", 1, 24, 2, {-8388608, -5000000, 4000000, 5000000},
                   {-8388608, -8388608, 8000000, s24_max}},
        level_case{"S32Double", 1, 32, 2, {-2147483648.0, -1500000000, 1000000000, 1500000000},
                   {-2147483648.0, -2147483648.0, 2000000000, s32_max}},
        level_case{"S32Quarter", 1, 32, 0.25, {-2147483648.0, 400, s32_max}, {-536870912, 100, 536870912}},
        level_case{"Float32Double", 3, 32, 2, {-0.75, -0.25, 0.125, 0.75}, {-1, -0.5, 0.25, 1}},
        level_case{"Float64Half", 3, 64, 0.5, {-1, 0.5, 0.3}, {-0.5, 0.25, 0.15}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(PlayVolume, AGainOfOnePlaysTheSoundAsRecorded) {
  const bytes samples = pattern(4 * 3000, 31);
  ASSERT_TRUE(set_sound_volume(1));
  EXPECT_EQ(play_to_end(pcm_wav({1, 2, 8000, 32000, 4, 16}, samples)), samples);
}

TEST_F(PlayVolume, RefusesGainsThatAreNotANonNegativeNumber) {
  ASSERT_TRUE(set_sound_volume(0.5));
  for (double bad : {-0.1, -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()})
    EXPECT_FALSE(set_sound_volume(bad)) << bad;
  bytes samples;
  for (int i = 0; i < 800; ++i)
    put_u16(samples, 1000);
  bytes expected;
  for (int i = 0; i < 800; ++i)
    put_u16(expected, 500);
  EXPECT_EQ(play_to_end(pcm_wav({1, 1, 8000, 16000, 2, 16}, samples)), expected) << "the last good gain holds";
}

std::vector<std::int16_t> s16_samples(const bytes& b) {
  std::vector<std::int16_t> s(b.size() / 2);
  std::memcpy(s.data(), b.data(), s.size() * 2);
  return s;
}

// A change while the sound plays reaches the level it asks for over a few milliseconds,
// in small steps: a jump of the whole difference would click.
TEST_F(PlayVolume, AChangeWhileASoundPlaysGlides) {
  constexpr std::int16_t level = 16000;
  // Longer than a pipe of the kernel's default size and the device's buffer together, so
  // that the change lands mid-sound even where the pipe could not be made small.
  bytes samples;
  for (int i = 0; i < 8000 * 12; ++i)
    put_u16(samples, static_cast<std::uint16_t>(level));
  const bytes image = pcm_wav({1, 1, 8000, 16000, 2, 16}, samples);
  ASSERT_NE(PlaySoundA(reinterpret_cast<LPCSTR>(image.data()), nullptr, async_memory), 0);
  wait_until_started(); // then held by the full pipe, far from the end
  ASSERT_TRUE(set_sound_volume(0.25));
  const bytes got = read_to_end(reader);

  const auto s = s16_samples(got);
  ASSERT_EQ(s.size(), samples.size() / 2);
  EXPECT_EQ(s.front(), level);
  EXPECT_EQ(s.back(), level / 4);
  std::size_t between = 0;
  for (std::size_t i = 1; i < s.size(); ++i) {
    EXPECT_LE(s[i], s[i - 1]) << "at " << i;
    EXPECT_LT(s[i - 1] - s[i], 1000) << "a jump at " << i;
    if (s[i] < level && s[i] > level / 4)
      ++between;
  }
  // Between 2 and 20 ms at 8000 Hz.
  EXPECT_GE(between, 16u);
  EXPECT_LE(between, 160u);
}

} // namespace
