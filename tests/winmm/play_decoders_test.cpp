// Compressed encodings reach ALSA decoded as the reference decoders decode them, plain or
// inside WAVE_FORMAT_EXTENSIBLE, and damaged or forged data never gets further than it should.
#include <alsa_sandbox.h>
#include <decoding.h>
#include <wav_builder.h>

#include <vcl/Memory.h>
#include <winmm/PlaySound.h>
#include <winmm/format/wave_format.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using namespace test_support;

// With SND_ASYNC the call returns while the sound still plays, so a test has to wait for the end
// before it reads the status or the capture. SND_NODEFAULT keeps a refused image from being
// replaced by a default sound, which would end up in the capture.
constexpr DWORD async_memory = SND_MEMORY | SND_NODEFAULT | SND_ASYNC;
// Set up during static initialization, so ALSA is routed to the file before a test opens the
// device.
const std::string& capture_file = route_alsa(alsa_route::CaptureFile);

// Leaves out f.extra, which callers have to add themselves: the codec's parameters are in there.
format outer_fields(const winmm::wave_format_chunk& f) {
  return {f.tag, f.channels, f.rate, f.avg_bytes_per_sec, f.block_align, f.bits};
}

// The same sound with its format chunk rebuilt: plain with this extra, or extensible. Its
// fact chunk is kept.
bytes rebuilt(const bytes& image, std::span<const std::byte> data, bool extensible) {
  const auto layout = layout_of(image);
  const auto& f = layout.format;
  bytes body;
  if (extensible) {
    // The tag and the extra bytes are passed on beside the outer fields, so that the codec
    // parameters survive the wrapping. The second argument is the count of valid bits, here the
    // same as the outer one.
    body = extensible_fmt_body(outer_fields(f), f.bits, 0, f.tag, f.extra);
  } else {
    body = fmt_body(outer_fields(f));
    // The size goes in front of the extra bytes, and is written even when it is 0.
    put_u16(body, static_cast<std::uint16_t>(f.extra.size()));
    append(body, f.extra);
  }
  // The fact count has to survive because it limits what plays: two IMA blocks of 505 frames hold
  // 1010, but with a fact of 800 the sound ends at 800. Without it the rebuilt image could play
  // past its reference.
  if (!layout.fact_samples)
    return riff("WAVE", {chunk("fmt ", body), chunk("data", data)});
  bytes fact;
  put_u32(fact, static_cast<std::uint32_t>(*layout.fact_samples));
  return riff("WAVE", {chunk("fmt ", body), chunk("fact", fact), chunk("data", data)});
}

// Returns a copy, because the layout's data is a view into the image; a test can then change the
// bytes and leave the file as it was.
bytes data_of(const bytes& image) {
  const auto d = layout_of(image).data;
  return {d.begin(), d.end()};
}

// From a GetMem block, as a component holds it: the block, not the RIFF header, bounds a cut file.
capture play(const bytes& image) {
  // The block must live until the sound has ended, since the player reads it from its own thread.
  // It is freed on return, after the wait below.
  std::unique_ptr<void, decltype(&FreeMem)> block(GetMem(image.size()), &FreeMem);
  std::memcpy(block.get(), image.data(), image.size());
  // EXPECT rather than ASSERT, as gtest's fatal checks cannot be used in a function that returns a
  // value. After a refusal the capture is still taken, so nothing is left over for the next test.
  EXPECT_NE(PlaySoundA(static_cast<LPCSTR>(block.get()), nullptr, async_memory), 0);
  wait_for_sound_end();
  return take_capture(capture_file);
}

struct fixture_case {
  const char* name;
  std::uint16_t channels;
};

// The bool chooses the form of the format chunk: false plays the file as it is, true plays it
// rebuilt as extensible.
class PlayDecoded : public ::testing::TestWithParam<std::tuple<fixture_case, bool>> {};

// Each fixture was encoded by sox or ffmpeg; its reference is sox's decode.
TEST_P(PlayDecoded, MatchesTheReferenceSampleForSample) {
  const auto& [c, extensible] = GetParam();
  const bytes file = test_data(std::string("decoders/") + c.name + ".wav");
  const bytes image = extensible ? rebuilt(file, data_of(file), true) : file;
  // Taken from the original file in both forms, so the extensible wrapping may not change a single
  // sample.
  const bytes reference = as_played(file, test_data(std::string("decoders/") + c.name + ".s16"));

  const auto got = play(image);
  EXPECT_EQ(last_sound_status().error, "");
  EXPECT_EQ(last_sound_status().warning, "");
  EXPECT_EQ(got.channels, c.channels);
  EXPECT_EQ(got.rate, 8000u);
  EXPECT_EQ(got.bits, 16u);
  EXPECT_EQ(got.samples, reference);
  // Two bytes per sample and channel: 1600 bytes of stereo are 400 frames.
  EXPECT_EQ(last_sound_status().frames_written, reference.size() / (2u * c.channels));
}

// Ten fixtures, each in both forms, make 20 tests.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, PlayDecoded,
    ::testing::Combine(::testing::Values(fixture_case{"ima_adpcm_sox_mono", 1}, fixture_case{"ima_adpcm_sox_stereo", 2},
                                         fixture_case{"ima_adpcm_ffmpeg_mono", 1},
                                         fixture_case{"ima_adpcm_ffmpeg_stereo", 2},
                                         fixture_case{"ms_adpcm_sox_mono", 1}, fixture_case{"ms_adpcm_sox_stereo", 2},
                                         fixture_case{"ms_adpcm_ffmpeg_mono", 1},
                                         fixture_case{"ms_adpcm_ffmpeg_stereo", 2}, fixture_case{"mulaw_stereo", 2},
                                         fixture_case{"alaw_mono", 1}),
                       ::testing::Bool()),
    [](const auto& test) {
      // The suffix keeps the names apart, as gtest needs them unique within a suite.
      return std::string(std::get<0>(test.param).name) + (std::get<1>(test.param) ? "_extensible" : "");
    });

// The pairs are read from the format chunk: reversed there, with every block's index
// turned to match, the sound is the same.
TEST(PlayMsAdpcm, UsesTheCoefficientTableOfTheFormatChunk) {
  const bytes file = test_data("decoders/ms_adpcm_sox_stereo.wav");
  const auto layout = layout_of(file);
  const auto& f = layout.format;
  // Two 16-bit fields (samples per block and number of pairs), then seven pairs of 4 bytes: 32 in
  // all. It must hold before the subspans below are taken, as they are not range-checked.
  ASSERT_EQ(f.extra.size(), 4u + 7 * 4);
  bytes extra(f.extra.begin(), f.extra.begin() + 4);
  // The counter is signed so that the loop can end below 0. Pair 6 is copied first and pair 0
  // last.
  for (int pair = 6; pair >= 0; --pair)
    append(extra, f.extra.subspan(4 + 4 * static_cast<std::size_t>(pair), 4));
  bytes data = data_of(file);
  // Steps by whole blocks, so a partial block at the end would be left alone.
  for (std::size_t block = 0; block + f.block_align <= data.size(); block += f.block_align)
    for (std::size_t c = 0; c < f.channels; ++c)
      data[block + c] = static_cast<std::byte>(6 - static_cast<int>(data[block + c]));

  bytes body = fmt_body(outer_fields(f));
  put_u16(body, static_cast<std::uint16_t>(extra.size()));
  append(body, extra);
  // The reference is the one for the untouched file. A decoder with a fixed table of its own would
  // use pair 4 where pair 2 is meant, and differ.
  EXPECT_EQ(play(riff("WAVE", {chunk("fmt ", body), chunk("data", data)})).samples,
            test_data("decoders/ms_adpcm_sox_stereo.s16"));
}

// Samples that do not fill their bytes play by their container, unchanged.
TEST(PlayPcm, OddBitDepthsPlayByContainerSize) {
  struct odd_case {
    std::uint16_t bits, container_bytes, channels;
    bool extensible;
  };
  for (const auto& c : {odd_case{12, 2, 1, false}, odd_case{12, 2, 2, true}, odd_case{20, 3, 2, false},
                        odd_case{20, 3, 1, true}}) {
    // Bytes per frame, counted by container: 20 bits in 3 bytes, stereo, give 6.
    const auto align = static_cast<std::uint16_t>(c.container_bytes * c.channels);
    const format f{1, c.channels, 16000, 16000u * align, align, c.bits};
    const bytes samples = pattern(std::size_t{align} * 900, 5);
    // The extensible form states both sizes, 24 outer bits and 20 valid ones for example. The
    // plain form has one field, which holds 20, so there the container size has to come from the
    // block alignment.
    const bytes body = c.extensible ? extensible_fmt_body({1, c.channels, 16000, 16000u * align, align,
                                                           static_cast<std::uint16_t>(8 * c.container_bytes)},
                                                          c.bits, 0, 1)
                                    : fmt_body(f);
    const auto got = play(riff("WAVE", {chunk("fmt ", body), chunk("data", samples)}));
    EXPECT_EQ(got.bits, 8u * c.container_bytes) << c.bits;
    EXPECT_EQ(got.samples, samples) << c.bits;
    EXPECT_EQ(last_sound_status().error, "");
  }
}

// A block header out of range costs nothing: the field is taken as 0, as sox takes it, and
// the whole file plays as sox decodes it. A cut last block is dropped. Either is a warning.
TEST(PlayDamaged, PlaysEveryBlockAsSoxDoesAndSaysWhatWasDamaged) {
  const bytes ima = test_data("decoders/ima_adpcm_sox_mono.wav"); // 2 blocks of 256 bytes, 505 frames each
  const bytes ima_ref = test_data("decoders/ima_adpcm_sox_mono.s16");
  // Takes bytes off the end and leaves the chunk sizes as they were, so the headers still promise
  // the full data.
  const auto cut_by = [](const bytes& file, std::size_t n) { return bytes(file.begin(), file.end() - static_cast<std::ptrdiff_t>(n)); };

  struct damage_case {
    const char* name;
    bytes image;
    bytes played;
    std::string warning;
  };
  // In the first case 156 bytes of the second block remain: a 4-byte header with one sample and
  // 152 bytes with two each, 305 frames. With the 505 before them that makes 810, enough for the
  // fact's 800, so the full reference is still expected.
  const damage_case cases[] = {
      {"cut inside the last block, which plays up to the fact's 800 samples", cut_by(ima, 100), ima_ref,
       "the last block is cut short to 156 of its 256 bytes, and what it holds plays"},
      {"IMA step index 200 in block 1", test_data("odd_files/ima_step_index_mono.wav"),
       test_data("odd_files/ima_step_index_mono.s16"),
       "block 1 (a step index of 200, above 88, taken as 0) was damaged and repaired"},
      {"IMA step index 89 in block 2, right channel", test_data("odd_files/ima_step_index_stereo.wav"),
       test_data("odd_files/ima_step_index_stereo.s16"),
       "block 2 (a step index of 89, above 88, taken as 0) was damaged and repaired"},
      {"MS predictor indexes past the table in blocks 1 and 2", test_data("odd_files/ms_predictor_stereo.wav"),
       test_data("odd_files/ms_predictor_stereo.s16"),
       "2 blocks were damaged and repaired, the first block 1 (a predictor index of 255 in a table of 7, taken as "
       "0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = play(c.image);
    EXPECT_EQ(got.samples, as_played(c.image, c.played));
    // Compared whole, so the wording, the block number (counted from 0) and the bad value are all
    // part of what is tested.
    EXPECT_EQ(last_sound_status().warning, c.warning);
    EXPECT_EQ(last_sound_status().error, "");
  }
}

// IMA blocks whose size leaves a partial 4-byte word per channel: the player plays as
// many frames as the Duration counts (a mono block of 37 bytes holds 65 samples).
TEST(PlayBlockSizes, PlaysAsManyFramesAsTheDurationCounts) {
  for (std::uint16_t channels : {std::uint16_t{1}, std::uint16_t{2}}) {
    // Starts at a header and one 4-byte word per channel, and runs through 32 sizes: 8 to 39 for
    // mono, 16 to 47 for stereo. That meets each possible remainder several times.
    for (std::uint16_t align = static_cast<std::uint16_t>(8 * channels); align < 8 * channels + 32; ++align) {
      SCOPED_TRACE(::testing::Message() << channels << " channels, block align " << align);
      // No samples per block are given, so the count has to follow from the alignment: 37 bytes
      // less the header leave 8 whole words of 8 samples, plus the header's one, 65. The pattern
      // fills the block headers too, so repairs may be reported; the warning is not checked.
      const bytes image = riff("WAVE", {fmt_chunk({0x0011, channels, 8000, 4000, align, 4}),
                                        chunk("data", pattern(std::size_t{align} * 7, 3))});
      const auto duration = winmm::duration_seconds(layout_of(image));
      ASSERT_TRUE(duration.has_value());
      const auto got = play(image);
      EXPECT_EQ(last_sound_status().error, "");
      // Adding 0.5 rounds to the nearest frame, since the product may fall just below a whole
      // number. Seven mono blocks of 65 are 455 frames, or 910 bytes.
      EXPECT_EQ(got.samples.size(), static_cast<std::size_t>(*duration * 8000 + 0.5) * 2 * channels);
      EXPECT_EQ(last_sound_status().frames_written, static_cast<std::uint64_t>(*duration * 8000 + 0.5));
    }
  }
}

// Formats no block could be decoded by are refused before anything plays.
TEST(PlayForged, FormatsThatCannotBeDecodedAreRefusedWithTheReason) {
  // Also builds the µ-law and A-law cases. The 2048 bytes of data hold at least one block of any
  // size used here, which leaves the format as the reason for a refusal.
  const auto adpcm = [](std::uint16_t tag, std::uint16_t channels, std::uint16_t block_align, std::uint16_t bits,
                        const bytes& extra) {
    bytes body = fmt_body({tag, channels, 8000, 4000, block_align, bits});
    put_u16(body, static_cast<std::uint16_t>(extra.size()));
    append(body, extra);
    return riff("WAVE", {chunk("fmt ", body), chunk("data", pattern(2048))});
  };
  // Builds the extra bytes: samples per block first, then for MS ADPCM the number of pairs and the
  // pairs themselves.
  const auto u16s = [](std::initializer_list<std::uint16_t> values) {
    bytes b;
    for (auto v : values)
      put_u16(b, v);
    return b;
  };
  struct forged_case {
    bytes image;
    std::string reason;
  };
  // The limits in the reasons follow from the block layouts. Stereo IMA in 39 bytes: 31 after the
  // headers, 3 whole groups of 8, so 3 * 8 + 1 = 25. Mono MS in 256 bytes: 249 after the header
  // with two samples each, plus the header's two, 500.
  const forged_case cases[] = {
      {adpcm(0x0011, 1, 0, 4, u16s({505})),
       "a block alignment of 0, too small for the 4-byte block headers of 1 channel"},
      {adpcm(0x0011, 2, 7, 4, u16s({1})), "a block alignment of 7, too small for the 4-byte block headers of 2 channels"},
      {adpcm(0x0011, 1, 256, 4, u16s({506})), "506 samples per block do not fit a block of 256 bytes (1 to 505 do)"},
      {adpcm(0x0011, 1, 37, 4, u16s({67})), "67 samples per block do not fit a block of 37 bytes (1 to 65 do)"},
      {adpcm(0x0011, 2, 39, 4, u16s({33})), "33 samples per block do not fit a block of 39 bytes (1 to 25 do)"},
      {adpcm(0x0011, 1, 256, 4, u16s({0})), "0 samples per block do not fit a block of 256 bytes (1 to 505 do)"},
      {adpcm(0x0011, 1, 256, 3, u16s({505})), "IMA ADPCM with 3 bits per sample (4 can be played)"},
      {adpcm(0x0002, 2, 13, 4, {}), "a block alignment of 13, too small for the 7-byte block headers of 2 channels"},
      {adpcm(0x0002, 1, 256, 4, u16s({501, 7})),
       "501 samples per block do not fit a block of 256 bytes (2 to 500 do)"},
      {adpcm(0x0002, 1, 256, 4, u16s({500, 7, 256, 0})),
       "the format chunk's table of 7 predictor pairs is cut short"},
      {adpcm(0x0002, 1, 256, 4, u16s({500, 0})), "the format chunk's table of 0 predictor pairs is cut short"},
      {adpcm(0x0007, 1, 2, 16, {}), "µ-law with 16 bits per sample (8 can be played)"},
      {adpcm(0x0006, 2, 1, 8, {}), "a block alignment of 1 where 2 is needed"},
  };
  for (const auto& c : cases) {
    // The refusal has to come from the call itself, as a return of 0, although the flags ask for
    // asynchronous play.
    EXPECT_EQ(PlaySoundA(reinterpret_cast<LPCSTR>(c.image.data()), nullptr, async_memory), 0) << c.reason;
    wait_for_sound_end();
    EXPECT_EQ(last_sound_status().error, "not a playable wave image: " + c.reason);
    // An empty capture shows that no samples got to ALSA before the refusal.
    EXPECT_EQ(take_capture(capture_file).samples.size(), 0u);
  }
}

} // namespace
