// The binary form reader: round trips, and any bytes refused cleanly with nothing left behind.
#include "form_builder.h"

#include <Wave.h>
#include <vcl/Exceptions.h>
#include <vcl/FormLimits.h>
#include <vcl/Forms.h>
#include <vcl/Memory.h>

#include <gtest/gtest.h>

#include <optional>

namespace {
using namespace test_support;

// Forms reach the binary reader here in two ways: written from live components, or put together
// byte by byte with the form builder, sometimes cut short or served by a failing stream. Good
// input must rebuild the tree and write the same bytes again; bad input must raise the expected
// error and leave the given root without children. The nesting tests send equal depths through the
// writer, the reader and both text converters. sample_class is called before any form with a
// TSample in it is read.
std::unique_ptr<TForm> sample_form() {
  sample_class();
  auto f = std::make_unique<TForm>(nullptr);
  f->SetName("Form1");
  auto* a = new TSample(f.get());
  a->SetName("A");
  // Too large for 16 bits, so the value needs a wider integer; 65535 below is the top of the Word
  // range.
  a->SetCount(-70000);
  a->SetLevel(65535);
  a->SetFlag(true);
  // Quote, line break and 300 letters make 306 characters, more than a one-byte length can count.
  a->SetCaption(std::string("it's\r\n") + std::string(300, 'z'));
  a->SetTag(9);
  a->HasExtra = true;
  a->Extra = 1234567;
  // Owned by a and not by the form, so the tree gets a second level.
  auto* inner = new TSample(a);
  inner->SetName("Inner");
  (new TWave(f.get()))->SetName("Wave1");
  return f;
}

TEST(Reader, RoundTripRebuildsTheTreeAndWritesTheSameBytes) {
  auto f = sample_form();
  const auto written = write_form(*f);
  auto back = read_form(written);
  // A and Wave1; Inner is counted under A.
  ASSERT_EQ(back->ComponentCount(), 2);
  auto* a = dynamic_cast<TSample*>(back->FindComponent("A"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Count(), -70000);
  EXPECT_EQ(a->Level(), 65535);
  EXPECT_TRUE(a->Flag());
  EXPECT_EQ(a->Caption(), std::string("it's\r\n") + std::string(300, 'z'));
  EXPECT_EQ(a->Tag(), 9);
  EXPECT_EQ(a->Extra, 1234567);
  ASSERT_EQ(a->ComponentCount(), 1);
  EXPECT_EQ(a->Components(0)->Name(), "Inner");
  // Comparing the bytes also covers what is not checked one by one above, such as the TWave child.
  EXPECT_EQ(write_form(*back), written);
}

TEST(Reader, LoadedRunsOnceForEveryComponentAfterTheWholeRead) {
  auto f = sample_form();
  auto back = read_form(write_form(*f));
  auto* a = dynamic_cast<TSample*>(back->FindComponent("A"));
  auto* inner = dynamic_cast<TSample*>(a->Components(0));
  // Exactly one call: zero would mean the component was missed, two that nested reads each
  // notified it.
  EXPECT_EQ(a->LoadedCalls, 1);
  EXPECT_EQ(inner->LoadedCalls, 1);
  // The casts give the list a single element type, which deduction from TSample pointers would
  // not.
  for (TComponent* c : {back.get(), static_cast<TComponent*>(a), static_cast<TComponent*>(inner)}) {
    EXPECT_FALSE(c->ComponentState().Contains(csLoading));
    EXPECT_FALSE(c->ComponentState().Contains(csReading));
  }
}

TEST(Reader, ReadsIntoAGivenRootAndItsDesignState) {
  auto f = sample_form();
  TForm target(nullptr);
  // Set before the read, so the components created during it have to take the state from their
  // root.
  target.SetDesigning(true);
  read_form_into(write_form(*f), target);
  EXPECT_EQ(target.Name(), "Form1");
  ASSERT_EQ(target.ComponentCount(), 2);
  EXPECT_TRUE(target.Components(0)->ComponentState().Contains(csDesigning));
}

// A form root owning one child of class cls with the given property bytes.
bytes child_with(std::string_view cls, std::string_view name, std::initializer_list<bytes> props) {
  form f;
  // The end after the form's header closes its empty property list; the child's header then opens
  // the child list.
  f.signature().header("TForm", "Form1").end().header(cls, name);
  for (const auto& p : props)
    f.raw(p);
  // The three ends close the child's properties, the child's own empty child list and the form's
  // child list.
  return f.end().end().end();
}
bytes with_child_props(std::initializer_list<bytes> props) { return child_with("TSample", "A", props); }
bytes wave_child(std::initializer_list<bytes> props) { return child_with("TWave", "W", props); }

// Takes a copy, so the caller's bytes stay whole; they must not be empty, as pop_back needs an
// element.
bytes without_last(bytes b) {
  b.pop_back();
  return b;
}

bytes deep(int levels) {
  form f;
  f.signature().header("TForm", "Form1").end();
  // Each level opens a component and closes its property list at once, leaving its child list
  // open. The names are empty, so no level can fail over its name.
  for (int i = 0; i < levels; ++i)
    f.header("TSample", "").end();
  // One end more than there are levels, because the root's child list is open too: deep(2) ends
  // with three.
  for (int i = 0; i <= levels; ++i)
    f.end();
  return f;
}

enum class raises { read_error, class_not_found };

// One malformed form and the refusal it must get. message_part is looked for anywhere in the
// message, so a row need not spell out the byte position.
struct bad_form {
  const char* name;
  bytes data;
  raises error;
  const char* message_part;
  // The value was read whole before it was refused, so an error hook may skip it.
  bool skippable = false;
};

// The fixture holds no state; each test builds its own root and stream from the row.
class HostileForm : public testing::TestWithParam<bad_form> {};

// Each row is read three times: into a given root, with no root, and with a hook that accepts
// every error.
TEST_P(HostileForm, IsRefusedWithANamedReasonAndLeavesNoComponent) {
  sample_class();
  const auto& c = GetParam();
  TForm root(nullptr);
  try {
    read_form_into(c.data, root);
    FAIL() << "no exception";
  } catch (const EClassNotFound& e) {
    // Arriving in this handler is part of the check: the row must have asked for this exception
    // type and not the other.
    EXPECT_EQ(c.error, raises::class_not_found) << e.what();
    EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos) << e.what();
  } catch (const EReadError& e) {
    EXPECT_EQ(c.error, raises::read_error) << e.what();
    EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos) << e.what();
  }
  // Some rows fail late: with the duplicate name, the first child was already read in full, and it
  // has to be gone as well.
  EXPECT_EQ(root.ComponentCount(), 0);
  EXPECT_FALSE(root.ComponentState().Contains(csLoading));
  // A read of the same bytes with no root given leaves nothing either (ASan checks for leaks).
  EXPECT_ANY_THROW(read_form(c.data));
  // An error hook that takes everything rescues only a value that was read whole.
  TMemoryStream s;
  s.Write(c.data.data(), static_cast<std::int32_t>(c.data.size()));
  s.SetPosition(0);
  int calls = 0;
  // Counts the call and returns true, as the incremented count is above 0.
  auto accept_all = [&](TComponent&, const Exception&) { return ++calls > 0; };
  if (c.skippable) {
    // With no root given the caller owns the result, so it goes straight into a unique_ptr.
    std::unique_ptr<TComponent> back(s.ReadComponent(nullptr, accept_all));
    EXPECT_EQ(calls, 1);
  } else {
    EXPECT_ANY_THROW(std::unique_ptr<TComponent>(s.ReadComponent(nullptr, accept_all)));
    // The hook must not even be asked here: with the value not read whole, the reader does not
    // know where to go on.
    EXPECT_EQ(calls, 0);
  }
}

// Where a row's message holds a number, it follows from the bytes. Type 0x77 is 119, the length
// 0x7FFFFFF0 is 2147483632, and 0xFFFFFFFF read as a signed length is -1. Level refuses 70000
// because a Word ends at 65535; that value was complete, so its row alone is skippable.
// TruncatedInHeader announces a 7-character class name and supplies 4. NestedTooDeep asks for 200
// levels where 64 are allowed.
const bad_form hostile_forms[] = {
    {"Empty", {}, raises::read_error, "Form ends early"},
    {"BadSignature", form().raw(to_bytes("TPF1")).header("TForm", "F").end().end(), raises::read_error, "TPF0"},
    {"UnknownClass", form().signature().header("TForm", "F").end().header("TNoSuch", "X").end().end().end(),
     raises::class_not_found, "TNoSuch"},
    {"UnknownProperty", with_child_props({form().name("Colour").int8(1)}), raises::read_error, "A.Colour: unknown property"},
    {"StringForInteger", with_child_props({form().name("Count").byte(0x06).short_string("7")}), raises::read_error,
     "A.Count: Expected an integer value, found String"},
    {"IntegerForBoolean", with_child_props({form().name("Flag").int8(1)}), raises::read_error, "A.Flag: Expected a Boolean"},
    {"WordOutOfRange", with_child_props({form().name("Level").int32(70000)}), raises::read_error,
     "value 70000 is out of range for Word", /*skippable=*/true},
    {"NoSuchValueType", with_child_props({form().name("Count").byte(0x77)}), raises::read_error, "Invalid value type 119"},
    {"NameIsNeverAProperty", with_child_props({form().name("Name").byte(0x06).short_string("B")}), raises::read_error,
     "A.Name: the property is never stored"},
    {"TruncatedInHeader", form().signature().header("TForm", "Form1").end().byte(7).raw(to_bytes("TSam")),
     raises::read_error, "Form ends early"},
    {"TruncatedInChildren", without_last(with_child_props({})), raises::read_error, "Form ends early"},
    {"DuplicateChildName",
     form().signature().header("TForm", "F").end().header("TSample", "A").end().end().header("TSample", "a").end().end().end(),
     raises::read_error, "already exists"},
    {"ChildUnderTheFormsName",
     form().signature().header("TForm", "Main").end().header("TSample", "MAIN").end().end().end(),
     raises::read_error, "\"MAIN\" is the name of the form itself"},
    {"InvalidChildName", form().signature().header("TForm", "F").end().header("TSample", "1x").end().end().end(),
     raises::read_error, "not a valid identifier"},
    {"InheritedChild", form().signature().header("TForm", "F").end().byte(0xF1).header("TSample", "A").end().end().end(),
     raises::read_error, "Inherited and inline"},
    {"BinaryPastTheEnd", wave_child({form().name("WaveData").byte(0x0A).u32(0x7FFFFFF0).raw(wave_data(0, {}))}),
     raises::read_error, "W.WaveData: Binary value of 2147483632 bytes runs past the end of the form"},
    {"NegativeBinaryLength", wave_child({form().name("WaveData").byte(0x0A).u32(0xFFFFFFFF)}), raises::read_error,
     "Invalid binary value length -1"},
    {"WaveLoadFileInAForm", wave_child({form().name("WaveLoadFile").byte(0x06).short_string("/etc/passwd")}),
     raises::read_error, "W.WaveLoadFile: the property is never stored in a form"},
    {"HasWaveDataInAForm", wave_child({form().name("HasWaveData").byte(0x09)}), raises::read_error,
     "W.HasWaveData: the property is never stored in a form"},
    {"NestedTooDeep", deep(200), raises::read_error, "Components nested more than 64 levels deep"},
};

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Reader, HostileForm, testing::ValuesIn(hostile_forms),
                         [](const auto& p) { return std::string(p.param.name); });

// The error hook: told the component and what its property raised, it lets the read
// go on past that property, or lets the exception through.
TEST(Reader, AnErrorHookSkipsARefusedValueAndReadsOn) {
  sample_class();
  // The bad Level comes first on purpose: Count, the child Inner and the sibling B all follow it,
  // so each shows that the read went on from the right byte.
  const bytes data = form()
                         .signature()
                         .header("TForm", "Form1").end()
                         .header("TSample", "A").name("Level").int32(70000).name("Count").int8(5).end()
                         .header("TSample", "Inner").end().end()
                         .end()
                         .header("TSample", "B").name("Count").int8(6).end().end()
                         .end()
                         .end();
  for (const bool handled : {true, false}) {
    SCOPED_TRACE(handled ? "handled" : "not handled");
    std::vector<std::string> told;
    auto hook = [&](TComponent& c, const Exception& e) {
      // Noted before the decision is returned, so one entry is expected whether the error is
      // handled or not.
      told.push_back(c.Name() + ": " + e.Message());
      return handled;
    };
    TMemoryStream s;
    s.Write(data.data(), static_cast<std::int32_t>(data.size()));
    s.SetPosition(0);
    TForm root(nullptr);
    if (!handled) {
      // Turning the error down lets the original exception out, and the half-read A must not stay
      // in the root.
      EXPECT_THROW(s.ReadComponent(&root, hook), EReadError);
      EXPECT_EQ(root.ComponentCount(), 0);
    } else {
      s.ReadComponent(&root, hook);
      ASSERT_EQ(root.ComponentCount(), 2);
      auto* a = dynamic_cast<TSample*>(root.FindComponent("A"));
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(a->Level(), 3); // untouched
      EXPECT_EQ(a->Count(), 5);
      EXPECT_EQ(a->ComponentCount(), 1);
      EXPECT_EQ(dynamic_cast<TSample*>(root.FindComponent("B"))->Count(), 6);
      // Skipping a value does not cost the component its Loaded call.
      EXPECT_EQ(a->LoadedCalls, 1);
    }
    ASSERT_EQ(told.size(), 1u);
    // rfind from position 0 tests for a prefix. The text stops before the byte offset, so the
    // offset itself is not fixed here.
    EXPECT_EQ(told[0].rfind("A: Error reading A.Level: value 70000 is out of range for Word (at byte ", 0), 0u)
        << told[0];
  }
}

TEST(Reader, AGivenRootMustBeOfTheStoredClass) {
  const bytes wave_root = form().signature().header("TWave", "W").end().end();
  TForm root(nullptr);
  try {
    read_form_into(wave_root, root);
    // ADD_FAILURE does not return, so the two checks after the handler still run.
    ADD_FAILURE() << "no exception";
  } catch (const EReadError& e) {
    // Byte 12 is just behind the header: 4 for the signature, 1 + 5 for "TWave" and 1 + 1 for "W".
    EXPECT_STREQ(e.what(), "The form holds a TWave, not a TForm (at byte 12)");
  }
  // The class was refused before the stored name was applied to the root.
  EXPECT_EQ(root.Name(), "");
  // The same bytes are fine when the reader may create the root itself.
  EXPECT_EQ(read_form(wave_root)->ClassName(), "TWave");
}

// What a path made of a form, or the message it refused it with.
template <class F> std::string tried(F&& path) {
  // Only the library's own exceptions become text; anything else escapes and fails the test that
  // called this.
  try {
    path();
    return "fits";
  } catch (const Exception& e) {
    return e.Message();
  }
}

// A part is enough, since a path may put a position in front of the message or after it.
bool refused_for(const std::string& said, const std::string& message) {
  return said.find(message) != std::string::npos;
}

// One rule on every path: the root is level 0, each child one more, and the limit is
// taken but one more is refused, with the same message everywhere.
TEST(Nesting, EveryPathTakesTheLimitAndRefusesOneLevelMore) {
  sample_class();
  // Each new component is owned by the one before: chain(2) is the form at level 0 with samples at
  // levels 1 and 2. Deleting the root frees them all.
  auto chain = [](int levels) {
    auto root = std::make_unique<TForm>(nullptr);
    root->SetName("Form1");
    TComponent* at = root.get();
    for (int i = 0; i < levels; ++i)
      at = new TSample(at);
    return root;
  };
  auto text_of = [](int levels) {
    std::string t = "object Form1: TForm\n";
    for (int i = 0; i < levels; ++i)
      t += "object TSample\n";
    // As in deep, the root needs an end of its own on top of one for each level.
    for (int i = 0; i <= levels; ++i)
      t += "end\n";
    return t;
  };
  const auto message = ComponentNestingError();
  for (const int levels : {max_component_level, max_component_level + 1}) {
    SCOPED_TRACE(levels);
    const bool fits = levels <= max_component_level;
    // Each path's outcome is kept as text, so a failure in one does not stop the others from being
    // tried.
    const std::string paths[] = {
        tried([&] { write_form(*chain(levels)); }),
        tried([&] { read_form(deep(levels)); }),
        tried([&] { to_text(deep(levels)); }),
        tried([&] { to_binary(text_of(levels)); }),
    };
    for (const auto& said : paths)
      EXPECT_TRUE(fits ? said == "fits" : refused_for(said, message)) << said;
  }
  // At the limit, what is written converts to text and back to the same bytes.
  const auto written = write_form(*chain(max_component_level));
  EXPECT_EQ(to_binary(to_text(written)), written);
  EXPECT_EQ(write_form(*read_form(written)), written);
}

// Lists nest on a count of their own, which the component level does not use up.
TEST(Nesting, ListsHaveTheirOwnLimitOnBothConverters) {
  // Each 0x01 opens a list inside the last, and as many ends close them; the two final ends close
  // the form's properties and its child list.
  auto lists = [](int depth) {
    form f;
    f.signature().header("TForm", "F").name("A");
    for (int i = 0; i < depth; ++i)
      f.byte(0x01);
    for (int i = 0; i < depth; ++i)
      f.end();
    return f.end().end().data();
  };
  // A depth of 2 gives A = (()), the same form as lists(2) builds in bytes.
  auto lists_text = [](int depth) {
    return "object F: TForm\n  A = " + std::string(static_cast<std::size_t>(depth), '(') +
           std::string(static_cast<std::size_t>(depth), ')') + "\nend\n";
  };
  const auto message = ValueNestingError();
  for (const int depth : {max_value_nesting, max_value_nesting + 1}) {
    SCOPED_TRACE(depth);
    const bool fits = depth <= max_value_nesting;
    for (const auto& said : {tried([&] { to_text(lists(depth)); }), tried([&] { to_binary(lists_text(depth)); })})
      EXPECT_TRUE(fits ? said == "fits" : refused_for(said, message)) << said;
  }
  // Equal bytes show that the two helpers describe the same form, so the limits above were tested
  // on matching input.
  EXPECT_EQ(to_binary(lists_text(max_value_nesting)), lists(max_value_nesting));
  // The deepest lists in the deepest component.
  std::string text = "object F: TForm\n";
  for (int i = 0; i < max_component_level; ++i)
    text += "object TSample\n";
  // Written before any end, the property belongs to the innermost component.
  text += "A = " + std::string(max_value_nesting, '(') + std::string(max_value_nesting, ')') + "\n";
  for (int i = 0; i <= max_component_level; ++i)
    text += "end\n";
  // Both limits are used up together here; one shared count would refuse this form.
  EXPECT_EQ(tried([&] { to_text(to_binary(text)); }), "fits");
}

TEST(Reader, EveryTruncationIsARefusalWithNoComponentLeft) {
  auto f = sample_form();
  const auto full = write_form(*f);
  // n stops one short of the full size, since the complete form is valid.
  for (std::size_t n = 0; n < full.size(); ++n) {
    TForm root(nullptr);
    // Only EReadError will do: a cut must not surface as some other exception. The check does not
    // stop the loop, so every bad cut is reported.
    EXPECT_THROW(read_form_into(std::span(full).first(n), root), EReadError) << "cut at " << n;
    EXPECT_EQ(root.ComponentCount(), 0) << "cut at " << n;
  }
}

TEST(Reader, AStreamFailingMidwayLeavesNoComponent) {
  auto f = sample_form();
  const auto full = write_form(*f);
  // 10 bytes end right after the root's class name, 4 for the signature and 1 + 5 for "TForm"; the
  // others fail halfway and on the very last byte.
  for (std::size_t limit : {std::size_t{10}, full.size() / 2, full.size() - 1}) {
    failing_stream s(limit);
    // The qualified call goes to the base class directly, past any override in failing_stream, so
    // the whole form gets stored.
    s.TMemoryStream::Write(full.data(), static_cast<std::int32_t>(full.size()));
    s.SetPosition(0);
    TForm root(nullptr);
    EXPECT_THROW(s.ReadComponent(&root), EReadError);
    EXPECT_EQ(root.ComponentCount(), 0);
  }
}

TEST(Reader, ALengthThatTheInputCannotBackAllocatesNothing) {
  // The value claims 0x40000000 bytes, which is 1073741824 or 1 GiB, and the input ends long
  // before that.
  const auto data = form()
                        .signature()
                        .header("TForm", "F").end()
                        .header("TWave", "W")
                        .name("WaveData").byte(0x0A).u32(0x40000000).raw(wave_data(0x3FFFFFFC, {}))
                        .end().end().end()
                        .data();
  // Held in an optional so that watching can end at a chosen point, before the test's own checks.
  std::optional<allocation_watch> watch(std::in_place);
  TForm root(nullptr);
  try {
    read_form_into(data, root);
    ADD_FAILURE() << "no exception";
  } catch (const EReadError& e) {
    EXPECT_NE(std::string(e.what()).find("Binary value of 1073741824 bytes runs past the end"), std::string::npos)
        << e.what();
  }
  // The figure has to be taken out before reset destroys the watch.
  const auto largest = watch->largest();
  watch.reset();
  // The input's own size is the bound, so a buffer made from the declared length would break it at
  // once.
  EXPECT_LE(largest, data.size());
  EXPECT_EQ(root.ComponentCount(), 0);
}

} // namespace
