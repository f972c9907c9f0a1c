// PlaySoundA sends the image's samples to ALSA byte for byte, with the format they
// carry, and plays nothing for an image it cannot play.
#include <alsa_sandbox.h>
#include <wav_builder.h>

#include <vcl/Memory.h>
#include <winmm/PlaySound.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

using namespace test_support;

// Builds wave images in memory, plays them through PlaySoundA and compares what the ALSA capture
// received with the samples put in. A test builds an image, starts it, waits for the sound to end,
// then takes the capture and reads the last status. The wait must come before the capture is
// taken, and before the image goes out of scope. The tests share the process-wide player, its
// chosen device and the capture files, so a test that changes the device has to put the default
// back.
constexpr DWORD async_memory = SND_MEMORY | SND_NODEFAULT | SND_ASYNC;

// Before main, so before the player's first use.
const std::string& capture_file = route_alsa(alsa_route::CaptureFile);

// Memory from GetMem has to go back through FreeMem, so the default deleter of unique_ptr would
// not do.
struct block_freer {
  void operator()(std::byte* p) const noexcept { FreeMem(p); }
};
using block = std::unique_ptr<std::byte, block_freer>;

// The image in a block of the platform allocator, as a component holds it.
block in_block(const bytes& image) {
  // The block is exactly as long as the image, so a test can use its end as the limit of what may
  // be read.
  block b(static_cast<std::byte*>(GetMem(image.size())));
  std::memcpy(b.get(), image.data(), image.size());
  return b;
}

// PlaySoundA takes its first argument as a string pointer even when SND_MEMORY makes it the
// address of an image.
LPCSTR sound(const void* p) { return static_cast<LPCSTR>(p); }

// One encoding for the round trip; bits is both the sample size and its container here, so it has
// to be a multiple of 8.
struct encoding_case {
  const char* name;
  std::uint16_t tag; // 1 PCM, 3 float
  std::uint16_t bits;
  std::uint16_t channels;
  std::uint32_t rate;
  bool extensible;
};

// A format chunk body, plain or WAVE_FORMAT_EXTENSIBLE around the same encoding.
bytes format_body(const encoding_case& c) {
  // Multiplying before dividing keeps this exact: 6 channels of 24 bits give 144 / 8 = 18 bytes
  // per frame.
  const auto align = static_cast<std::uint16_t>(c.channels * c.bits / 8);
  const format f{c.tag, c.channels, c.rate, c.rate * align, align, c.bits};
  // In the extensible form the encoding tag goes in as the sub-format, and the speaker mask is 0,
  // so the channel order falls to the player's default for that count.
  return c.extensible ? extensible_fmt_body(f, c.bits, 0, c.tag) : fmt_body(f);
}

// Checks that the capture starts with exactly these samples and holds nothing after
// them but silence.
void expect_played(const capture& got, const bytes& samples, std::byte silence = std::byte{0}) {
  // The length has to be asserted first: the three-iterator std::equal below would otherwise read
  // past the end of a short capture.
  ASSERT_GE(got.samples.size(), samples.size());
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), got.samples.begin()));
  // The device may be fed more than the sound to fill its last period, so a tail is accepted as
  // long as it is silence.
  EXPECT_TRUE(std::all_of(got.samples.begin() + static_cast<std::ptrdiff_t>(samples.size()), got.samples.end(),
                          [&](std::byte b) { return b == silence; }));
}

// ALSA's order for WAV's usual 5.0, 5.1 and 7.1 layouts: the rear pair moves before the centre.
bytes in_alsa_order(const bytes& samples, std::size_t channels, std::size_t sample_bytes) {
  // from[i] is the WAV channel that lands in ALSA position i. It starts as the identity, which
  // stays in force for 1 to 4 and for 7 channels.
  std::vector<std::size_t> from(channels);
  for (std::size_t i = 0; i < channels; ++i)
    from[i] = i;
  // WAV's front left, front right, centre, rear left, rear right is 0 to 4; ALSA wants the rear
  // pair, 3 and 4, ahead of the centre, 2.
  if (channels == 5)
    from = {0, 1, 3, 4, 2};
  if (channels == 6)
    from = {0, 1, 4, 5, 2, 3};
  if (channels == 8)
    from = {0, 1, 4, 5, 2, 3, 6, 7};
  bytes out(samples.size());
  const std::size_t frame = channels * sample_bytes;
  // Moves whole samples, never single bytes, so the byte order inside a sample is kept. For 16-bit
  // 5.1, output position 2 of a frame (byte 4) comes from channel 4 (byte 8).
  for (std::size_t at = 0; at + frame <= samples.size(); at += frame)
    for (std::size_t c = 0; c < channels; ++c)
      std::memcpy(&out[at + c * sample_bytes], &samples[at + from[c] * sample_bytes], sample_bytes);
  return out;
}

class PlayEncoding : public ::testing::TestWithParam<encoding_case> {};

TEST_P(PlayEncoding, ReachesAlsaByteExactWithItsFormat) {
  const auto& c = GetParam();
  const std::size_t frame = std::size_t{c.channels} * c.bits / 8;
  // The bytes are arbitrary even for the float encodings: the comparison is by bytes, so any
  // conversion on the way would show. 48000 Hz with 6 channels of 24 bits gives 9600 frames of 18
  // bytes.
  const bytes samples = pattern(frame * (c.rate / 5), 7); // a fifth of a second: many periods
  const bytes image = riff("WAVE", {chunk("fmt ", format_body(c)), chunk("data", samples)});
  const auto& path = capture_file;

  ASSERT_NE(PlaySoundA(sound(image.data()), nullptr, async_memory), 0);
  wait_for_sound_end();

  auto got = take_capture(path);
  EXPECT_EQ(got.channels, c.channels);
  EXPECT_EQ(got.rate, c.rate);
  EXPECT_EQ(got.bits, c.bits);
  // 8-bit PCM is unsigned with its midpoint at 0x80, so its silence is that byte; for the other
  // encodings silence is all zero bytes.
  expect_played(got, in_alsa_order(samples, c.channels, c.bits / 8u),
                std::byte{c.bits == 8 ? std::uint8_t{0x80} : std::uint8_t{0}});
  EXPECT_EQ(last_sound_status().error, "");
  // The count covers the frames of the sound alone, not silence added after it.
  EXPECT_EQ(last_sound_status().frames_written, samples.size() / frame);
}

// Together the rows use every channel count from 1 to 8, and each sample type appears both plain
// and extensible. The last argument turns the row's name into the test name, so names must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Encodings, PlayEncoding,
    ::testing::Values(
        encoding_case{"U8Mono", 1, 8, 1, 8000, false}, encoding_case{"S16Stereo", 1, 16, 2, 44100, false},
        encoding_case{"S24Packed6", 1, 24, 6, 48000, false}, encoding_case{"S32x8", 1, 32, 8, 96000, false},
        encoding_case{"Float32x3", 3, 32, 3, 22050, false}, encoding_case{"Float64Mono", 3, 64, 1, 11025, false},
        encoding_case{"ExtU8x4", 1, 8, 4, 16000, true}, encoding_case{"ExtS16Stereo", 1, 16, 2, 32000, true},
        encoding_case{"ExtS24x8", 1, 24, 8, 44100, true}, encoding_case{"ExtS32x5", 1, 32, 5, 8000, true},
        encoding_case{"ExtFloat32x7", 3, 32, 7, 48000, true}, encoding_case{"ExtFloat64x2", 3, 64, 2, 24000, true}),
    [](const auto& test) { return std::string(test.param.name); });

// The fields are tag, channels, rate, bytes per second, block alignment and bits, and they have to
// agree: 2 channels of 2 bytes make 4, and 8000 * 4 = 32000.
format s16_stereo() { return {1, 2, 8000, 32000, 4, 16}; }

// A data chunk (and a RIFF header) that claim far more than the block holds: only what
// is there plays, in whole frames, and nothing past the block is read (ASan).
TEST(PlayCapture, DataClaimingMoreThanTheImagePlaysWhatIsThere) {
  const bytes samples = pattern(4 * 3000 + 3, 9); // ends in a partial frame
  const bytes body = chunk_declaring("data", 1u << 24, samples);
  // Cuts right after the last sample byte, at 8 + 12003, so that no pad byte for the odd length
  // can count as a fourth byte and complete the partial frame.
  const bytes truncated(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(8 + samples.size()));
  const auto image = in_block(riff_declaring(1u << 25, "WAVE", {fmt_chunk(s16_stereo()), truncated}));

  ASSERT_NE(PlaySoundA(sound(image.get()), nullptr, async_memory), 0);
  wait_for_sound_end();
  // Of the 12003 bytes, 3000 frames of 4 are played and the last 3 are left out.
  expect_played(take_capture(capture_file), bytes(samples.begin(), samples.end() - 3));
}

// Outside a GetMem block the RIFF header bounds the image.
TEST(PlayCapture, ForeignMemoryIsBoundByItsRiffHeader) {
  const bytes samples = pattern(4 * 1000, 3);
  bytes image = riff("WAVE", {fmt_chunk(s16_stereo()), chunk_declaring("data", 1u << 24, samples)});
  // The 64 bytes would make 16 more frames. Being 0x55 and not silence, they would fail the tail
  // check if they were played.
  image.resize(image.size() + 64, std::byte{0x55}); // not part of the RIFF chunk

  ASSERT_NE(PlaySoundA(sound(image.data()), nullptr, async_memory), 0);
  wait_for_sound_end();
  expect_played(take_capture(capture_file), samples);
}

TEST(PlayCapture, SynchronousCallReturnsWhenTheSoundHasEnded) {
  const bytes samples = pattern(4 * 4000, 5);
  const bytes image = pcm_wav(s16_stereo(), samples);
  ASSERT_NE(PlaySoundA(sound(image.data()), nullptr, SND_MEMORY | SND_NODEFAULT), 0);
  // Checked before any wait, since waiting would hide a call that returned too early.
  EXPECT_FALSE(last_sound_status().playing);
  wait_for_sound_end(); // the device stays open for a next sound until then
  expect_played(take_capture(capture_file), samples);
}

// An image to be refused, with the reason expected after the common prefix of the error text.
struct unplayable_case {
  const char* name;
  bytes image;
  const char* reason;
};

// The 64 bytes of data are enough for a block in the cases with small alignments, so those are
// refused for their format and not for lack of data.
bytes with_format(format f) { return pcm_wav(f, pattern(64)); }

class PlayUnplayable : public ::testing::TestWithParam<unplayable_case> {};

TEST_P(PlayUnplayable, IsSilenceAndAFalseResult) {
  const auto& c = GetParam();
  const auto image = in_block(c.image);
  // The result is false although the call is asynchronous, so the image has to be judged before
  // the call returns and not later during playback.
  EXPECT_EQ(PlaySoundA(sound(image.get()), nullptr, async_memory), 0);
  wait_for_sound_end();
  EXPECT_EQ(take_capture(capture_file).samples.size(), 0u);
  EXPECT_EQ(last_sound_status().error, std::string("not a playable wave image: ") + c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Images, PlayUnplayable,
    ::testing::Values(
        unplayable_case{"NotRiff", to_bytes(std::string_view("RIFX\x10\0\0\0WAVEfmt ", 16)), "not a RIFF file"},
        unplayable_case{"NotWave", riff("AVI ", {chunk("data", pattern(8))}), "not a WAVE file"},
        unplayable_case{"NoFormat", riff("WAVE", {chunk("data", pattern(8))}), "no format chunk"},
        unplayable_case{"NoData", riff("WAVE", {fmt_chunk(s16_stereo())}), "no data chunk"},
        unplayable_case{"ShortFormat", riff("WAVE", {chunk("fmt ", pattern(14)), chunk("data", pattern(8))}),
                        "the format chunk is shorter than 16 bytes"},
        unplayable_case{"UnknownTag", with_format({0x0161, 1, 8000, 4000, 256, 4}),
                        "unknown (tag 0x0161) is not an encoding the player knows"},
        unplayable_case{"Pcm12BitInOneByte", with_format({1, 1, 8000, 8000, 1, 12}),
                        "format tag 1 with 12 bits per sample is not an encoding the player knows"},
        unplayable_case{"LessThanOneBlock", with_format({0x0031, 1, 8000, 1625, 65, 0}),
                        "the data chunk holds 64 bytes, less than one block of 65"},
        unplayable_case{"Float16", with_format({3, 1, 8000, 16000, 2, 16}),
                        "format tag 3 with 16 bits per sample is not an encoding the player knows"},
        unplayable_case{"NineChannels", with_format({1, 9, 8000, 144000, 18, 16}), "9 channels (1 to 8 can be played)"},
        unplayable_case{"NoChannels", with_format({1, 0, 8000, 0, 0, 16}), "0 channels (1 to 8 can be played)"},
        unplayable_case{"RateZero", with_format({1, 1, 0, 0, 2, 16}), "a sample rate of 0"},
        unplayable_case{"RateNoDevicePlays", with_format({3, 8, 0xFFFFFFFF, 0xFFFFFFC0, 64, 64}),
                        "a sample rate of 4294967295 Hz, above 768000"},
        unplayable_case{"WrongBlockAlign", with_format({1, 2, 8000, 32000, 6, 16}),
                        "a block alignment of 6 where 4 is needed"},
        unplayable_case{"ExtensibleTooShort", with_format({0xFFFE, 1, 8000, 16000, 2, 16}),
                        "the extensible format chunk is too short"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(PlayCapture, ExtensibleWithAnUnknownSubFormatIsSilence) {
  encoding_case c{"", 1, 16, 2, 8000, true};
  bytes fmt = format_body(c);
  // The sub-format tag in front still says PCM, so only a comparison of the whole GUID can tell
  // that this is not the standard one.
  fmt[fmt.size() - 1] = std::byte{0x72}; // not the standard GUID tail
  const bytes image = riff("WAVE", {chunk("fmt ", fmt), chunk("data", pattern(64))});
  EXPECT_EQ(PlaySoundA(sound(image.data()), nullptr, async_memory), 0);
  EXPECT_EQ(last_sound_status().error, "not a playable wave image: the extensible format names an unknown sub-format");
}

// The player walks every chunk: other chunks, odd sizes with pad bytes, and a data
// chunk ahead of the format chunk are all fine.
TEST(PlayCapture, FindsFormatAndDataAmongOtherChunksInAnyOrder) {
  const bytes samples = pattern(4 * 500, 11);
  // The bodies of 5 and 3 bytes each need a pad byte; a walk that did not step over it would
  // misread the next header.
  const bytes image = riff(
      "WAVE", {chunk("LIST", pattern(5)), chunk("data", samples), chunk("fact", pattern(3)), fmt_chunk(s16_stereo())});
  ASSERT_NE(PlaySoundA(sound(image.data()), nullptr, async_memory), 0);
  wait_for_sound_end();
  expect_played(take_capture(capture_file), samples);
}

TEST(PlayCapture, CallsThePlayerDoesNotServeAreRefused) {
  const bytes image = pcm_wav(s16_stereo(), pattern(64));
  EXPECT_EQ(PlaySoundA("ding.wav", nullptr, SND_ASYNC | SND_NODEFAULT), 0) << "names are not looked up";
  // A synchronous call returns when the sound has ended, and a loop has no end of its own, so the
  // pair could block the caller for good.
  EXPECT_EQ(PlaySoundA(sound(image.data()), nullptr, SND_MEMORY | SND_NODEFAULT | SND_LOOP), 0)
      << "a loop must be asynchronous";
  EXPECT_EQ(PlaySoundA(sound(image.data()), nullptr, async_memory | 0x00020000), 0) << "an unknown flag";
  wait_for_sound_end();
  EXPECT_EQ(take_capture(capture_file).samples.size(), 0u);
}

// A device chosen by name takes every later sound; none, or an empty name, is "default"
// again, and a name ALSA does not know is the next sound's failure, with the name in it.
TEST(PlayCapture, ChosenDeviceTakesTheSoundsThatFollow) {
  const bytes samples = pattern(4 * 700, 12);
  const bytes image = pcm_wav(s16_stereo(), samples);
  struct device_case {
    const char* device;
    std::string capture;
  };
  const device_case cases[] = {{first_named_device, named_device_capture(first_named_device)},
                               {second_named_device, named_device_capture(second_named_device)},
                               {"", capture_file},
                               {first_named_device, named_device_capture(first_named_device)},
                               {nullptr, capture_file}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device ? c.device : "null");
    ASSERT_TRUE(set_sound_device(c.device));
    ASSERT_NE(PlaySoundA(sound(image.data()), nullptr, async_memory), 0);
    wait_for_sound_end();
    EXPECT_EQ(last_sound_status().error, "");
    for (const auto& other : {capture_file, named_device_capture(first_named_device),
                              named_device_capture(second_named_device)})
      if (other != c.capture) {
        EXPECT_EQ(take_capture(other).samples.size(), 0u) << other;
      }
    expect_played(take_capture(c.capture), samples);
  }

  // Not ALSA's "No such file or directory": the name is not a file.
  ASSERT_TRUE(set_sound_device("no_such_device_here"));
  ASSERT_NE(PlaySoundA(sound(image.data()), nullptr, async_memory), 0);
  wait_for_sound_end();
  EXPECT_EQ(last_sound_status().error, "unknown sound device no_such_device_here");
  ASSERT_TRUE(set_sound_device(nullptr));
}

// A data chunk of 0 bytes differs from a missing one: this succeeds without an error, while the
// NoData image is refused.
TEST(PlayCapture, EmptyDataChunkPlaysNothingAndSucceeds) {
  const bytes image = pcm_wav(s16_stereo(), {});
  EXPECT_NE(PlaySoundA(sound(image.data()), nullptr, async_memory), 0);
  wait_for_sound_end();
  EXPECT_EQ(take_capture(capture_file).samples.size(), 0u);
  EXPECT_EQ(last_sound_status().error, "");
}

} // namespace

namespace {

// Each 16-bit sample names its source channel, so the capture shows where every channel went.
struct order_case {
  const char* name;
  std::uint16_t channels;
  std::optional<std::uint32_t> mask; // extensible when set
  std::vector<std::uint16_t> from;   // ALSA channel j carries WAV channel from[j]
};

class PlayChannelOrder : public ::testing::TestWithParam<order_case> {};

TEST_P(PlayChannelOrder, FramesReachAlsaInItsStandardOrder) {
  const auto& c = GetParam();
  // Has to stay at or below 4096, because the frame number uses the low 12 bits of a sample and
  // the channel the bits above.
  constexpr std::size_t frames = 800;
  bytes samples;
  // Channel 5 of frame 3 becomes 0x5003. The frame number in it also exposes frames that were
  // lost, repeated or swapped, and not just channels.
  for (std::size_t f = 0; f < frames; ++f)
    for (std::uint16_t ch = 0; ch < c.channels; ++ch)
      put_u16(samples, static_cast<std::uint16_t>(std::size_t{ch} << 12 | f));
  const auto align = static_cast<std::uint16_t>(2 * c.channels);
  const format f{1, c.channels, 8000, 8000u * align, align, 16};
  // Tests whether the mask is set, not its value, so the rows with a mask of 0 do get an
  // extensible chunk.
  const bytes body = c.mask ? extensible_fmt_body(f, 16, *c.mask, 1) : fmt_body(f);
  const bytes image = riff("WAVE", {chunk("fmt ", body), chunk("data", samples)});

  ASSERT_NE(PlaySoundA(sound(image.data()), nullptr, async_memory), 0);
  wait_for_sound_end();
  bytes expected;
  // The same sample values as above, with the channels of each frame taken in the order of from.
  for (std::size_t fr = 0; fr < frames; ++fr)
    for (auto ch : c.from)
      put_u16(expected, static_cast<std::uint16_t>(std::size_t{ch} << 12 | fr));
  expect_played(take_capture(capture_file), expected);
}

// WAV stores channels in the order of the mask's bits, lowest first. 0x70F is front left, front
// right, centre, LFE, rear centre, side left, side right, so the sides are channels 5 and 6 and
// the rear centre is 4. That gives {0, 1, 5, 6, 2, 3, 4}. A mask naming a different number of
// speakers than there are channels, such as 0x3 with 6, gives the same order as no mask.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PlayChannelOrder,
    ::testing::Values(order_case{"Plain6", 6, std::nullopt, {0, 1, 4, 5, 2, 3}},
                      order_case{"Mask51Back", 6, 0x3F, {0, 1, 4, 5, 2, 3}},
                      order_case{"Mask51Side", 6, 0x60F, {0, 1, 4, 5, 2, 3}},
                      order_case{"MaskZero6", 6, 0, {0, 1, 4, 5, 2, 3}},
                      order_case{"MaskOfOtherCount6", 6, 0x3, {0, 1, 4, 5, 2, 3}},
                      order_case{"Plain8", 8, std::nullopt, {0, 1, 4, 5, 2, 3, 6, 7}},
                      order_case{"Mask71", 8, 0x63F, {0, 1, 4, 5, 2, 3, 6, 7}},
                      order_case{"Mask50Back", 5, 0x37, {0, 1, 3, 4, 2}},
                      order_case{"Mask50Side", 5, 0x607, {0, 1, 3, 4, 2}},
                      order_case{"Plain5", 5, std::nullopt, {0, 1, 3, 4, 2}},
                      order_case{"MaskZero5", 5, 0, {0, 1, 3, 4, 2}},
                      // 6.1: the side pair where ALSA's rear pair is, the rear centre last.
                      order_case{"Mask61", 7, 0x70F, {0, 1, 5, 6, 2, 3, 4}},
                      order_case{"Mask61Back", 7, 0x13F, {0, 1, 4, 5, 2, 3, 6}},
                      order_case{"Mono", 1, std::nullopt, {0}}, order_case{"Stereo", 2, 0x3, {0, 1}},
                      order_case{"Quad", 4, 0x33, {0, 1, 2, 3}}, order_case{"Plain4", 4, std::nullopt, {0, 1, 2, 3}},
                      // Front centre pairs have no place in ALSA's standard order.
                      order_case{"FrontCentrePairs", 6, 0xCF, {0, 1, 2, 3, 4, 5}},
                      order_case{"ThreeFront", 3, 0x7, {0, 1, 2}}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace

namespace {

// A sound of a few milliseconds, at any rate: every frame reaches ALSA, the first and the
// last included.
struct short_clip_case {
  std::uint32_t rate;
  unsigned ms;
};

class PlayShortClip : public ::testing::TestWithParam<short_clip_case> {};

TEST_P(PlayShortClip, PlaysFromItsFirstFrameToItsLast) {
  const auto& c = GetParam();
  const std::size_t frames = std::size_t{c.rate} * c.ms / 1000;
  bytes samples;
  for (std::size_t f = 0; f < frames; ++f)
    put_u16(samples, static_cast<std::uint16_t>(1000 + f)); // never silence
  const bytes image = pcm_wav({1, 1, c.rate, c.rate * 2, 2, 16}, samples);
  for (int play = 0; play < 2; ++play) { // on a new stream, then on the one kept open
    SCOPED_TRACE(play);
    ASSERT_NE(PlaySoundA(sound(image.data()), nullptr, async_memory), 0);
    while (last_sound_status().playing)
      std::this_thread::yield();
    EXPECT_EQ(last_sound_status().error, "");
    EXPECT_EQ(last_sound_status().frames_written, frames);
  }
  wait_for_sound_end();
  expect_played(take_capture(capture_file), repeated(samples, 2 * samples.size()));
}

std::vector<short_clip_case> short_clips() {
  std::vector<short_clip_case> cases;
  for (std::uint32_t rate : {8000u, 11025u, 16000u, 22050u, 32000u, 44100u, 48000u, 88200u, 96000u})
    for (unsigned ms : {5u, 10u, 20u})
      cases.push_back({rate, ms});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(RatesAndLengths, PlayShortClip, ::testing::ValuesIn(short_clips()), [](const auto& test) {
  return std::to_string(test.param.rate) + "Hz" + std::to_string(test.param.ms) + "ms";
});

} // namespace
