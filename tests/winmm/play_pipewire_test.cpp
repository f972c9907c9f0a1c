// Playback through a real sound server: a private PipeWire whose default sink is a null
// sink, recorded from its monitor. This is the path a desktop takes, channel map and all.
#include <codec_fixtures.h>
#include <decoding.h>
#include <pipewire_sandbox.h>
#include <wav_builder.h>

#include <winmm/PlaySound.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <optional>
#include <thread>

namespace {

using namespace test_support;

constexpr DWORD async_memory = SND_MEMORY | SND_NODEFAULT | SND_ASYNC;
constexpr std::uint32_t rate = pipewire_sandbox::rate;
const std::vector<std::string> stereo = {"FL", "FR"};
const std::vector<std::string> surround_51 = {"FL", "FR", "FC", "LFE", "RL", "RR"};

// SetUp runs before each test, so one that kills the server does not take it away from the next.
// The sandbox object itself is shared by all the tests that derive from this class.
class PipeWire : public ::testing::Test {
protected:
  // FAIL and GTEST_SKIP both return from SetUp, so start_server is not reached when a program is
  // missing, and gtest then leaves out the test body as well.
  void SetUp() override {
    // CI installs everything, so there a missing program is a failure, not a skip.
    if (auto why = pipewire_sandbox::missing(); !why.empty() && std::getenv("WAVE_REQUIRE_PIPEWIRE"))
      FAIL() << why;
    else if (!why.empty())
      GTEST_SKIP() << why;
    server().start_server();
  }
  // One server for the whole process, made before the player's first use.
  static pipewire_sandbox& server() {
    // A function-local static is built on the first call. SetUp makes that call before a test body
    // can reach PlaySoundA, which gives the order the player needs.
    static pipewire_sandbox s;
    return s;
  }
};

// The image has to stay alive until wait_for_sound_end returns, because the call is asynchronous
// and plays from the caller's memory. A nonzero return only means that the sound was accepted; a
// device that cannot be opened shows up later in the status, so the error is read after the wait.
// A failed ASSERT here leaves this function only, and the calling test goes on.
void play(const bytes& image) {
  ASSERT_NE(PlaySoundA(reinterpret_cast<LPCSTR>(image.data()), nullptr, async_memory), 0);
  wait_for_sound_end();
  ASSERT_EQ(last_sound_status().error, "");
}

// `frames` frames from where the sound starts, plus `slack` frames either side of the
// got side so that best_snr_db can look for the lag.
std::vector<std::int16_t> sound_of(const recording& r, std::size_t frames, std::size_t slack = 0) {
  const std::size_t first = r.first_sound_frame();
  // Samples are interleaved, so frame numbers are multiplied by the channel count. With the sound
  // at frame 1000, 100 frames, a slack of 8 and two channels, the slice runs from sample 1984 to
  // 2216, which is 116 frames. The comparison with slack keeps the unsigned subtraction from
  // wrapping when the sound starts within the first few frames.
  const std::size_t from = (first > slack ? first - slack : 0) * r.channels;
  const std::size_t to = std::min(r.samples.size(), (first + frames + slack) * r.channels);
  // A recording too short to reach the sound gives an empty result instead of a reversed range.
  if (from >= to)
    return {};
  return {r.samples.begin() + static_cast<std::ptrdiff_t>(from), r.samples.begin() + static_cast<std::ptrdiff_t>(to)};
}

// A few tones, never silent at the start, so the recording shows where the sound begins.
double signal(std::size_t frame, std::size_t channel) {
  // The amplitudes add up to 0.7 at most, so no format clips. The phases make frame 0 about 0.51
  // on every channel. Each channel has its own pitch, 300 Hz for the first and 470 Hz for the
  // second, so that swapped or mixed channels fail the comparison.
  const double t = static_cast<double>(frame) / rate;
  const double f = 300.0 + 170.0 * static_cast<double>(channel);
  return 0.5 * std::sin(2 * std::numbers::pi * f * t + 0.7) + 0.2 * std::sin(2 * std::numbers::pi * 2.3 * f * t + 1.3);
}

struct pcm_case {
  const char* name;
  std::uint16_t tag; // 1 PCM, 3 float
  std::uint16_t bits;
  std::uint16_t channels;
  bool exact; // 8- and 16-bit samples come out exactly as they went in
};

// Appends the sample as the format holds it; returns it as the 16-bit sample a sink
// records for it.
std::int16_t put_sample(bytes& out, double v, const pcm_case& c) {
  // The value as the file really stores it, after rounding to the format. The expected sink sample
  // is worked out from this and not from v, so the format's own rounding does not count as an
  // error of the player.
  double held;
  if (c.tag == 3) {
    const float f = static_cast<float>(v);
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    put_u32(out, u);
    held = f;
  } else {
    const double full_scale = std::ldexp(1.0, c.bits - 1);
    // Scaling by one less than full scale keeps +1.0 inside the signed range, while reading back
    // divides by full scale itself. In 8 bits, 0.5 becomes 63.5, rounds to 64, is stored as 192
    // and is held as 64/128, so the sink should record 16384.
    const auto i = static_cast<std::int64_t>(std::lround(v * (full_scale - 1)));
    // WAV keeps 8-bit samples unsigned around 128; wider ones are signed and go out low byte
    // first.
    if (c.bits == 8)
      out.push_back(static_cast<std::byte>(i + 128));
    else
      for (int b = 0; b < c.bits; b += 8)
        out.push_back(static_cast<std::byte>((i >> b) & 0xFF));
    held = static_cast<double>(i) / full_scale;
  }
  // A held value of 1.0, which float can store, would round to 32768 and overflow without the
  // clamp.
  return static_cast<std::int16_t>(std::clamp<long>(std::lround(held * 32768), -32768, 32767));
}

class PipeWirePcm : public PipeWire, public ::testing::WithParamInterface<pcm_case> {};

TEST_P(PipeWirePcm, ReachesTheSinkAsItWasPlayed) {
  const auto& c = GetParam();
  constexpr std::size_t frames = rate / 2;
  bytes samples;
  std::vector<std::int16_t> expected; // as the stereo sink records it
  for (std::size_t f = 0; f < frames; ++f) {
    std::vector<std::int16_t> frame;
    for (std::size_t ch = 0; ch < c.channels; ++ch)
      frame.push_back(put_sample(samples, signal(f, ch), c));
    // A mono file is expected on both sides of the stereo sink, at the same level as in the file.
    for (std::size_t ch = 0; ch < stereo.size(); ++ch)
      expected.push_back(frame[c.channels == 1 ? 0 : ch]);
  }
  const auto align = static_cast<std::uint16_t>(c.channels * c.bits / 8);
  const bytes image = pcm_wav({c.tag, c.channels, rate, rate * align, align, c.bits}, samples);

  // Recording starts before the sound does, so that its first frames are not lost; sound_of then
  // drops the silence in front.
  server().record_sink(stereo);
  play(image);
  const auto got = server().stop_recording();
  // The slice begins 8 frames before the sound, so a match is expected near a lag of 8. The last
  // argument, twice the slack, leaves room for an error in either direction.
  const auto snr = best_snr_db(expected, sound_of(got, frames, 8), 2, 16);
  if (c.exact) {
    EXPECT_EQ(snr, 200.0) << "samples the sink's 16 bits hold, at its rate, should pass unchanged";
  }
  // The deeper formats are reduced to 16 bits on the way, and that rounding may differ from the
  // one in put_sample. An error of one step in every sample would still score about 82 dB on this
  // signal, so 60 dB allows for rounding but not for audible damage.
  EXPECT_GE(snr, 60.0);
}

INSTANTIATE_TEST_SUITE_P(Formats, PipeWirePcm,
                         ::testing::Values(pcm_case{"S16Stereo", 1, 16, 2, true}, pcm_case{"U8Stereo", 1, 8, 2, true},
                                           pcm_case{"S24Stereo", 1, 24, 2, false},
                                           pcm_case{"S32Stereo", 1, 32, 2, false},
                                           pcm_case{"Float32Stereo", 3, 32, 2, false},
                                           pcm_case{"S16Mono", 1, 16, 1, true}),
                         [](const auto& test) { return std::string(test.param.name); });

// Each compressed fixture against its reference decode, played by aplay through the
// same server: any resampling and upmixing on the way is the same for both.
class PipeWireCompressed : public PipeWire, public ::testing::WithParamInterface<const char*> {};

TEST_P(PipeWireCompressed, ReachesTheSinkAsItsReferenceDecodeDoes) {
  const std::string name = GetParam();
  const bytes image = test_data(name + ".wav");
  const bytes reference_pcm = test_data(name + ".s16");
  const auto format = layout_of(image).format;
  const auto align = static_cast<std::uint16_t>(2 * format.channels);
  const temp_file reference(pcm_wav({1, format.channels, format.rate, format.rate * align, align, 16}, reference_pcm),
                            "reference.wav");
  // The length of the reference in frames at the sink's rate: 16000 bytes of mono at 8000 Hz are
  // 8000 frames, one second, and so come to `rate` frames. Multiplying before dividing leaves the
  // only truncation to the end.
  const std::size_t frames = reference_pcm.size() / align * rate / format.rate;

  server().record_sink(stereo);
  // The two sounds are recorded one after the other, each in a recording of its own, so that
  // neither is mixed into the other.
  ASSERT_EQ(server().aplay(reference.path()), 0);
  const auto by_aplay = server().stop_recording();
  server().record_sink(stereo);
  play(image);
  const auto by_player = server().stop_recording();

  // Only the first nine tenths of the reference are compared, so the way each sound ends does not
  // affect the score. The player's side gets 64 frames of slack, because the first audible frame
  // may be found at different places in the two recordings.
  const auto expected = sound_of(by_aplay, frames * 9 / 10);
  ASSERT_FALSE(expected.empty()) << "aplay's sound never reached the sink";
  EXPECT_GE(best_snr_db(expected, sound_of(by_player, frames, 64), 2, 128), 40.0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PipeWireCompressed,
                         ::testing::Values("decoders/alaw_mono", "decoders/mulaw_stereo", "decoders/ima_adpcm_sox_mono",
                                           "decoders/ima_adpcm_sox_stereo", "decoders/ima_adpcm_ffmpeg_mono",
                                           "decoders/ima_adpcm_ffmpeg_stereo", "decoders/ms_adpcm_sox_mono",
                                           "decoders/ms_adpcm_sox_stereo", "decoders/ms_adpcm_ffmpeg_mono",
                                           "decoders/ms_adpcm_ffmpeg_stereo", "gsm_mono", "mpeg_layer3_stereo",
                                           "mpeg_layer2_mono"),
                         [](const auto& test) {
                           // gtest does not allow a slash in a test name, so the folder is cut
                           // off. For a name without one, such as gsm_mono, find returns npos, and
                           // adding 1 wraps to 0, which keeps the whole name.
                           std::string n = test.param;
                           return n.substr(n.find('/') + 1);
                         });

std::vector<std::int16_t> channel_of(const std::vector<std::int16_t>& interleaved, std::size_t channels,
                                     std::size_t channel) {
  std::vector<std::int16_t> out;
  for (std::size_t i = channel; i < interleaved.size(); i += channels)
    out.push_back(interleaved[i]);
  return out;
}

// A file's layout played into a sink of some speakers (PipeWire's names).
struct layout_case {
  const char* name;
  std::uint16_t channels;
  std::optional<std::uint32_t> mask; // extensible when set
  std::vector<std::string> sink;
  // For each sink position, the file's channel it carries; -1 where the file has none
  // (what the server makes of the others there, an LFE from the front say, is its own).
  std::vector<int> carries;
};

class PipeWireLayout : public PipeWire, public ::testing::WithParamInterface<layout_case> {};

TEST_P(PipeWireLayout, EachSinkPositionCarriesTheFilesChannelForIt) {
  const auto& c = GetParam();
  constexpr std::size_t frames = rate / 2;
  bytes samples;
  // One list per file channel, kept beside the interleaved data, so that each sink position can be
  // compared with the channel it should carry.
  std::vector<std::vector<std::int16_t>> sent(c.channels);
  for (std::size_t f = 0; f < frames; ++f)
    for (std::size_t ch = 0; ch < c.channels; ++ch) {
      const auto v = static_cast<std::int16_t>(std::lround(signal(f, ch) * 32767));
      put_u16(samples, static_cast<std::uint16_t>(v));
      sent[ch].push_back(v);
    }
  const auto align = static_cast<std::uint16_t>(2 * c.channels);
  const format f{1, c.channels, rate, rate * align, align, 16};
  // With a mask the file names its speakers; without one the header has only a channel count, and
  // the player has to choose the layout.
  const bytes image = riff(
      "WAVE", {chunk("fmt ", c.mask ? extensible_fmt_body(f, 16, *c.mask, 1) : fmt_body(f)), chunk("data", samples)});

  server().record_sink(c.sink);
  play(image);
  const auto got = server().stop_recording();
  const auto sound = sound_of(got, frames, 8);
  for (std::size_t p = 0; p < c.sink.size(); ++p) {
    const auto heard = channel_of(sound, c.sink.size(), p);
    if (c.carries[p] < 0)
      continue;
    EXPECT_GE(best_snr_db(sent[static_cast<std::size_t>(c.carries[p])], heard, 1, 16), 60.0)
        << c.sink[p] << " should carry the file's channel " << c.carries[p];
  }
}

// The masks use the standard WAVE speaker bits: 0x3F has the back pair, 0x60F the side pair. A
// side pair played into a 5.1 sink with only rear speakers is expected at the rear. For five
// channels in a 5.1 sink the LFE position is skipped, so RL, the fifth position, carries file
// channel 3.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PipeWireLayout,
    ::testing::Values(layout_case{"Surround51", 6, 0x3F, surround_51, {0, 1, 2, 3, 4, 5}},
                      layout_case{"Plain6", 6, std::nullopt, surround_51, {0, 1, 2, 3, 4, 5}},
                      layout_case{"Surround51Side", 6, 0x60F, surround_51, {0, 1, 2, 3, 4, 5}},
                      layout_case{"Surround50", 5, 0x37, {"FL", "FR", "FC", "RL", "RR"}, {0, 1, 2, 3, 4}},
                      layout_case{"Surround50In51", 5, 0x37, surround_51, {0, 1, 2, -1, 3, 4}},
                      layout_case{"Surround50Side", 5, 0x607, {"FL", "FR", "FC", "SL", "SR"}, {0, 1, 2, 3, 4}},
                      layout_case{"Surround50SideIn51", 5, 0x607, surround_51, {0, 1, 2, -1, 3, 4}},
                      layout_case{"Plain5", 5, std::nullopt, {"FL", "FR", "FC", "RL", "RR"}, {0, 1, 2, 3, 4}},
                      layout_case{
                          "Surround61", 7, 0x70F, {"FL", "FR", "FC", "LFE", "RC", "SL", "SR"}, {0, 1, 2, 3, 4, 5, 6}}),
    [](const auto& test) { return std::string(test.param.name); });

std::vector<std::int16_t> s16_stereo_samples(std::size_t frames) {
  std::vector<std::int16_t> s;
  for (std::size_t f = 0; f < frames; ++f)
    for (std::size_t ch = 0; ch < 2; ++ch)
      s.push_back(static_cast<std::int16_t>(std::lround(signal(f, ch) * 32767)));
  return s;
}

// Built from s16_stereo_samples, so a test can call that again for the exact samples it should
// find in the recording.
bytes s16_stereo_sound(std::size_t frames) {
  bytes samples;
  for (auto v : s16_stereo_samples(frames))
    put_u16(samples, static_cast<std::uint16_t>(v));
  return pcm_wav({1, 2, rate, rate * 4, 4, 16}, samples);
}

TEST_F(PipeWire, ALoopReachesTheSinkSeamToSeamUntilStopped) {
  const std::size_t frames = rate / 10; // shorter than the device's buffer
  const bytes sound = s16_stereo_sound(frames);
  server().record_sink(stereo);
  ASSERT_NE(PlaySoundA(reinterpret_cast<LPCSTR>(sound.data()), nullptr, async_memory | SND_LOOP), 0);
  // frames_written goes on counting across passes. Six are awaited but only four compared, which
  // leaves room for frames written but not yet recorded when the stop comes. The wait gives up
  // after about 20 seconds.
  for (int i = 0; last_sound_status().frames_written < 6 * frames; ++i) {
    ASSERT_LT(i, 2000) << "the loop never got going: " << last_sound_status().error;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_NE(PlaySoundA(nullptr, nullptr, 0), 0);
  wait_for_sound_end();
  EXPECT_EQ(last_sound_status().error, "");
  const auto got = server().stop_recording();

  const auto once = s16_stereo_samples(frames);
  std::vector<std::int16_t> four_times;
  for (int i = 0; i < 4; ++i)
    four_times.insert(four_times.end(), once.begin(), once.end());
  EXPECT_EQ(best_snr_db(four_times, sound_of(got, 4 * frames, 8), 2, 16), 200.0)
      << "each pass should follow the last sample for sample";
}

// A stopped sound falls to silence over a few milliseconds at the sink, and what comes
// before the fall is the sound as it went on, nothing of it heard twice or skipped: the
// left channel holds a steady level, the right one counts the frames.
TEST_F(PipeWire, AStoppedSoundFallsSmoothlyToSilence) {
  constexpr std::int16_t level = 16000;
  const std::size_t frames = 2 * rate;
  bytes samples;
  for (std::size_t f = 0; f < frames; ++f) {
    put_u16(samples, static_cast<std::uint16_t>(level));
    put_u16(samples, static_cast<std::uint16_t>(f % 30000));
  }
  const bytes sound = pcm_wav({1, 2, rate, rate * 4, 4, 16}, samples);
  server().record_sink(stereo);
  ASSERT_NE(PlaySoundA(reinterpret_cast<LPCSTR>(sound.data()), nullptr, async_memory), 0);
  for (int i = 0; last_sound_status().frames_written < rate / 4; ++i) {
    ASSERT_LT(i, 2000) << "the sound never got going: " << last_sound_status().error;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_NE(PlaySoundA(nullptr, nullptr, 0), 0);
  wait_for_sound_end();
  EXPECT_EQ(last_sound_status().error, "");
  const auto got = server().stop_recording();

  ASSERT_EQ(got.channels, 2u);
  const std::size_t first = got.first_sound_frame();
  const std::size_t recorded = got.samples.size() / 2;
  ASSERT_LT(first, recorded) << "nothing reached the sink";
  const auto left = [&](std::size_t f) { return static_cast<int>(got.samples[2 * f]); };
  const auto right = [&](std::size_t f) { return static_cast<int>(got.samples[2 * f + 1]); };
  std::size_t f = first;
  while (f < recorded && left(f) == level) {
    ASSERT_EQ(right(f), static_cast<int>((f - first) % 30000)) << "frame " << f - first << " out of turn";
    ++f;
  }
  EXPECT_LT(f - first, frames) << "stopped before its end";
  const std::size_t fall_start = f;
  const double count_at_fall = static_cast<double>((fall_start - first) % 30000);
  for (; f < recorded && left(f) != 0; ++f) {
    ASSERT_LE(std::abs(left(f) - left(f - 1)), level / 32) << "a step at frame " << f - first;
    ASSERT_LE(left(f), left(f - 1)) << "louder again at frame " << f - first;
    // The count goes on under the fall, scaled as the level is.
    const double scale = left(f) / static_cast<double>(level);
    EXPECT_NEAR(right(f), (count_at_fall + static_cast<double>(f - fall_start)) * scale, 3.0)
        << "frame " << f - first << " is not the one after the last";
  }
  // Between 2 and 20 ms.
  EXPECT_GE(f - fall_start, rate / 500);
  EXPECT_LE(f - fall_start, rate / 50);
  for (; f < recorded; ++f)
    ASSERT_EQ(left(f), 0) << "sound again after the fall, at frame " << f - first;
}

TEST_F(PipeWire, ServerKilledMidSoundEndsItWithAReasonAndLaterPlaysWork) {
  const std::size_t frames = rate * 30;
  const bytes long_sound = s16_stereo_sound(frames);
  server().record_sink(stereo);
  ASSERT_NE(PlaySoundA(reinterpret_cast<LPCSTR>(long_sound.data()), nullptr, async_memory), 0);
  // Half a second has to be written first, so that the kill hits a sound under way and not the
  // opening of the device. Thirty seconds of sound are far more than can be finished by then.
  for (int i = 0; last_sound_status().frames_written < rate / 2; ++i) {
    ASSERT_LT(i, 2000) << "the sound never got going: " << last_sound_status().error;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  server().kill_server();
  wait_for_sound_end();
  const auto ended = last_sound_status();
  EXPECT_FALSE(ended.playing);
  EXPECT_NE(ended.error.find("sound device"), std::string::npos) << ended.error;
  EXPECT_LT(ended.frames_written, frames);

  // The same process plays again on the restarted server: the player must open the device anew,
  // and play also checks that the old error is gone.
  server().start_server();
  server().record_sink(stereo);
  const bytes short_sound = s16_stereo_sound(rate / 4);
  play(short_sound);
  const auto got = server().stop_recording();
  EXPECT_EQ(best_snr_db(s16_stereo_samples(rate / 4), sound_of(got, rate / 4, 8), 2, 16), 200.0);
}

// Without a session manager the server never links the stream, so it never plays:
// before, the player waited for it for ever, on a long sound and on a short one alike.
TEST_F(PipeWire, AStreamTheServerNeverStartsFailsWithTheReason) {
  server().kill_server();
  server().start_server(false);
  for (std::size_t frames : {std::size_t{rate}, std::size_t{rate / 50}}) {
    SCOPED_TRACE(frames);
    const bytes sound = s16_stereo_sound(frames);
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_NE(PlaySoundA(reinterpret_cast<LPCSTR>(sound.data()), nullptr, async_memory), 0);
    wait_for_sound_end();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20));
    EXPECT_EQ(last_sound_status().error, "the sound server did not start the stream");
  }
  server().kill_server();
}

// The runs of frames louder than a threshold, each as (first frame, frame count).
std::vector<std::pair<std::size_t, std::size_t>> loud_runs(const recording& r, std::int16_t threshold) {
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  const std::size_t frames = r.channels ? r.samples.size() / r.channels : 0;
  for (std::size_t f = 0; f < frames; ++f) {
    const bool loud = std::abs(r.samples[f * r.channels]) > threshold;
    if (loud && (runs.empty() || runs.back().first + runs.back().second != f))
      runs.push_back({f, 0});
    if (loud)
      ++runs.back().second;
  }
  return runs;
}

struct short_clip_case {
  std::uint32_t rate;
  unsigned ms;
};

class PipeWireShortClip : public PipeWire, public ::testing::WithParamInterface<short_clip_case> {};

// A clip of a few milliseconds reaches the sink whole, on a new stream and on the one
// kept open after it; before, short clips at low rates were dropped without a word.
TEST_P(PipeWireShortClip, ReachesTheSinkWhole) {
  const auto& c = GetParam();
  const std::size_t frames = std::size_t{c.rate} * c.ms / 1000;
  bytes samples;
  for (std::size_t f = 0; f < frames; ++f)
    put_u16(samples, 12000);
  const bytes image = pcm_wav({1, 1, c.rate, c.rate * 2, 2, 16}, samples);
  server().record_sink(stereo);
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(PlaySoundA(reinterpret_cast<LPCSTR>(image.data()), nullptr, async_memory), 0);
    while (last_sound_status().playing)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(last_sound_status().error, "");
    EXPECT_EQ(last_sound_status().frames_written, frames);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  wait_for_sound_end();
  const auto runs = loud_runs(server().stop_recording(), 6000);
  ASSERT_EQ(runs.size(), 2u);
  const std::size_t at_sink = std::size_t{c.ms} * rate / 1000;
  for (const auto& [first, length] : runs) {
    // Resampling smears each edge by a few frames at most.
    EXPECT_GE(length + 16, at_sink);
    EXPECT_LE(length, at_sink + 16);
  }
}

// The low rates, where clips were lost, and a few others; the capture test has every rate.
std::vector<short_clip_case> short_clips() {
  return {{8000, 5}, {8000, 10}, {8000, 20}, {11025, 10}, {16000, 5}, {44100, 20}, {96000, 5}};
}

INSTANTIATE_TEST_SUITE_P(RatesAndLengths, PipeWireShortClip, ::testing::ValuesIn(short_clips()), [](const auto& test) {
  return std::to_string(test.param.rate) + "Hz" + std::to_string(test.param.ms) + "ms";
});

TEST_F(PipeWire, WithNoServerPlayFailsWithTheReason) {
  server().kill_server();
  const bytes sound = s16_stereo_sound(rate / 4);
  ASSERT_NE(PlaySoundA(reinterpret_cast<LPCSTR>(sound.data()), nullptr, async_memory), 0);
  wait_for_sound_end();
  const auto status = last_sound_status();
  EXPECT_EQ(status.error, "cannot open the sound device \"default\": no sound server is running");
  EXPECT_EQ(status.frames_written, 0u);
}

} // namespace
