// The binary form writer: value encodings, the stored and default rules, order, failures.
#include "form_builder.h"

#include <vcl/Exceptions.h>
#include <vcl/Forms.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {
using namespace test_support;

// The bytes that follow a property's name in a written form (empty when it is absent).
bytes value_after(const bytes& form_bytes, std::string_view prop, std::size_t n) {
  // The key is the length byte followed by the name, as the form stores it, so "Tag" is not found
  // at the tail of a longer name. The first match wins, wherever it lies, so a caller must not use
  // a name whose key also occurs earlier in the bytes.
  bytes key;
  key.push_back(static_cast<std::byte>(prop.size()));
  append(key, to_bytes(prop));
  auto it = std::search(form_bytes.begin(), form_bytes.end(), key.begin(), key.end());
  if (it == form_bytes.end())
    return {};
  it += static_cast<std::ptrdiff_t>(key.size());
  // n is cut to what is left, so a value near the end gives fewer bytes instead of reading past
  // them.
  return bytes(it, it + static_cast<std::ptrdiff_t>(std::min<std::size_t>(n, static_cast<std::size_t>(form_bytes.end() - it))));
}

// std::byte takes no plain integer without a cast, so this keeps the tables below short. Each
// number is cut to its low eight bits.
bytes b(std::initializer_list<int> v) {
  bytes r;
  for (int x : v)
    r.push_back(static_cast<std::byte>(x));
  return r;
}

struct int_case {
  const char* name;
  std::int32_t count;
  bytes expected;
};

class IntegerEncoding : public testing::TestWithParam<int_case> {};

// The length of the expected bytes decides how much is compared: the type byte and the whole
// value, but not the property after it.
TEST_P(IntegerEncoding, TakesTheSmallestSignedType) {
  TSample s(nullptr);
  s.SetCount(GetParam().count);
  EXPECT_EQ(value_after(write_form(s), "Count", GetParam().expected.size()), GetParam().expected);
}

// The cases step over the signed limits: 127 and -128 still take one byte, 128 and -129 take two,
// 32768 takes four. The low byte comes first, so 8000 = 0x1F40 is stored as 40 1F and 88200 =
// 0x15888 as 88 58 01 00.
INSTANTIATE_TEST_SUITE_P(
    Writer, IntegerEncoding,
    testing::Values(int_case{"Zero", 0, b({0x02, 0x00})}, int_case{"Sixteen", 16, b({0x02, 0x10})},
                    int_case{"MinusOne", -1, b({0x02, 0xFF})}, int_case{"Int8Max", 127, b({0x02, 0x7F})},
                    int_case{"Int8Min", -128, b({0x02, 0x80})}, int_case{"JustInt16", 128, b({0x03, 0x80, 0x00})},
                    int_case{"BelowInt8", -129, b({0x03, 0x7F, 0xFF})},
                    int_case{"Rate8000", 8000, b({0x03, 0x40, 0x1F})},
                    int_case{"JustInt32", 32768, b({0x04, 0x00, 0x80, 0x00, 0x00})},
                    int_case{"Rate88200", 88200, b({0x04, 0x88, 0x58, 0x01, 0x00})}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Writer, UnsignedWordsAreSizedByValueNotDeclaredType) {
  TSample s(nullptr);
  // 128 would fit an unsigned byte, but the one-byte type is signed and ends at 127, so two bytes
  // are used. In the same way 40000 = 0x9C40 fits a Word yet is past 32767 and takes four.
  s.SetLevel(128);
  EXPECT_EQ(value_after(write_form(s), "Level", 3), b({0x03, 0x80, 0x00}));
  s.SetLevel(40000);
  EXPECT_EQ(value_after(write_form(s), "Level", 5), b({0x04, 0x40, 0x9C, 0x00, 0x00}));
}

TEST(Writer, StoredAndDefaultRules) {
  TSample s(nullptr);
  s.SetName("S1");
  auto plain = write_form(s);
  // No default: written even at 0. At its default: left out. Empty string, Tag 0, Name: left out.
  EXPECT_EQ(value_after(plain, "Count", 2), b({0x02, 0x00}));
  // A Boolean is its type byte alone, 0x08 for False and 0x09 for True, with no value behind it.
  EXPECT_EQ(value_after(plain, "Flag", 1), b({0x08}));
  EXPECT_TRUE(value_after(plain, "Level", 1).empty());
  EXPECT_TRUE(value_after(plain, "Caption", 1).empty());
  EXPECT_TRUE(value_after(plain, "Tag", 1).empty());
  EXPECT_TRUE(value_after(plain, "Extra", 1).empty());
  // The name is set to "S1" above, so it is absent here by rule and not because it is empty. It is
  // stored in the component's header instead.
  EXPECT_TRUE(value_after(plain, "Name", 1).empty());

  // The second half moves each omitted property off its default, or switches it on as HasExtra
  // does for Extra, and expects it to appear. That shows the earlier absences came from the
  // values.
  s.SetLevel(4);
  s.SetTag(-1);
  s.SetFlag(true);
  s.SetCaption("Hi");
  s.HasExtra = true;
  s.Extra = 5;
  auto set = write_form(s);
  EXPECT_EQ(value_after(set, "Level", 2), b({0x02, 0x04}));
  EXPECT_EQ(value_after(set, "Tag", 2), b({0x02, 0xFF}));
  EXPECT_EQ(value_after(set, "Flag", 1), b({0x09}));
  EXPECT_EQ(value_after(set, "Caption", 4), b({0x06, 0x02, 'H', 'i'}));
  EXPECT_EQ(value_after(set, "Extra", 2), b({0x02, 0x05}));
}

TEST(Writer, PublishedPropertiesInDeclarationOrderThenDefinedOnes) {
  TSample s(nullptr);
  // Tag is left out at 0 and Extra without HasExtra, so both are set to get them into the output.
  s.SetTag(1);
  s.HasExtra = true;
  const auto out = write_form(s);
  // Gives the offset of the name's first occurrence, or the full size when it does not occur.
  auto at = [&](std::string_view name) {
    auto key = to_bytes(name);
    return std::search(out.begin(), out.end(), key.begin(), key.end()) - out.begin();
  };
  EXPECT_LT(at("Tag"), at("Count"));
  EXPECT_LT(at("Count"), at("Flag"));
  EXPECT_LT(at("Flag"), at("Extra"));
}

TEST(Writer, LongStringsBecomeLStrings) {
  TSample s(nullptr);
  s.SetCaption(std::string(255, 'a'));
  // 255 is the last length that one byte can hold, stored as FF after type 06. 300 needs type 0C
  // with a four-byte length, and 300 = 0x12C is stored as 2C 01 00 00.
  EXPECT_EQ(value_after(write_form(s), "Caption", 2), b({0x06, 0xFF}));
  s.SetCaption(std::string(300, 'a'));
  EXPECT_EQ(value_after(write_form(s), "Caption", 5), b({0x0C, 0x2C, 0x01, 0x00, 0x00}));
}

TEST(Writer, OwnedComponentsFollowInOrderAndNest) {
  sample_class();
  TForm f(nullptr);
  f.SetName("F");
  auto* a = new TSample(&f);
  a->SetName("A");
  auto* inner = new TSample(a);
  inner->SetName("Inner");
  (new TSample(&f))->SetName("B");
  // Count and Flag appear in each TSample because they have no default to be left out at. After
  // Inner's own two ends a single end closes A's children. B then follows as A's sibling, and the
  // last end closes the children of F.
  const auto expected = form()
                            .signature()
                            .header("TForm", "F").end()
                            .header("TSample", "A").name("Count").int8(0).name("Flag").byte(0x08).end()
                            .header("TSample", "Inner").name("Count").int8(0).name("Flag").byte(0x08).end().end()
                            .end()
                            .header("TSample", "B").name("Count").int8(0).name("Flag").byte(0x08).end().end()
                            .end()
                            .data();
  EXPECT_EQ(write_form(f), expected);
}

TEST(Writer, AFailingStreamRaisesAndNothingIsReportedWritten) {
  TForm f(nullptr);
  f.SetName("Form1");
  (new TSample(&f))->SetCaption(std::string(100000, 'x'));
  const auto full = write_form(f).size();
  // The limits fall before the first byte, inside the four-byte signature, within the long caption
  // that fills nearly the whole form, and one byte before the end.
  for (std::size_t limit : {std::size_t{0}, std::size_t{3}, full / 2, full - 1}) {
    failing_stream s(limit);
    EXPECT_THROW(s.WriteComponent(&f), EWriteError) << "limit " << limit;
    // The writing state must be taken back on the way out of a failure too, or the component would
    // go on looking as if a write were in progress.
    EXPECT_FALSE(f.ComponentState().Contains(csWriting));
  }
}

TEST(Writer, RefusesNamesLongerThanAShortString) {
  TSample s(nullptr);
  TMemoryStream out;
  // The control: an unnamed component goes through on the same stream, so the refusal below comes
  // from the name. 256 is one more than a length byte can state.
  EXPECT_NO_THROW(out.WriteComponent(&s));
  TComponent c(nullptr);
  c.SetName(std::string(256, 'n'));
  EXPECT_THROW(out.WriteComponent(&c), EWriteError);
}

// A class name's length byte must not read back as a component prefix.
template <std::size_t Length> class TNamedAtLength : public TComponent {
public:
  using TComponent::TComponent;
  // Constant-initialised: static members of a template have no initialisation order.
  static constexpr std::array<char, Length> class_name = [] {
    // Fills the array while compiling, with 'T' first and 'x' in the other places, so Length must
    // be at least 1. There is no terminating zero.
    std::array<char, Length> n{};
    n.fill('x');
    n[0] = 'T';
    return n;
  }();
  // The name is passed as pointer and length, since the array has no terminator. The array is
  // static and therefore outlives the class information that points into it.
  static inline const TClassInfo StaticClass{{class_name.data(), Length}, &TComponent::StaticClass, {}, nullptr};
  // Without this override an instance would report the class of its base, and the long name would
  // never reach the writer.
  TClass ClassType() const noexcept override { return &StaticClass; }
};

TEST(Writer, RefusesClassNamesWhoseLengthByteReadsAsAPrefix) {
  TMemoryStream out;
  TNamedAtLength<239> longest(nullptr);
  EXPECT_NO_THROW(out.WriteComponent(&longest));
  // 239 is 0xEF and 240 is 0xF0. From 0xF0 on the upper four bits of the length byte are all set,
  // as in the prefix byte 0xF1 in the reader's tests, so a reader could not tell the two apart.
  TNamedAtLength<240> too_long(nullptr);
  try {
    out.WriteComponent(&too_long);
    FAIL() << "no exception";
  } catch (const EWriteError& e) {
    EXPECT_TRUE(std::string_view(e.what()).starts_with("Class name too long for a form (240 bytes; at most 239)"))
        << e.what();
  }
}

} // namespace
