// Design positions in forms: the integers Left and Top that every component streams.
#include "form_builder.h"

#include <Wave.h>
#include <vcl/Exceptions.h>
#include <vcl/Forms.h>

#include <gtest/gtest.h>

namespace {
using namespace test_support;

// The hand-made fixture: the example form with Wave1 at left 16, top 24.
const bytes fixture = test_data("forms/wave_at_16_24.dfm");
// The file is read in binary mode, so its line ends take part in the exact comparisons.
std::string fixture_text() {
  const auto b = test_data("forms/wave_at_16_24.txt");
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

const bytes empty_image = pcm_wav({}, {}); // 44 bytes: 8000 Hz, 8-bit mono, no samples

// A type byte, then eight bytes with the lowest first: 0x7FFF00120034ABCD is stored as CD AB 34 00
// 12 00 FF 7F.
bytes int64_value(std::uint64_t v) {
  bytes b{std::byte{0x13}};
  for (int i = 0; i < 8; ++i)
    b.push_back(static_cast<std::byte>(v >> (8 * i)));
  return b;
}
// Turns a chain of builder calls on a temporary into bytes that outlive it.
bytes value(form f) { return f.data(); }

// Form1 owning Wave1, up to Wave1's first property.
form wave_header() { return std::move(form().signature().header("TForm", "Form1").end().header("TWave", "Wave1")); }

// Wave1's published properties for empty_image.
form& published(form& f) {
  // The order and integer types have to match the writer's exactly, since whole forms are compared
  // byte for byte. 8000 does not fit in 8 bits, so it takes an int16; the other values take an
  // int8.
  return f.name("AvgBytesPerSecond").int16(8000).name("BitsPerSample").int8(8).name("BlockAlign").int8(1)
      .name("Channels").int8(1).name("SamplesPerSecond").int16(8000).name("WaveSize").int8(0);
}

// The three ends close Wave1's properties, Wave1's empty list of children and Form1's list of
// children; wave_header has already closed Form1's properties.
form& wave_data_and_ends(form& f) { return f.name("WaveData").binary(wave_data(44, empty_image)).end().end().end(); }

std::unique_ptr<TForm> form_with_wave(std::int32_t design_info, std::int32_t tag = 0) {
  auto f = std::make_unique<TForm>(nullptr);
  f->SetName("Form1");
  auto* w = new TWave(f.get());
  w->SetName("Wave1");
  TCustomMemoryStream image(empty_image);
  w->LoadFromStream(image);
  w->SetDesignInfo(design_info);
  w->SetTag(tag);
  return f;
}

// The reference is good only while root lives. A temporary root lasts to the end of the full
// expression, which is enough for a comparison in one statement.
TWave& only_wave(TComponent& root) {
  auto* w = dynamic_cast<TWave*>(root.Components(0));
  if (!w)
    throw std::runtime_error("the form holds no TWave");
  return *w;
}

TEST(DesignPositionFixture, HoldsTheDocumentedLayout) {
  // Built by hand without the writer, so the fixture is checked independently of the code it later
  // tests. Left and Top stand between WaveSize and WaveData.
  auto f = wave_header();
  published(f).name("Left").int8(16).name("Top").int8(24);
  EXPECT_EQ(wave_data_and_ends(f).data(), fixture);
}

TEST(DesignPositionFixture, ReadsAndWritesBackByteForByte) {
  auto root = read_form(fixture);
  auto& w = only_wave(*root);
  EXPECT_EQ(w.DesignLeft(), 16);
  EXPECT_EQ(w.DesignTop(), 24);
  EXPECT_EQ(bytes(w.Image().begin(), w.Image().end()), empty_image);
  EXPECT_EQ(write_form(*root), fixture);
}

TEST(DesignPositionFixture, IsWhatTheWriterMakesOfAPlacedComponent) {
  EXPECT_EQ(write_form(*form_with_wave((24 << 16) | 16)), fixture);
}

TEST(DesignPositionFixture, ConvertsToItsTextAndBackByteForByte) {
  // Each direction is compared with a stored file, so two errors that cancel out in a round trip
  // would still show.
  EXPECT_EQ(to_text(fixture), fixture_text());
  EXPECT_EQ(to_binary(fixture_text()), fixture);
}

// Each position as written: which halves appear, in which integer type, and where.
struct write_case {
  // Also becomes part of the test's name, so it must be unique among the cases and hold only
  // letters, digits and underscores.
  const char* label;
  std::int32_t design_info;
  std::int32_t tag;
  bytes before_published; // between the header and AvgBytesPerSecond
  bytes before_wave_data; // between WaveSize and WaveData
  std::string text;       // the same, as the text form's lines
};

// GoogleTest finds this by argument type and prints the label in place of the struct's raw bytes.
void PrintTo(const write_case& k, std::ostream* os) { *os << k.label; }

class DesignPositionWriting : public testing::TestWithParam<write_case> {};

TEST_P(DesignPositionWriting, WritesOnlyNonZeroHalvesAfterThePublishedOnes) {
  const auto& k = GetParam();
  auto f = wave_header();
  // A non-zero Tag goes ahead of the published properties, while the halves of the position go
  // behind them.
  f.raw(k.before_published);
  published(f).raw(k.before_wave_data);
  const bytes expected = wave_data_and_ends(f).data();

  const auto written = write_form(*form_with_wave(k.design_info, k.tag));
  EXPECT_EQ(written, expected);

  const auto root = read_form(written);
  // A half left out of the stream must come back as 0 for the whole integer to match.
  EXPECT_EQ(only_wave(*root).DesignInfo(), k.design_info);
  EXPECT_EQ(only_wave(*root).Tag(), k.tag);

  const auto text = to_text(written);
  // The neighbouring lines are part of the search, so nothing else can stand between them. With an
  // empty text, WaveData must follow WaveSize directly, which proves that zero halves are left
  // out.
  EXPECT_NE(text.find("    WaveSize = 0\n" + k.text + "    WaveData = {\n"), std::string::npos) << text;
  EXPECT_EQ(to_binary(text), written);
}

// The halves are written as unsigned numbers in the smallest signed type that holds them: 16 as
// int8, 128 and 300 as int16, 32768 and 65535 as int32. In the fifth case the integer is
// 0xFFFF8000, so left is 32768 and top 65535.
INSTANTIATE_TEST_SUITE_P(
    Cases, DesignPositionWriting,
    testing::Values(
        write_case{"none", 0, 0, {}, {}, ""},
        write_case{"left_only", 16, 0, {}, value(form().name("Left").int8(16)), "    Left = 16\n"},
        write_case{"top_only", 24 << 16, 0, {}, value(form().name("Top").int8(24)), "    Top = 24\n"},
        write_case{"int16_halves", (300 << 16) | 128, 0, {},
                   value(form().name("Left").int16(128).name("Top").int16(300)), "    Left = 128\n    Top = 300\n"},
        write_case{"65535_is_int32", static_cast<std::int32_t>(0xFFFF0000u) | 32768, 0, {},
                   value(form().name("Left").int32(32768).name("Top").int32(65535)),
                   "    Left = 32768\n    Top = 65535\n"},
        write_case{"tag_comes_first", (24 << 16) | 16, 5, value(form().name("Tag").int8(5)),
                   value(form().name("Left").int8(16).name("Top").int8(24)), "    Left = 16\n    Top = 24\n"}),
    [](const auto& c) { return std::string(c.param.label); });

// A half as some other writer may have stored it: any integer type; the low 16 bits count.
struct read_case {
  const char* label;
  bytes value;
  // The expected half after the stored value is cut to 16 bits.
  std::uint16_t half;
};

void PrintTo(const read_case& k, std::ostream* os) { *os << k.label; }

class DesignPositionReading : public testing::TestWithParam<read_case> {};

TEST_P(DesignPositionReading, KeepsTheLow16BitsOfEitherHalf) {
  const auto& k = GetParam();
  // Each value is tried in both halves, and the half not stored has to stay 0.
  for (const char* name : {"Left", "Top"}) {
    auto f = wave_header();
    published(f).name(name).raw(k.value);
    const auto root = read_form(wave_data_and_ends(f).data());
    const auto& w = only_wave(*root);
    // Compares the text, since comparing the pointers of two equal literals would prove nothing.
    const bool left = std::string_view(name) == "Left";
    EXPECT_EQ(w.DesignLeft(), left ? k.half : 0) << name;
    EXPECT_EQ(w.DesignTop(), left ? 0 : k.half) << name;
    // The stored type may change on rewriting while the position stays: an int8 of -1 reads as
    // 65535, which the writer stores as an int32.
    EXPECT_EQ(only_wave(*read_form(write_form(*root))).DesignInfo(), w.DesignInfo()) << name;
  }
}

// Negative values are sign-extended before the cut, so -1 gives 65535 and -2 gives 65534. 70000 is
// past 16 bits and keeps 70000 - 65536 = 4464. A stored zero is accepted, although the writer
// leaves zeros out.
INSTANTIATE_TEST_SUITE_P(
    Cases, DesignPositionReading,
    testing::Values(read_case{"int8", value(form().int8(16)), 16},
                    read_case{"int8_negative", value(form().int8(-1)), 65535},
                    read_case{"int16_negative", value(form().int16(-2)), 65534},
                    read_case{"int32_65535", value(form().int32(65535)), 65535},
                    read_case{"int32_high_bits", value(form().int32(0x00120034)), 0x0034},
                    read_case{"int32_70000", value(form().int32(70000)), 70000 - 65536},
                    read_case{"int64_high_bits", int64_value(0x7FFF00120034ABCDull), 0xABCD},
                    read_case{"explicit_zero", value(form().int8(0)), 0}),
    [](const auto& c) { return std::string(c.param.label); });

TEST(DesignPositionReading, HalvesInEitherOrderKeepEachOther) {
  auto f = wave_header();
  // Top arrives first, so setting Left afterwards must leave the upper 16 bits alone; the result
  // is 0x00180010.
  published(f).name("Top").int8(24).name("Left").int8(16);
  const auto root = read_form(wave_data_and_ends(f).data());
  EXPECT_EQ(only_wave(*root).DesignInfo(), (24 << 16) | 16);
  EXPECT_EQ(write_form(*root), fixture) << "written back in the stock order";
}

TEST(DesignPositionReading, AValueThatIsNoIntegerNamesTheProperty) {
  auto f = wave_header();
  // A string is refused even though its text, 24, looks like a number; the error must give the
  // component and property as well as the expected kind.
  published(f).name("Top").byte(0x06).short_string("24");
  try {
    read_form(wave_data_and_ends(f).data());
    FAIL() << "a string read as a position";
  } catch (const EReadError& e) {
    EXPECT_NE(e.Message().find("Wave1.Top"), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("integer"), std::string::npos) << e.Message();
  }
}

TEST(DesignPositionReading, TheRootHasOneToo) {
  // The root has no children here, so the two ends close its properties and its empty list of
  // children.
  const bytes data = form().signature().header("TForm", "Form1").name("Left").int8(8).name("Top").int8(9).end().end();
  const auto root = read_form(data);
  EXPECT_EQ(root->DesignLeft(), 8);
  EXPECT_EQ(root->DesignTop(), 9);
  EXPECT_EQ(write_form(*root), data);
}

} // namespace
