// What happens to a sound that is still playing: a new call, a stop, a release and a loop.
// ALSA writes into a small FIFO that the test reads, so a sound stays mid-way until the
// test lets it go on.
#include <alsa_sandbox.h>
#include <decoding.h>
#include <held_playback.h>
#include <wav_builder.h>

#include <vcl/Memory.h>
#include <winmm/PlaySound.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>

namespace {

using namespace test_support;

constexpr DWORD async_memory = SND_MEMORY | SND_NODEFAULT | SND_ASYNC;
const std::string& fifo = route_alsa(alsa_route::CaptureFifo);

const format s16_stereo{1, 2, 8000, 32000, 4, 16};

// A sound far longer than the pipe holds, in a GetMem block as a component keeps it.
class held_sound {
public:
  explicit held_sound(std::uint8_t seed, std::size_t bytes = 200'000) : held_sound(pcm(pattern(bytes, seed))) {}
  // IMA ADPCM: one 1024-byte block (2041 frames, many periods) again and again.
  static held_sound ima_adpcm(std::size_t blocks = 50) {
    const bytes fixture = test_data("decoders/ima_adpcm_ffmpeg_mono.wav");
    const bytes reference = test_data("decoders/ima_adpcm_ffmpeg_mono.s16");
    const bytes block(fixture.end() - 1024, fixture.end());
    bytes data, decoded;
    for (std::size_t i = 0; i < blocks; ++i) {
      append(data, block);
      append(decoded, reference);
    }
    bytes fmt = fmt_body({0x0011, 1, 8000, 4055, 1024, 4});
    put_u16(fmt, 2);
    put_u16(fmt, 2041);
    return held_sound(encoded{decoded, riff("WAVE", {chunk("fmt ", fmt), chunk("data", data)})});
  }
  // A GSM or MPEG file with its data repeated; what reaches ALSA is what its decoder makes.
  static held_sound repeated(const std::string& fixture, std::size_t times) {
    const bytes image = test_data(fixture);
    const auto data = layout_of(image).data;
    bytes more;
    for (std::size_t i = 0; i < times; ++i)
      append(more, data);
    bytes longer = with_data(image, more);
    bytes decoded = decode_all(longer, 1024).pcm;
    return held_sound(encoded{std::move(decoded), std::move(longer)});
  }
  held_sound(held_sound&& other) noexcept
      : samples(other.samples), m_image(std::move(other.m_image)), m_block(std::exchange(other.m_block, nullptr)) {}
  held_sound& operator=(const held_sound&) = delete;
  ~held_sound() { release(); }
  LPCSTR sound() const { return reinterpret_cast<LPCSTR>(m_block); }
  // What a component does before it frees its image.
  void release() {
    release_sound_image(m_block);
    FreeMem(m_block);
    m_block = nullptr;
  }
  // What reaches ALSA when it plays to its end.
  const bytes samples;

private:
  struct encoded {
    bytes decoded, image;
  };
  static encoded pcm(bytes samples) {
    bytes image = pcm_wav(s16_stereo, samples);
    return {std::move(samples), std::move(image)};
  }
  explicit held_sound(encoded e)
      : samples(std::move(e.decoded)), m_image(std::move(e.image)),
        m_block(static_cast<std::byte*>(GetMem(m_image.size()))) {
    std::memcpy(m_block, m_image.data(), m_image.size());
  }

  bytes m_image;
  std::byte* m_block;
};

class PlayHold : public ::testing::Test {
protected:
  fifo_reader reader{fifo};
};

TEST_F(PlayHold, CallReturnsWhileTheSoundStillPlays) {
  held_sound a(1);
  ASSERT_NE(PlaySoundA(a.sound(), nullptr, async_memory), 0);
  wait_until_started();
  EXPECT_TRUE(last_sound_status().playing);
  EXPECT_EQ(read_to_end(reader), a.samples);
}

TEST_F(PlayHold, NewSoundStopsTheOneThatPlays) {
  held_sound a(1), b(2, 20'000);
  ASSERT_NE(PlaySoundA(a.sound(), nullptr, async_memory), 0);
  wait_until_started();
  ASSERT_NE(PlaySoundA(b.sound(), nullptr, async_memory), 0);
  const bytes got = read_to_end(reader);

  ASSERT_GT(got.size(), b.samples.size());
  const bytes head(got.begin(), got.end() - static_cast<std::ptrdiff_t>(b.samples.size()));
  EXPECT_LT(head.size(), a.samples.size());
  EXPECT_TRUE(starts_with_fading(a.samples, head)) << "a's sound, cut off";
  EXPECT_TRUE(
      std::equal(b.samples.begin(), b.samples.end(), got.end() - static_cast<std::ptrdiff_t>(b.samples.size())));
}

TEST_F(PlayHold, NullSoundStopsWhateverPlays) {
  held_sound a(3);
  ASSERT_NE(PlaySoundA(a.sound(), nullptr, async_memory), 0);
  wait_until_started();
  EXPECT_NE(PlaySoundA(nullptr, nullptr, 0), 0);
  const bytes got = read_to_end(reader);
  EXPECT_LT(got.size(), a.samples.size());
  EXPECT_TRUE(starts_with_fading(a.samples, got));
  EXPECT_EQ(last_sound_status().error, "");
}

TEST_F(PlayHold, UnplayableSoundStopsTheOneThatPlays) {
  held_sound a(4);
  ASSERT_NE(PlaySoundA(a.sound(), nullptr, async_memory), 0);
  wait_until_started();
  const bytes junk = to_bytes(std::string_view("RIFF\x04\0\0\0WAVE", 12));
  EXPECT_EQ(PlaySoundA(reinterpret_cast<LPCSTR>(junk.data()), nullptr, async_memory), 0);
  EXPECT_LT(read_to_end(reader).size(), a.samples.size());
}

TEST_F(PlayHold, NoStopRefusesWhileASoundPlays) {
  held_sound a(5), b(6, 4000);
  ASSERT_NE(PlaySoundA(a.sound(), nullptr, async_memory), 0);
  wait_until_started();
  EXPECT_EQ(PlaySoundA(b.sound(), nullptr, async_memory | SND_NOSTOP), 0);
  EXPECT_EQ(PlaySoundA(nullptr, nullptr, SND_NOSTOP), 0);
  EXPECT_EQ(read_to_end(reader), a.samples);
}

// The image is freed right after the release: under ASan any later read of it is a report.
// IMA ADPCM blocks are far longer than a period, so there the release lands inside one;
// GSM blocks and MPEG frames are not a period long either.
TEST_F(PlayHold, ReleasedImageStopsAndIsNeverReadAgain) {
  for (auto make : {+[] { return held_sound(7); }, +[] { return held_sound::ima_adpcm(); },
                    +[] { return held_sound::repeated("gsm_mono.wav", 40); },
                    +[] { return held_sound::repeated("mpeg_layer3_stereo.wav", 30); }}) {
    auto a = make();
    const bytes samples = a.samples;
    ASSERT_NE(PlaySoundA(a.sound(), nullptr, async_memory), 0);
    wait_until_started();
    a.release();
    const bytes got = read_to_end(reader);
    EXPECT_LT(got.size(), samples.size());
    EXPECT_TRUE(starts_with_fading(samples, got));
  }
}

TEST_F(PlayHold, ReleasingAnotherImageLeavesTheSoundPlaying) {
  held_sound a(8), b(9, 4000);
  ASSERT_NE(PlaySoundA(a.sound(), nullptr, async_memory), 0);
  wait_until_started();
  b.release();
  release_sound_image(nullptr);
  EXPECT_EQ(read_to_end(reader), a.samples);
}

TEST_F(PlayHold, CompressedSoundPlaysToItsEnd) {
  auto a = held_sound::ima_adpcm();
  ASSERT_NE(PlaySoundA(a.sound(), nullptr, async_memory), 0);
  wait_until_started();
  EXPECT_EQ(read_to_end(reader), a.samples);
  EXPECT_EQ(last_sound_status().warning, "");
}

// Played again while it plays, a sound starts from its first block, not where its decoder was.
TEST_F(PlayHold, ReplayedCompressedSoundStartsAgainFromTheTop) {
  auto a = held_sound::ima_adpcm(20);
  ASSERT_NE(PlaySoundA(a.sound(), nullptr, async_memory), 0);
  wait_until_started();
  ASSERT_NE(PlaySoundA(a.sound(), nullptr, async_memory), 0);
  const bytes got = read_to_end(reader);
  ASSERT_GT(got.size(), a.samples.size());
  const bytes head(got.begin(), got.end() - static_cast<std::ptrdiff_t>(a.samples.size()));
  EXPECT_TRUE(starts_with_fading(a.samples, head));
  EXPECT_TRUE(std::equal(a.samples.begin(), a.samples.end(), got.end() - static_cast<std::ptrdiff_t>(a.samples.size())));
}

constexpr DWORD looping = async_memory | SND_LOOP;

struct loop_case {
  const char* name;
  std::function<held_sound()> make;
};
void PrintTo(const loop_case& c, std::ostream* os) { *os << c.name; }

class PlayLoop : public PlayHold, public ::testing::WithParamInterface<loop_case> {};

// Every pass is the whole sound, seam to seam with nothing between (not even silence),
// and a compressed sound's decoder starts afresh each time: MPEG's would otherwise carry
// its bit reservoir and overlap across the seam.
TEST_P(PlayLoop, RepeatsTheSoundSampleForSampleUntilStopped) {
  auto a = GetParam().make();
  const std::size_t pass = a.samples.size();
  ASSERT_GT(pass, 0u);
  ASSERT_NE(PlaySoundA(a.sound(), nullptr, looping), 0);
  bytes got = reader.read_at_least(5 * pass + 1);
  ASSERT_GT(got.size(), 5 * pass);
  EXPECT_TRUE(last_sound_status().playing);
  EXPECT_NE(PlaySoundA(nullptr, nullptr, 0), 0);
  append(got, read_to_end(reader));

  EXPECT_TRUE(starts_with_fading(repeated(a.samples, got.size()), got));
  EXPECT_EQ(last_sound_status().error, "");
  EXPECT_FALSE(last_sound_status().playing);
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, PlayLoop,
    ::testing::Values(loop_case{"PcmOfManyPeriods", [] { return held_sound(11, 4 * 1001); }},
                      loop_case{"PcmShorterThanAPeriod", [] { return held_sound(12, 4 * 37); }},
                      loop_case{"PcmOfOneFrame", [] { return held_sound(13, 4); }},
                      loop_case{"ImaAdpcm", [] { return held_sound::ima_adpcm(2); }},
                      loop_case{"Gsm", [] { return held_sound::repeated("gsm_mono.wav", 1); }},
                      loop_case{"MpegLayer3", [] { return held_sound::repeated("mpeg_layer3_stereo.wav", 1); }}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(PlayHold, LoopEndsWhenReplacedOrReleased) {
  held_sound a(14, 4 * 300), b(15, 4000);
  ASSERT_NE(PlaySoundA(a.sound(), nullptr, looping), 0);
  bytes got = reader.read_at_least(3 * a.samples.size());
  ASSERT_NE(PlaySoundA(b.sound(), nullptr, async_memory), 0);
  append(got, read_to_end(reader));
  ASSERT_GT(got.size(), b.samples.size());
  const bytes head(got.begin(), got.end() - static_cast<std::ptrdiff_t>(b.samples.size()));
  EXPECT_TRUE(starts_with_fading(repeated(a.samples, head.size()), head));
  EXPECT_TRUE(std::equal(b.samples.begin(), b.samples.end(), got.end() - static_cast<std::ptrdiff_t>(b.samples.size())));

  ASSERT_NE(PlaySoundA(a.sound(), nullptr, looping), 0);
  got = reader.read_at_least(2 * a.samples.size());
  EXPECT_TRUE(sound_image_playing(a.sound()));
  EXPECT_FALSE(sound_image_playing(b.sound()));
  a.release();
  append(got, read_to_end(reader));
  EXPECT_TRUE(starts_with_fading(repeated(a.samples, got.size()), got));
  EXPECT_FALSE(last_sound_status().playing);
}

// Waiting for a sound that never ends would hold the caller for ever.
TEST_F(PlayHold, LoopWithoutAsyncIsRefusedAndChangesNothing) {
  held_sound a(16), b(17, 400);
  ASSERT_NE(PlaySoundA(a.sound(), nullptr, async_memory), 0);
  wait_until_started();
  EXPECT_EQ(PlaySoundA(b.sound(), nullptr, SND_MEMORY | SND_NODEFAULT | SND_LOOP), 0);
  EXPECT_EQ(read_to_end(reader), a.samples);
}

// The device is taken when a sound starts: a sound that plays stays where it is.
TEST_F(PlayHold, ChoosingADeviceLeavesTheSoundThatPlaysWhereItIs) {
  held_sound a(20), b(21, 4000);
  ASSERT_NE(PlaySoundA(a.sound(), nullptr, async_memory), 0);
  wait_until_started();
  ASSERT_TRUE(set_sound_device(first_named_device));
  EXPECT_EQ(read_to_end(reader), a.samples);
  ASSERT_NE(PlaySoundA(b.sound(), nullptr, async_memory), 0);
  wait_for_sound_end();
  ASSERT_TRUE(set_sound_device(nullptr));
  EXPECT_EQ(reader.read_available().size(), 0u);
  EXPECT_EQ(take_capture(named_device_capture(first_named_device)).samples, b.samples);
}

TEST_F(PlayHold, ImagePlayingUntilItsSoundHasEnded) {
  held_sound a(18), b(19, 400);
  EXPECT_FALSE(sound_image_playing(a.sound()));
  ASSERT_NE(PlaySoundA(a.sound(), nullptr, async_memory), 0);
  EXPECT_TRUE(sound_image_playing(a.sound()));
  wait_until_started();
  EXPECT_TRUE(sound_image_playing(a.sound()));
  EXPECT_FALSE(sound_image_playing(b.sound()));
  EXPECT_FALSE(sound_image_playing(nullptr));
  EXPECT_EQ(read_to_end(reader), a.samples);
  EXPECT_FALSE(sound_image_playing(a.sound()));
}

} // namespace
