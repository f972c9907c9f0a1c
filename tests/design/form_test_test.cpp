// "Test form": the saved bytes read as an application reads them, and what it refuses.
#include <designer_core.h>
#include <form_test.h>

#include "core_with_a_sound.h"
#include "mirlock_environment.h"

#include <vcl/Component.h>
#include <vcl/Exceptions.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace test_support;
using designer::designer_core;
using designer::form_test;

// Registered while globals are initialised, ahead of the tests; googletest takes ownership of the
// object and deletes it.
const auto* const environment = testing::AddGlobalTestEnvironment(new mirlock_environment);

// A missing row gives "(none)", which lets a test tell an absent name from an empty value.
std::string value_of(const std::vector<std::pair<std::string, std::string>>& rows, const std::string& name) {
  const auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first == name; });
  return it == rows.end() ? "(none)" : it->second;
}

using FormTest = core_with_a_sound;

// Each drop selects the new component, so the properties go to the first TWave, and the second
// keeps its defaults.
TEST_F(FormTest, ReadsWhatASaveWouldWriteInEitherFormat) {
  core.drop("TWave");
  core.set_property("WaveLoadFile", sound_file);
  core.set_property("Name", "Bell");
  core.drop("TWave");
  for (bool text : {false, true}) {
    core.save(dir / "f.dfm", text);
    // The form in memory and the file just saved go through the same checks, so the two ways in
    // must agree.
    for (const auto& t : {form_test::of_form(core), form_test::of_file(dir / "f.dfm")}) {
      ASSERT_NE(t.root(), nullptr) << t.source();
      EXPECT_FALSE(t.root()->ComponentState().Contains(csDesigning)) << "as an application has it";
      EXPECT_TRUE(t.refused().empty());
      const auto all = t.components();
      ASSERT_EQ(all.size(), 2u);
      EXPECT_EQ(all[0].component->Name(), "Bell");
      // Compared by address: the lookup ignores case and returns the very component that is
      // listed.
      EXPECT_EQ(&t.find("bell"), all[0].component);
      EXPECT_EQ(value_of(all[0].properties, "SamplesPerSecond"), "8000");
      EXPECT_EQ(value_of(all[0].properties, "Name"), "(none)") << "the name heads the component";
      EXPECT_EQ(value_of(all[0].facts, "Encoding"), "PCM");
      EXPECT_EQ(value_of(all[0].facts, "Duration"), "0.0125");
      EXPECT_EQ(value_of(all[1].properties, "HasWaveData"), "False");
    }
  }
  EXPECT_EQ(form_test::of_form(core).source(), "the bytes a save of Form1 would write");
  EXPECT_THROW(form_test::of_form(core).find("Nobody"), EComponentError);
}

TEST_F(FormTest, NamesWhatTheReaderRefuses) {
  // An image that does not parse opens in the designer, and raises in an application.
  const auto form = dir.file("bad.txt", "object Form1: TForm\n  object Good: TWave\n  end\n"
                                        "  object Bad: TWave\n    WaveData = {0400000041424344}\n  end\nend\n");
  // Opening succeeds here and reports the bad component in its result, where an application's
  // reader would raise.
  ASSERT_FALSE(core.open(form).refused.empty());
  const auto t = form_test::of_form(core);
  ASSERT_NE(t.root(), nullptr);
  EXPECT_EQ(t.components().size(), 2u) << "the rest of the form is still shown";
  ASSERT_EQ(t.refused().size(), 1u);
  EXPECT_EQ(t.refused().front().rfind("Bad: ", 0), 0u) << t.refused().front();
}

// Unlike a single bad component, these inputs leave nothing to show: no root, an empty list, and
// exactly one reason.
TEST_F(FormTest, AFormTheReaderCannotReadHasNoRoot) {
  const std::pair<const char*, std::string> cases[] = {
      {"cut short", "TPF0\x06TForm\x05"},
      {"bad text", "object Form1: TForm\n  Tag = \n"},
      {"an unknown class", "object Form1: TNoSuchForm\nend\n"},
  };
  for (const auto& [name, bytes] : cases) {
    const form_test t(bytes, "x");
    EXPECT_EQ(t.root(), nullptr) << name;
    EXPECT_TRUE(t.components().empty()) << name;
    ASSERT_EQ(t.refused().size(), 1u) << name;
    EXPECT_FALSE(t.refused().front().empty()) << name;
  }
  // A file that cannot be opened is an exception, not a refusal, since there are no bytes to
  // judge.
  EXPECT_THROW(form_test::of_file(dir / "missing.dfm"), EFOpenError);
}

} // namespace
