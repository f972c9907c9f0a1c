// The text form: every value kind both ways, what the parser accepts, and how it refuses.
#include "form_builder.h"

#include <vcl/Exceptions.h>

#include <gtest/gtest.h>

namespace {
using namespace test_support;

// Text and binary forms are converted into each other here, with no component read or written.
// Text already in the converter's layout must survive the round trip unchanged, looser spellings
// must give the same bytes as the plain one, and malformed text must be refused with its exact
// line and column. Rows of named cases drive the two parameterised suites, and wrap puts a form
// around those that only list properties.
struct text_case {
  const char* name;
  std::string text; // already in the converter's own layout
};

class TextRoundTrip : public testing::TestWithParam<text_case> {};

// The first check compares text and the second bytes, so a loss in either direction shows up.
TEST_P(TextRoundTrip, TextToBinaryToTextGivesTheSameText) {
  const auto binary = to_binary(GetParam().text);
  EXPECT_EQ(to_text(binary), GetParam().text);
  EXPECT_EQ(to_binary(to_text(binary)), binary);
}

// Each property line must bring its own line break, because "end" is appended directly.
std::string wrap(std::string_view props) { return "object F: TForm\n" + std::string(props) + "end\n"; }

// Several rows sit on a boundary: 9223372036854775807 is the largest signed 64-bit integer, 300
// letters are too many for a one-byte length, and LongestNames uses a name of 255 characters and a
// class name of 1 + 238 = 239, the longest that are accepted.
INSTANTIATE_TEST_SUITE_P(
    Text, TextRoundTrip,
    testing::Values(
        text_case{"Integers", wrap("  A = 0\n  B = -1\n  C = 40000\n  D = -2147483648\n  E = 9223372036854775807\n")},
        text_case{"Strings", wrap("  S = 'It''s'\n  T = ''\n  U = 'a'#13#10'b'\n  V = #0\n")},
        text_case{"LongString", wrap("  S = '" + std::string(300, 'x') + "'\n")},
        text_case{"Identifiers", wrap("  A = True\n  B = False\n  C = nil\n  D = Null\n  E = alClient\n  F = Form1.Wave1\n")},
        text_case{"Sets", wrap("  A = []\n  B = [akLeft, akTop]\n")},
        text_case{"Lists", wrap("  A = ()\n  B = (\n    1\n    'two'\n    (\n      3))\n")},
        text_case{"Collections", wrap("  A = <>\n  B = <\n    item\n      X = 1\n    end\n    item [5]\n      Y = 'y'\n    end>\n")},
        text_case{"Binary", wrap("  A = {\n  }\n  B = {\n    00FF\n  }\n")},
        text_case{"NestedObjects", "object F: TForm\n  object A: TX\n    object B: TY\n    end\n  end\n  object C: TZ\n  end\nend\n"},
        text_case{"LongestNames", "object " + std::string(255, 'n') + ": T" + std::string(238, 'x') + "\nend\n"},
        text_case{"PrefixesAndNoName", "object TForm\n  inherited A: TX [2]\n  end\n  inline B: TY\n  end\nend\n"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Text, BinaryLinesHold32BytesAndAnyWidthOrCaseReadsBack) {
  // 40 bytes, chosen to need more than one line: 32 fill the first and 8 are left for the second.
  const auto bytes64 = pattern(40);
  std::string hex;
  for (auto b : bytes64) {
    static constexpr char d[] = "0123456789abcdef";
    // High half first, in lower case and with a space after each byte, which is not how the
    // converter writes it.
    hex += d[static_cast<unsigned>(b) >> 4];
    hex += d[static_cast<unsigned>(b) & 15];
    hex += ' ';
  }
  const auto binary = to_binary(wrap("  B = {" + hex + "}\n"));
  const auto text = to_text(binary);
  std::string upper = hex;
  for (auto& c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Upper case without spaces is the converter's own layout, so the expected text can be cut from
  // this string.
  upper.erase(std::remove(upper.begin(), upper.end(), ' '), upper.end());
  // 32 bytes are 64 digits, so the first line ends at 64 and the second holds the other 16.
  EXPECT_EQ(text, wrap("  B = {\n    " + upper.substr(0, 64) + "\n    " + upper.substr(64) + "\n  }\n"));
}

TEST(Text, ParserAcceptsPlusJoinedStringsHexIntegersAndAnyCaseKeywords) {
  // Character 33 is the exclamation mark and $10 is 16, so both texts mean the same. The first
  // also lacks a line break after its END.
  EXPECT_EQ(to_binary("OBJECT F: TForm\n  S = 'ab' +\n    'cd'#33\n  N = $10\n  B = TRUE\nEND"),
            to_binary(wrap("  S = 'abcd!'\n  N = 16\n  B = True\n")));
}

TEST(Text, AByteOrderMarkAtTheStartIsSkipped) {
  EXPECT_EQ(to_binary("\xEF\xBB\xBF" + wrap("  A = 1\n")), to_binary(wrap("  A = 1\n")));
  // Blank lines may follow the mark before the first object.
  EXPECT_EQ(to_binary("\xEF\xBB\xBF\r\n\r\n" + wrap("")), to_binary(wrap("")));
}

struct bad_text {
  const char* name;
  std::string text;
  const char* message;
};

class BadText : public testing::TestWithParam<bad_text> {};

// The whole message is compared, so the line, the column and the wording are all fixed.
TEST_P(BadText, IsRefusedWithLineAndColumn) {
  try {
    to_binary(GetParam().text);
    FAIL() << "no exception";
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), GetParam().message);
  }
}

// A refused word has been read before the error is raised, so the column is the one after it:
// "thing" fills columns 1 to 5 and is reported at 6. A digit that was only looked at counts where
// it stands, as the 1 in "A 1" at column 5. In DeepLists the brackets start at column 7, so the
// 65th is at 71. The class name of 240 characters is one too long: as a length byte 240 is 0xF0,
// which would read as a prefix.
INSTANTIATE_TEST_SUITE_P(
    Text, BadText,
    testing::Values(
        bad_text{"Empty", "", "Line 1, column 1: 'object' expected but the end of the text found"},
        bad_text{"NotAnObject", "thing F: TForm\nend\n", "Line 1, column 6: 'object' expected but 'thing' found"},
        // Columns count from after the mark; only the very start may hold one.
        bad_text{"AfterAByteOrderMark", "\xEF\xBB\xBFthing F: TForm\nend\n",
                 "Line 1, column 6: 'object' expected but 'thing' found"},
        bad_text{"ByteOrderMarkAfterABlankLine", "\n\xEF\xBB\xBFobject F: TForm\nend\n",
                 "Line 2, column 1: 'object' expected but '\xEF' found"},
        bad_text{"MissingEquals", "object F: TForm\n  A 1\nend\n", "Line 2, column 5: '=' expected but '1' found"},
        bad_text{"MissingEnd", "object F: TForm\n  A = 1\n", "Line 3, column 1: Property name expected but the end of the text found"},
        bad_text{"Unterminated", "object F: TForm\n  A = 'abc\nend\n", "Line 2, column 11: Unterminated string"},
        bad_text{"OddHex", "object F: TForm\n  A = {ABC}\nend\n", "Line 2, column 10: Hex digits come in pairs; '}' found"},
        bad_text{"BadHex", "object F: TForm\n  A = {GG}\nend\n", "Line 2, column 8: Hex digit expected but 'G' found"},
        bad_text{"Float", "object F: TForm\n  A = 1.5\nend\n", "Line 2, column 8: Floating-point values are not supported"},
        bad_text{"TooLarge", "object F: TForm\n  A = 9223372036854775808\nend\n",
                 "Line 2, column 26: Integer out of range: 9223372036854775808"},
        bad_text{"CharTooLarge", "object F: TForm\n  A = #256\nend\n", "Line 2, column 11: Character code 256 is not an 8-bit character"},
        bad_text{"NullInList", "object F: TForm\n  A = (Null)\nend\n", "Line 2, column 12: Null cannot be an element of a list"},
        bad_text{"PropertyAfterChild", "object F: TForm\n  object A: TX\n  end\n  B = 1\nend\n",
                 "Line 4, column 4: 'object' expected but 'B' found"},
        bad_text{"TextAfterEnd", "object F: TForm\nend\nobject", "Line 3, column 1: Unexpected 'o' after the last 'end'"},
        bad_text{"LongComponentName", "object " + std::string(256, 'n') + ": TForm\nend\n",
                 "Line 1, column 264: Component name longer than 255 characters"},
        bad_text{"ClassNameReadingAsAPrefix", "object F: T" + std::string(239, 'x') + "\nend\n",
                 "Line 1, column 251: Class name longer than 239 characters"},
        bad_text{"DeepLists", "object F: TForm\n  A = " + std::string(100, '(') + "\nend\n",
                 "Line 2, column 71: Lists and collections nested more than 64 deep"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Text, BinaryValueTypesWithoutATextFormAreRefusedByName) {
  // Type 0x05 takes ten bytes of data, supplied here as zeros so that the value is complete and
  // only its type can be refused.
  const bytes extended = form()
                             .signature()
                             .header("TForm", "F")
                             .name("X").byte(0x05).raw(bytes(10))
                             .end().end()
                             .data();
  try {
    to_text(extended);
    FAIL() << "no exception";
  } catch (const EReadError& e) {
    // Byte 14 is where the value's type stands: 4 for the signature, 6 for "TForm", 2 for "F" and
    // 2 for "X", each name with its length byte.
    EXPECT_STREQ(e.what(), "A value of type Extended cannot be converted to text (at byte 14)");
  }
}

} // namespace
