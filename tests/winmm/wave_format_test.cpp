// The shared chunk scan, tag names and durations that the player and wavetool rely on.
#include <winmm/format/wave_format.h>

#include <wav_builder.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace test_support;
using winmm::wave_layout;

namespace {

// A format body with cbSize and the bytes it announces.
bytes fmt_with_extra(const format& f, std::span<const std::byte> extra) {
  // The count comes from the span itself, so cbSize and the bytes after it agree; an empty span
  // still writes a cbSize of 0. The cast keeps the low 16 bits, so extra must stay under 65536
  // bytes.
  bytes b = fmt_body(f);
  put_u16(b, static_cast<std::uint16_t>(extra.size()));
  append(b, extra);
  return b;
}

// The layout, with the image its spans point into.
struct scanned {
  // Owns the bytes that layout looks into, so it has to live as long as layout is read. A copy of
  // a scanned would have a layout that still points into the source's image.
  bytes image;
  wave_layout layout;
};

scanned scan_ok(bytes image) {
  // The image moves to its final owner before the scan, because the spans must point into s.image
  // and not into the parameter. If the scan fails, the test is marked failed but goes on with an
  // empty layout.
  scanned s{std::move(image), {}};
  auto r = winmm::scan_wave_image(s.image);
  if (auto* bad = std::get_if<winmm::scan_failure>(&r))
    ADD_FAILURE() << bad->reason;
  else
    s.layout = std::get<wave_layout>(r);
  return s;
}

std::string scan_error(const bytes& image) {
  auto r = winmm::scan_wave_image(image);
  if (auto* bad = std::get_if<winmm::scan_failure>(&r))
    return bad->reason;
  // Matches none of the expected reasons, so an image that scans when it should be refused shows
  // up as a plain mismatch.
  return "(scanned)";
}

bytes u16_bytes(std::uint16_t v) {
  bytes b;
  put_u16(b, v);
  return b;
}

} // namespace

TEST(EncodingName, NamesEveryKnownTagAndShowsUnknownOnesInHex) {
  // 0xFFFE counts as unknown here: by itself it names no encoding, since the real one stands in
  // the sub-format. The hex digits are upper case and padded to four, as 0x0000 shows.
  const std::pair<std::uint16_t, std::string> cases[] = {
      {0x0001, "PCM"},          {0x0003, "IEEE float"}, {0x0011, "IMA ADPCM"},
      {0x0002, "Microsoft ADPCM"}, {0x0007, "µ-law"},     {0x0006, "A-law"},
      {0x0031, "GSM 6.10"},     {0x0055, "MPEG layer 3"}, {0x0050, "MPEG layers 1/2"},
      {0x1234, "unknown (tag 0x1234)"}, {0xFFFE, "unknown (tag 0xFFFE)"}, {0x0000, "unknown (tag 0x0000)"},
  };
  for (const auto& [tag, name] : cases)
    EXPECT_EQ(winmm::encoding_name(tag), name) << tag;
}

TEST(ScanWaveImage, ReadsEveryFormatFieldAndTheDataAndFactChunks) {
  // The numeric fields all differ, so a scan that mixed up two of them would fail below.
  const format f{0x0011, 2, 22050, 22311, 1024, 4};
  const auto image = riff("WAVE", {chunk("fmt ", fmt_with_extra(f, u16_bytes(1017))), chunk("fact", u16_bytes(7)),
                                   chunk("data", pattern(2048))});
  // The fact chunk above is too short to count; a proper one follows in the next case.
  auto [layout_image, layout] = scan_ok(image);
  EXPECT_EQ(layout.format.tag, 0x0011);
  EXPECT_FALSE(layout.format.extensible);
  EXPECT_EQ(layout.format.channels, 2);
  EXPECT_EQ(layout.format.rate, 22050u);
  EXPECT_EQ(layout.format.avg_bytes_per_sec, 22311u);
  EXPECT_EQ(layout.format.block_align, 1024);
  EXPECT_EQ(layout.format.bits, 4);
  ASSERT_EQ(layout.format.extra.size(), 2u);
  // The two extra bytes hold the declared count of 1017, which is also what the block size gives:
  // (1024 - 8) * 2 / 2 + 1.
  EXPECT_EQ(winmm::samples_per_block(layout.format), 1017u);
  EXPECT_FALSE(layout.fact_samples);
  EXPECT_EQ(layout.data.size(), 2048u);
  EXPECT_EQ(layout.declared_data_size, 2048u);
  // Compares addresses, so equal bytes in a copy would not pass. The data chunk comes last and
  // 2048 is even, so no pad byte follows and its body begins exactly 2048 bytes before the end.
  EXPECT_EQ(layout.data.data(), layout_image.data() + layout_image.size() - 2048);

  bytes fact;
  put_u32(fact, 123456);
  // Here the fact chunk follows the data, so the scan has to carry on after it has found the data
  // chunk.
  auto [with_fact_image, with_fact] = scan_ok(riff("WAVE", {fmt_chunk(format{}), chunk("data", pattern(10)), chunk("fact", fact)}));
  EXPECT_EQ(with_fact.fact_samples, 123456u);
}

TEST(ScanWaveImage, ResolvesTheExtensibleSubFormat) {
  // Six channels of 16 bits make a 12-byte frame. The extension then states 12 valid bits and the
  // mask 0x3F, which has one bit set for each of the six channels.
  const format f{0xFFFE, 6, 48000, 48000 * 12, 12, 16};
  const auto codec = pattern(3, 9);
  auto [layout_image, layout] = scan_ok(riff("WAVE", {chunk("fmt ", extensible_fmt_body(f, 12, 0x3F, 0x0001, codec)),
                                      chunk("data", pattern(24))}));
  // The tag comes from the sub-format and replaces 0xFFFE, so the extensible flag is what still
  // tells how the format was written.
  EXPECT_EQ(layout.format.tag, 0x0001);
  EXPECT_TRUE(layout.format.extensible);
  EXPECT_EQ(layout.format.valid_bits, 12);
  EXPECT_EQ(layout.format.channel_mask, 0x3Fu);
  // Only the codec's own bytes after the extensible fields count as extra, not those fields
  // themselves.
  ASSERT_EQ(layout.format.extra.size(), 3u);
  EXPECT_EQ(std::memcmp(layout.format.extra.data(), codec.data(), 3), 0);

  bytes foreign_body = extensible_fmt_body(f, 16, 0, 0x0001);
  // With no codec bytes given, the body ends in the GUID, so back() is its last byte. With a
  // foreign tail the leading 0x0001 no longer means PCM, and the tag stays 0xFFFE.
  foreign_body.back() ^= std::byte{0x5A}; // not the standard GUID tail
  auto [foreign_image, foreign] = scan_ok(riff("WAVE", {chunk("fmt ", foreign_body), chunk("data", pattern(24))}));
  EXPECT_EQ(foreign.format.tag, 0xFFFE);
  EXPECT_TRUE(foreign.format.extensible);
}

TEST(ScanWaveImage, BelievesSizesOnlyAsFarAsTheImageGoes) {
  // A data chunk that claims more than is there: what is held, and what was claimed.
  auto [cut_image, cut] = scan_ok(riff("WAVE", {fmt_chunk(format{}), chunk_declaring("data", 100000, pattern(10))}));
  EXPECT_EQ(cut.data.size(), 10u);
  EXPECT_EQ(cut.declared_data_size, 100000u);

  // cbSize larger than the chunk: the extra bytes stop at the chunk's end.
  bytes body = fmt_body(format{0x0002, 1, 8000, 4096, 256, 4});
  // Written by hand because fmt_with_extra can only announce the true size: this claims 500 bytes
  // and supplies 4.
  put_u16(body, 500);
  append(body, pattern(4));
  auto [overlong_image, overlong] = scan_ok(riff("WAVE", {chunk("fmt ", body), chunk("data", pattern(4))}));
  EXPECT_EQ(overlong.format.extra.size(), 4u);

  // A RIFF size past the end of the image.
  auto [riff_cut_image, riff_cut] = scan_ok(riff_declaring(0x7FFFFFFF, "WAVE", {fmt_chunk(format{}), chunk("data", pattern(6))}));
  EXPECT_EQ(riff_cut.data.size(), 6u);
}

TEST(ScanWaveImage, RefusesWhatHasNoLayoutWithTheReason) {
  // The RIFX literal contains NUL bytes, so its length of 12 is passed explicitly; otherwise the
  // view would end at the first NUL.
  const std::pair<bytes, std::string> cases[] = {
      {to_bytes(std::string_view("RIFX\x04\0\0\0WAVE", 12)), "not a RIFF file"},
      {riff("AVI ", {}), "not a WAVE file"},
      {riff("WAVE", {chunk("data", pattern(4))}), "no format chunk"},
      {riff("WAVE", {fmt_chunk(format{})}), "no data chunk"},
      {riff("WAVE", {chunk("fmt ", pattern(14)), chunk("data", pattern(4))}), "the format chunk is shorter than 16 bytes"},
      {riff("WAVE", {chunk("fmt ", fmt_with_extra(format{0xFFFE, 1, 8000, 16000, 2, 16}, pattern(10))),
                     chunk("data", pattern(4))}),
       "the extensible format chunk is too short"},
      {riff("WAVE", {fmt_chunk(format{0xFFFE, 1, 8000, 16000, 2, 16}), chunk("data", pattern(4))}),
       "the extensible format chunk is too short"},
      // A chunk that runs past the end hides whatever would follow it.
      {riff("WAVE", {chunk_declaring("LIST", 5000, pattern(8)), fmt_chunk(format{}), chunk("data", pattern(4))}),
       "no format chunk"},
  };
  for (const auto& [image, reason] : cases)
    EXPECT_EQ(scan_error(image), reason);
}

TEST(SamplesPerBlock, ComesFromTheFormatOrFollowsFromTheBlockSize) {
  struct block_case {
    format f;
    bytes extra;
    std::optional<std::uint32_t> expected;
  };
  // IMA ADPCM (0x0011) spends 4 header bytes per channel, which already hold one sample; Microsoft
  // ADPCM (0x0002) spends 7, which hold two. Each remaining byte gives two samples, shared among
  // the channels. PCM has no such count, and neither does a format with zero channels.
  const block_case cases[] = {
      {{0x0011, 1, 8000, 0, 1024, 4}, {}, 2041},          // (1024 - 4) * 2 + 1
      {{0x0011, 2, 8000, 0, 1024, 4}, {}, 1017},          // (1024 - 8) * 2 / 2 + 1
      {{0x0011, 1, 8000, 0, 256, 4}, u16_bytes(505), 505}, // declared wins
      {{0x0011, 1, 8000, 0, 37, 4}, {}, 65},              // whole words only: (37 - 4) / 4 * 8 + 1
      {{0x0011, 2, 8000, 0, 41, 4}, {}, 33},              // (41 - 8) / 8 * 8 + 1
      {{0x0011, 2, 8000, 0, 15, 4}, {}, 1},               // headers and a partial word
      {{0x0011, 2, 8000, 0, 7, 4}, {}, std::nullopt},     // smaller than the headers
      {{0x0002, 1, 8000, 0, 1024, 4}, {}, 2036},          // (1024 - 7) * 2 + 2
      {{0x0002, 2, 8000, 0, 1024, 4}, {}, 1012},          // (1024 - 14) * 2 / 2 + 2
      {{0x0031, 1, 8000, 0, 65, 0}, {}, 320},
      {{0x0001, 1, 8000, 0, 2, 16}, {}, std::nullopt},
      {{0x0011, 0, 8000, 0, 1024, 4}, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    // The scan accepts even zero channels or a block smaller than its headers; it is
    // samples_per_block that answers those with no value.
    auto [layout_image, layout] = scan_ok(riff("WAVE", {chunk("fmt ", fmt_with_extra(c.f, c.extra)), chunk("data", pattern(4))}));
    EXPECT_EQ(winmm::samples_per_block(layout.format), c.expected) << c.f.tag << " " << c.f.block_align;
  }
}

// A compressed sound lasts what its fact chunk counts, when the data holds that much: the
// rest of the last block is the encoder's padding. PCM and float take no fact.
TEST(DurationSeconds, FromTheFactWithinWhatTheDataHoldsElseFromTheData) {
  // An empty fact means the chunk is absent, while 0 means it is present and counts nothing. An
  // empty expected means that no duration can be given.
  struct duration_case {
    format f;
    std::size_t data_bytes;
    std::optional<std::uint32_t> fact;
    std::optional<double> expected;
  };
  // Three IMA blocks of 1024 bytes hold 3 * 2041 = 6123 samples, so a fact of 6000 is used and one
  // of 8000 is not. Another 100 bytes add (100 - 4) * 2 + 1 = 193, which makes room for 6200. For
  // the MPEG tags the data gives no count, not even through the average byte rate, so only a
  // nonzero fact yields a duration.
  const duration_case cases[] = {
      {{0x0001, 2, 8000, 32000, 4, 16}, 32000, std::nullopt, 1.0},
      {{0x0001, 2, 8000, 32000, 4, 16}, 32003, std::nullopt, 1.0}, // a partial frame does not count
      {{0x0001, 2, 8000, 32000, 4, 16}, 32000, 100, 1.0},
      {{0x0003, 1, 4000, 16000, 4, 32}, 8000, 2000, 0.5},
      {{0x0007, 1, 8000, 8000, 1, 8}, 4000, std::nullopt, 0.5},
      {{0x0007, 1, 8000, 8000, 1, 8}, 4000, 2000, 0.25},
      {{0x0006, 1, 8000, 8000, 1, 8}, 8000, 9000, 1.0},
      {{0x0011, 1, 8000, 0, 1024, 4}, 1024 * 3, 6000, 0.75},
      {{0x0011, 1, 8000, 0, 1024, 4}, 1024 * 3, 8000, 3 * 2041 / 8000.0}, // more than the blocks hold
      {{0x0011, 1, 8000, 0, 1024, 4}, 1024 * 3, 0, 3 * 2041 / 8000.0},    // a placeholder
      {{0x0011, 1, 8000, 0, 37, 4}, 37 * 4, std::nullopt, 4 * 65 / 8000.0},
      {{0x0011, 1, 8000, 0, 1024, 4}, 1024 * 3 + 100, std::nullopt, (3 * 2041 + 193) / 8000.0}, // a cut last block
      {{0x0011, 1, 8000, 0, 1024, 4}, 1024 * 3 + 100, 6200, 6200 / 8000.0},
      {{0x0002, 1, 8000, 0, 1024, 4}, 1024 + 100, std::nullopt, (2036 + 188) / 8000.0},
      {{0x0011, 1, 8000, 0, 0, 4}, 100, 4000, 0.5}, // no block size to check it against
      {{0x0002, 1, 8000, 0, 1024, 4}, 2048, std::nullopt, 2 * 2036 / 8000.0},
      {{0x0002, 2, 8000, 0, 1024, 4}, 2048, 2000, 0.25},
      {{0x0031, 1, 8000, 1625, 65, 0}, 650, std::nullopt, 0.4},
      {{0x0031, 1, 8000, 1625, 65, 0}, 650, 3000, 0.375},
      {{0x0055, 1, 8000, 1000, 1, 0}, 5000, std::nullopt, std::nullopt},
      {{0x0055, 1, 8000, 1000, 1, 0}, 5000, 0, std::nullopt},
      {{0x0050, 1, 8000, 1000, 1, 0}, 5000, 8000, 1.0},
      {{0x0001, 1, 0, 0, 2, 16}, 100, std::nullopt, std::nullopt},
      {{0x0001, 1, 8000, 0, 0, 16}, 100, std::nullopt, std::nullopt},
      {{0x1234, 1, 8000, 0, 2, 16}, 100, 50, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "tag " << c.f.tag << ", " << c.data_bytes << " bytes, fact "
                                      << (c.fact ? std::to_string(*c.fact) : "none"));
    bytes fact;
    if (c.fact)
      put_u32(fact, *c.fact);
    const auto image = c.fact ? riff("WAVE", {fmt_chunk(c.f), chunk("fact", fact), chunk("data", pattern(c.data_bytes))})
                              : riff("WAVE", {fmt_chunk(c.f), chunk("data", pattern(c.data_bytes))});
    // The scanned temporary dies at the end of this statement, so only the computed value is kept,
    // nothing that points into its image.
    const auto d = winmm::duration_seconds(scan_ok(image).layout);
    // Must be an ASSERT: it makes sure that c.expected holds a value whenever d does, before both
    // are dereferenced. A mismatch ends the whole test, so later cases do not run.
    ASSERT_EQ(d.has_value(), c.expected.has_value());
    if (d) {
      // Allows a few units in the last place, as quotients such as 6123 / 8000 have no exact
      // binary form.
      EXPECT_DOUBLE_EQ(*d, *c.expected);
    }
  }
}
