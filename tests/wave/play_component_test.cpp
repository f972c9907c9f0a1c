// TWave::Play hands the held image to the player as it is, once or in a loop; Stop and
// every way of dropping the image stop its own sound, and only its own, before the bytes
// are freed; Playing says whether its sound is still to be heard.
#include <alsa_sandbox.h>
#include <form_builder.h>
#include <held_playback.h>
#include <wav_builder.h>

#include <Wave.h>
#include <winmm/PlaySound.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace test_support;

const std::string& fifo = route_alsa(alsa_route::CaptureFifo);
const format s16_stereo{1, 2, 8000, 32000, 4, 16};

bytes long_samples(std::uint8_t seed) { return pattern(200'000, seed); }

// Loads a file made of these bytes, as an application would.
void load(TWave& w, const bytes& image) {
  temp_file f(image);
  w.LoadFromFile(f.path());
}

class PlayComponent : public ::testing::Test {
protected:
  fifo_reader reader{fifo};
  TComponent form{nullptr};
};

TEST_F(PlayComponent, ParsedPlaysItsSampleDataAndReturnsAtOnce) {
  auto* w = new TWave(&form);
  const bytes samples = long_samples(1);
  load(*w, pcm_wav(s16_stereo, samples));
  ASSERT_TRUE(w->HasWaveData());
  EXPECT_FALSE(w->Playing());
  w->Play();
  EXPECT_TRUE(w->Playing());
  wait_until_started();
  EXPECT_TRUE(w->Playing()) << "Play returned before the sound finished";
  EXPECT_EQ(read_to_end(reader), samples);
  EXPECT_FALSE(w->Playing());
}

// The loop goes on, pass after pass without a gap, until Stop; the image stays held.
TEST_F(PlayComponent, LoopRepeatsUntilStop) {
  auto* w = new TWave(&form);
  const bytes samples = pattern(4 * 333, 7);
  load(*w, pcm_wav(s16_stereo, samples));
  w->SetLoop(true);
  w->Play();
  bytes got = reader.read_at_least(4 * samples.size() + 1);
  ASSERT_GT(got.size(), 4 * samples.size());
  EXPECT_TRUE(w->Playing());
  w->Stop();
  append(got, read_to_end(reader));
  EXPECT_FALSE(w->Playing());
  EXPECT_TRUE(w->HasWaveData());
  EXPECT_TRUE(starts_with_fading(repeated(samples, got.size()), got));
}

// A data chunk ahead of the format chunk fails the component's parse but not the player's.
TEST_F(PlayComponent, UnparsedImageIsHandedOverAllTheSame) {
  auto* w = new TWave(&form);
  const bytes samples = pattern(4 * 2000, 2);
  EXPECT_THROW(load(*w, riff("WAVE", {chunk("data", samples), fmt_chunk(s16_stereo)})), EWave);
  ASSERT_FALSE(w->HasWaveData());
  ASSERT_FALSE(w->Image().empty());
  EXPECT_NO_THROW(w->Play());
  EXPECT_EQ(read_to_end(reader), samples);
}

TEST_F(PlayComponent, UnplayableUnparsedImageIsSilenceWithoutAnError) {
  auto* w = new TWave(&form);
  EXPECT_THROW(load(*w, riff("WAVE", {chunk("fmt ", pattern(10)), chunk("data", pattern(64))})), EWave);
  EXPECT_NO_THROW(w->Play());
  EXPECT_EQ(read_to_end(reader).size(), 0u);
  EXPECT_EQ(last_sound_status().error, "not a playable wave image: the format chunk is shorter than 16 bytes");
}

TEST_F(PlayComponent, EmptyComponentDoesNothing) {
  auto* playing = new TWave(&form);
  const bytes samples = long_samples(3);
  load(*playing, pcm_wav(s16_stereo, samples));
  playing->Play();
  wait_until_started();
  TWave empty(nullptr);
  empty.Play(); // neither stops the sound that plays nor starts one
  EXPECT_EQ(read_to_end(reader), samples);
}

struct release_case {
  const char* name;
  std::function<void(TWave*&)> drop;
};

class PlayRelease : public PlayComponent, public ::testing::WithParamInterface<release_case> {};

TEST_P(PlayRelease, StopsThisComponentsSound) {
  auto* w = new TWave(&form);
  const bytes samples = long_samples(4);
  load(*w, pcm_wav(s16_stereo, samples));
  w->Play();
  wait_until_started();
  GetParam().drop(w);
  const bytes got = read_to_end(reader);
  EXPECT_LT(got.size(), samples.size());
  EXPECT_TRUE(starts_with_fading(samples, got));
}

TEST_P(PlayRelease, LeavesAnotherComponentsSoundPlaying) {
  auto* playing = new TWave(&form);
  auto* other = new TWave(&form);
  const bytes samples = long_samples(5);
  load(*playing, pcm_wav(s16_stereo, samples));
  load(*other, pcm_wav(s16_stereo, pattern(4000, 6)));
  playing->Play();
  wait_until_started();
  GetParam().drop(other);
  EXPECT_EQ(read_to_end(reader), samples);
}

INSTANTIATE_TEST_SUITE_P(
    Drops, PlayRelease,
    ::testing::Values(release_case{"Stop", [](TWave*& w) { w->Stop(); }},
                      release_case{"CleanUp", [](TWave*& w) { w->CleanUp(); }},
                      release_case{"HasWaveDataFalse", [](TWave*& w) { w->SetHasWaveData(false); }},
                      release_case{"NewLoad", [](TWave*& w) { load(*w, pcm_wav(s16_stereo, pattern(400))); }},
                      release_case{"FormRead",
                                   [](TWave*& w) {
                                     TWave stored(nullptr);
                                     load(stored, pcm_wav(s16_stereo, pattern(400)));
                                     read_form_into(write_form(stored), *w);
                                     ASSERT_EQ(w->Image().size(), stored.Image().size());
                                   }},
                      release_case{"Destroy",
                                   [](TWave*& w) {
                                     delete w;
                                     w = nullptr;
                                   }}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace

namespace {

// Stereo frames of one level, left positive, right negative.
bytes level_frames(std::size_t frames, std::int16_t level) {
  bytes b;
  for (std::size_t i = 0; i < frames; ++i) {
    put_u16(b, static_cast<std::uint16_t>(level));
    put_u16(b, static_cast<std::uint16_t>(-level));
  }
  return b;
}

// Each component plays at its own Volume, whatever the one before it had.
TEST_F(PlayComponent, EachSoundPlaysAtItsComponentsVolume) {
  auto* quiet = new TWave(&form);
  auto* full = new TWave(&form);
  load(*quiet, pcm_wav(s16_stereo, level_frames(800, 1000)));
  load(*full, pcm_wav(s16_stereo, level_frames(800, 1000)));
  quiet->SetVolume(50);
  quiet->Play();
  wait_until_started();
  EXPECT_EQ(read_to_end(reader), level_frames(800, 500));
  wait_for_sound_end();
  full->Play();
  wait_until_started();
  EXPECT_EQ(read_to_end(reader), level_frames(800, 1000));
}

// A change while the component's own sound plays reaches it, gliding down; another
// component's change leaves it alone.
TEST_F(PlayComponent, SetVolumeWhileItsSoundPlaysChangesItAtOnce) {
  auto* playing = new TWave(&form);
  auto* other = new TWave(&form);
  // Far more than the pipe and the device buffer hold, so that the change lands mid-way.
  const std::size_t frames = 200'000;
  load(*playing, pcm_wav(s16_stereo, level_frames(frames, 1000)));
  playing->Play();
  bytes got = reader.read_at_least(4 * 2000);
  other->SetVolume(0);
  append(got, reader.read_at_least(4 * 2000));
  playing->SetVolume(0);
  append(got, read_to_end(reader));
  ASSERT_EQ(got.size(), 4 * frames);
  const bytes head(got.begin(), got.begin() + 4 * 4000);
  EXPECT_EQ(head, level_frames(4000, 1000)) << "another component's Volume changed this sound";
  const bytes tail(got.end() - 4 * 1000, got.end());
  EXPECT_EQ(tail, level_frames(1000, 0)) << "the change did not reach the sound";
}

} // namespace
