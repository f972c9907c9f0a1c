// What happens to a sound that is still playing: a new call, a stop and a release.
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
  EXPECT_TRUE(starts_with(a.samples, head)) << "a's sound, cut off";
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
  EXPECT_TRUE(starts_with(a.samples, got));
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
    EXPECT_TRUE(starts_with(samples, got));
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
  EXPECT_TRUE(starts_with(a.samples, head));
  EXPECT_TRUE(std::equal(a.samples.begin(), a.samples.end(), got.end() - static_cast<std::ptrdiff_t>(a.samples.size())));
}

} // namespace
