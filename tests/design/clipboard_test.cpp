// Clipboard text: components out as the text form, text (from us or an editor) back in
// as the forms a paste inserts, and where a paste lands.
#include <clipboard.h>
#include <designer_core.h>

#include "core_with_a_sound.h"
#include "mirlock_environment.h"

#include <vcl/Component.h>
#include <vcl/Exceptions.h>
#include <vcl/FormText.h>
#include <vcl/Streams.h>
#include <vcl/TypInfo.h>

#include <gtest/gtest.h>


namespace {

using namespace test_support;
using designer::design_position;
using designer::designer_core;

// Checks the clipboard's text form in both directions, and the shift that keeps a paste off places
// already taken. One test goes the whole way round: components with a sound become text, the text
// becomes one binary form per object plus its position, and the core inserts those forms as a
// single undo step. Two parameterised suites then feed components_from_text alone, one with text
// it must split correctly and one with text it must refuse with an exact message. The last test
// calls paste_offset directly.
const auto* const environment = testing::AddGlobalTestEnvironment(new mirlock_environment);

// Converts one binary form back to text, so that a test can look at what the clipboard code put
// into it.
std::string as_text(const std::vector<std::byte>& form) {
  TCustomMemoryStream in(form);
  TMemoryStream out;
  ObjectBinaryToText(in, out);
  return {reinterpret_cast<const char*>(out.Bytes().data()), out.Bytes().size()};
}

// The text of a component without its name and place: what a paste must keep.
std::string body_of(const std::string& text) {
  // Starting after the first newline skips the "object NAME: CLASS" line. The two filters match
  // exactly two spaces of indentation, so a Left or Top of a nested object, which is indented
  // further, stays in the result.
  std::string out;
  std::size_t pos = text.find('\n') + 1;
  while (pos < text.size()) {
    const auto end = text.find('\n', pos);
    const auto line = text.substr(pos, end - pos);
    if (line.find("  Left = ") != 0 && line.find("  Top = ") != 0)
      out += line + '\n';
    pos = end + 1;
  }
  return out;
}

using Clipboard = core_with_a_sound;

TEST_F(Clipboard, CopiedComponentsPasteWithTheirSoundsFreshNamesAndOneStep) {
  // drop leaves the new component selected, so the two set_property calls act on Wave1. Wave2
  // stays without a sound, which gives the round trip one component of each sort.
  core.drop("TWave");
  core.set_property("WaveLoadFile", sound_file);
  core.set_property("Tag", "7");
  auto& second = core.drop("TWave");
  const auto originals = core.components();
  const auto text = designer::components_as_text(originals);
  ASSERT_EQ(text.find("object Wave1: TWave\n"), 0u) << text;
  EXPECT_NE(text.find("\nend\nobject Wave2: TWave\n"), std::string::npos) << text;
  EXPECT_NE(text.find("WaveData = {"), std::string::npos) << "the image travels with it";

  const auto got = designer::components_from_text(text);
  ASSERT_EQ(got.forms.size(), 2u);
  EXPECT_EQ(got.positions, (std::vector<design_position>{{16, 16}, designer_core::position_of(second)}));
  const auto before = core.undo_text();
  // The offset 8 is given outright here, not taken from paste_offset: the first component goes
  // from 16, 16 to 24, 24. Wave1 and Wave2 are taken, so the pasted ones become Wave3 and Wave4.
  const auto pasted = core.insert_components(got.forms, 8, "Paste 2 components");
  ASSERT_EQ(pasted.size(), 2u);
  EXPECT_EQ(pasted[0]->Name(), "Wave3");
  EXPECT_EQ(pasted[1]->Name(), "Wave4");
  EXPECT_EQ(designer_core::position_of(*pasted[0]), (design_position{24, 24}));
  for (std::size_t i = 0; i < 2; ++i)
    EXPECT_EQ(body_of(designer::components_as_text({pasted[i]})), body_of(designer::components_as_text({originals[i]})));
  EXPECT_EQ(GetOrdProp(*pasted[0], "WaveSize"), 400);
  // The comparison is by pointer: undoing the paste must remove the new components and leave the
  // very same original objects in place. The unchanged undo text shows that the paste was one
  // step.
  core.undo();
  EXPECT_EQ(core.components(), originals);
  EXPECT_EQ(core.undo_text(), before);
}

// positions holds one entry per object expected, so it also fixes how many forms must come back. A
// Left or Top the text does not give counts as 0.
struct text_case {
  const char* name;
  std::string text;
  std::vector<design_position> positions;
};

class ClipboardText : public testing::TestWithParam<text_case> {};

// Every object becomes one form that reads back as that object alone.
TEST_P(ClipboardText, IsReadAsTheObjectsItHolds) {
  const auto got = designer::components_from_text(GetParam().text);
  EXPECT_EQ(got.positions, GetParam().positions);
  ASSERT_EQ(got.forms.size(), GetParam().positions.size());
  for (const auto& form : got.forms)
    EXPECT_EQ(as_text(form).find("object "), 0u) << as_text(form);
}

// The word "end" inside a string, a list, binary data or a collection must not close the object,
// and a nested object's Left of 70 must not replace its owner's 4. Font.Left is another property
// than Left, hence 0, 4. Positions keep their low 16 bits: 65537 is 65536 + 1 and gives 1, and -1
// gives 65535.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClipboardText,
    testing::Values(
        text_case{"One", "object Bell: TWave\n  Left = 300\n  Top = 2\nend\n", {{300, 2}}},
        text_case{"BlanksAndCrLfAround", "\r\n\t  object Bell: TWave\r\n  Tag = 1\r\nend\r\n\r\n  ", {{0, 0}}},
        text_case{"ByteOrderMark", "\xEF\xBB\xBFobject Bell: TWave\nend", {{0, 0}}},
        text_case{"SeveralOnOneLine", "object A: TWave end object B: TWave Left = 5 end", {{0, 0}, {5, 0}}},
        text_case{"CaseOfKeywordsIgnored", "OBJECT A: TWave\n  left = 9\nEnd\n", {{9, 0}}},
        text_case{"NestedObjectsStayInTheirOwner",
                  "object Panel: TForm\n  Left = 4\n  object Inner: TWave\n    Left = 70\n  end\nend\nobject B: TWave\nend\n",
                  {{4, 0}, {0, 0}}},
        text_case{"WordsInsideValues",
                  "object A: TWave\n  Hint = 'end object'\n  Items = (\n    end\n    object)\n  Data = {0E0D}\n"
                  "  Rows = <\n    item\n      Kind = end\n    end>\nend\n",
                  {{0, 0}}},
        text_case{"OnlyItsOwnLeftAndTop", "object A: TWave\n  Font.Left = 3\n  Top = 4\nend\n", {{0, 4}}},
        text_case{"ThePositionsLow16Bits", "object A: TWave\n  Left = 65537\n  Top = -1\nend\n", {{1, 65535}}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

struct refusal_case {
  const char* name;
  std::string text;
  std::string message;
};

class ClipboardRefusal : public testing::TestWithParam<refusal_case> {};

TEST_P(ClipboardRefusal, SaysWhatIsWrongAndWhere) {
  try {
    // Only EReadError is caught, so a refusal by another exception type fails the test as well.
    designer::components_from_text(GetParam().text);
    FAIL() << "accepted";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClipboardRefusal,
    testing::Values(
        refusal_case{"Empty", " \r\n", "The text holds no components: no 'object ... end' in it"},
        refusal_case{"AProperty", "Tag = 3\n", "Line 1, column 1: 'object' expected but 'Tag' found"},
        refusal_case{"TextAfterTheEnd", "object A: TWave\nend\n  hello\n",
                     "Line 3, column 3: 'object' expected but 'hello' found"},
        refusal_case{"AStrayQuote", "object A: TWave\nend 'x'", "Line 2, column 5: 'object' expected but ''' found"},
        refusal_case{"CutShort", "\n\nobject A: TWave\n  Tag = 1\n", "Line 5, column 1: Property name expected but the end of the text found"},
        refusal_case{"BadValueInTheSecond", "object A: TWave\nend\nobject B: TWave\n  Tag = ?\nend\n",
                     "Line 4, column 9: Value expected but '?' found"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// The first argument lists the places taken, the second those to paste, and the result grows in
// steps of 8. In the fourth case 0 hits 64, 16 and 8 hits 72, 24, so 16 is the answer. At the far
// corner each shifted place is held at 65535 and stays taken, so the search gives up at 65536.
TEST(PasteOffset, MovesOffWhatIsTakenInSteps) {
  using v = std::vector<design_position>;
  EXPECT_EQ(designer::paste_offset({}, v{{16, 16}}), 0) << "into another form: where they were";
  EXPECT_EQ(designer::paste_offset(v{{16, 16}}, v{{16, 16}}), 8);
  EXPECT_EQ(designer::paste_offset(v{{16, 16}, {24, 24}}, v{{16, 16}}), 16) << "an earlier paste too";
  EXPECT_EQ(designer::paste_offset(v{{64, 16}, {72, 24}}, v{{16, 16}, {64, 16}}), 16);
  EXPECT_EQ(designer::paste_offset(v{{65535, 65535}}, v{{65535, 65535}}), 65536) << "ends at the far corner";
}

} // namespace
