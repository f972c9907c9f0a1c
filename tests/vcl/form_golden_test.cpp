// The documented example form, byte for byte in binary and line for line as text.
#include "form_builder.h"

#include <Wave.h>
#include <vcl/Forms.h>

#include <gtest/gtest.h>

namespace {
using namespace test_support;

// Expects upper-case digits in pairs, with spaces only between pairs: "54" gives 5 * 16 + 4 = 84,
// the letter T.
bytes from_hex(std::string_view hex) {
  bytes b;
  auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
  // The bound keeps hex[i + 1] inside the text, so a single character left at the end is ignored.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    if (hex[i] == ' ') {
      // Together with the loop's step of 2 this moves on by one: a space at index 8 sets i to 7,
      // and the next pair is read from 9.
      --i;
      continue;
    }
    b.push_back(static_cast<std::byte>(digit(hex[i]) * 16 + digit(hex[i + 1])));
  }
  return b;
}

// TPF0, TForm Form1 with no properties, then TWave Wave1 holding a 44-byte image.
const bytes golden_binary = from_hex(
    "54504630 0554466F726D 05466F726D31 00 055457617665 055761766531 "
    "1141766742797465735065725365636F6E64 03401F "
    "0D4269747350657253616D706C65 0208 "
    "0A426C6F636B416C69676E 0201 "
    "084368616E6E656C73 0201 "
    "1053616D706C65735065725365636F6E64 03401F "
    "085761766553697A65 0200 "
    "085761766544617461 0A30000000 "
    "2C000000524946462400000057415645666D74201000000001000100401F0000"
    "401F0000010008006461746100000000 "
    "00 00 00");

// The image data is 48 bytes, a 4-byte length (2C, or 44) and the 44 bytes of the file, printed 32
// bytes to a line; hence one full line and one of 16 bytes.
const std::string golden_text = "object Form1: TForm\n"
                                "  object Wave1: TWave\n"
                                "    AvgBytesPerSecond = 8000\n"
                                "    BitsPerSample = 8\n"
                                "    BlockAlign = 1\n"
                                "    Channels = 1\n"
                                "    SamplesPerSecond = 8000\n"
                                "    WaveSize = 0\n"
                                "    WaveData = {\n"
                                "      2C000000524946462400000057415645666D74201000000001000100401F0000\n"
                                "      401F0000010008006461746100000000\n"
                                "    }\n"
                                "  end\n"
                                "end\n";

// Loads through a real file, which is deleted when this function returns; the component must hold
// the image itself by the time a test writes the form.
std::unique_ptr<TForm> example_form(const bytes& image) {
  auto f = std::make_unique<TForm>(nullptr);
  f->SetName("Form1");
  auto* w = new TWave(f.get());
  w->SetName("Wave1");
  temp_file wav(image);
  w->LoadFromFile(wav.path());
  return f;
}

TEST(FormGolden, WriterProducesTheDocumentedBytes) {
  const auto image = pcm_wav({}, {});
  // 12 bytes of RIFF header, 24 of format chunk and 8 of data header. If this fails, the test
  // stops before a long and unhelpful byte comparison.
  ASSERT_EQ(image.size(), 44u);
  auto f = example_form(image);
  EXPECT_EQ(write_form(*f), golden_binary);
}

TEST(FormGolden, BinaryToTextGivesTheDocumentedLinesAndBack) {
  // Both directions are checked against constants and not against each other, so matching errors
  // cannot hide.
  EXPECT_EQ(to_text(golden_binary), golden_text);
  EXPECT_EQ(to_binary(golden_text), golden_binary);
}

// Loop is stored only when True: the documented form above has none, and a looping
// component gains one line, before its image, that reads back.
TEST(FormGolden, LoopIsStoredOnlyWhenTrueAndReadsBack) {
  auto f = example_form(pcm_wav({}, {}));
  auto* w = static_cast<TWave*>(f->Components(0));
  w->SetLoop(true);
  const auto text = to_text(write_form(*f));
  std::string expected = golden_text;
  // The search text matches the WaveData line but not WaveSize, so the new line lands between the
  // two.
  expected.insert(expected.find("    WaveData"), "    Loop = True\n");
  EXPECT_EQ(text, expected);

  auto root = read_form(to_binary(text));
  ASSERT_EQ(root->ComponentCount(), 1);
  // The reader picked the class from the stream, so the type is checked here, unlike the cast
  // above on a component that example_form made.
  auto* read = dynamic_cast<TWave*>(root->Components(0));
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->Loop());
  EXPECT_EQ(read->Image().size(), 44u);
  // Switching Loop off again must leave no trace in the written bytes.
  w->SetLoop(false);
  EXPECT_EQ(write_form(*f), golden_binary);
}

TEST(FormGolden, ReaderRebuildsTheExample) {
  auto root = read_form(golden_binary);
  ASSERT_EQ(root->ClassName(), "TForm");
  EXPECT_EQ(root->Name(), "Form1");
  // The fatal checks come before the uses that rely on them: the count before Components(0), the
  // null test before w.
  ASSERT_EQ(root->ComponentCount(), 1);
  auto* w = dynamic_cast<TWave*>(root->Components(0));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Name(), "Wave1");
  EXPECT_TRUE(w->HasWaveData());
  // 8000 is 0x1F40, which the stream holds low byte first as 40 1F.
  EXPECT_EQ(w->SamplesPerSecond(), 8000);
  const auto image = pcm_wav({}, {});
  EXPECT_EQ(bytes(w->Image().begin(), w->Image().end()), image);
}

} // namespace
