// The ordinary property editors, editor registration and the inspector's lookup.
#include "form_builder.h"

#include <vcl/ClassRegistry.h>
#include <vcl/Component.h>
#include <vcl/DesignIntf.h>
#include <vcl/Exceptions.h>
#include <vcl/Palette.h>

#include <gtest/gtest.h>

namespace {

using test_support::TBigSample;
using test_support::TSample;

// Persistent but not a component: the palette must refuse its class. It needs no creator function
// because no object is made from it.
class TNotComponent : public TPersistent {};
const TClassInfo not_component_class{"TNotComponent", &TPersistent::StaticClass, {}, nullptr};

// Counts notifications, which lets the tests tell one edit of several components from several
// edits, and a refused edit from an accepted one.
struct counting_designer : IDesigner {
  int modified = 0;
  void Modified() override { ++modified; }
};

// Editors told apart by their attributes.
class TCaptionEditor : public TStringProperty {
public:
  TPropertyAttributes GetAttributes() override { return {paDialog}; }
};
class TAnyStringEditor : public TStringProperty {
public:
  TPropertyAttributes GetAttributes() override { return {paReadOnly}; }
};
class TBigCaptionEditor : public TStringProperty {
public:
  TPropertyAttributes GetAttributes() override { return {paSortList}; }
};

// Two named samples on one form, with a designer that counts. The form owns both samples and frees
// them, so the tests hold plain pointers. The form is declared first because the samples need it
// as their owner when they are constructed.
class DesignIntfTest : public testing::Test {
protected:
  DesignIntfTest() {
    a->SetName("Sample1");
    b->SetName("Sample2");
  }
  // Makes an editor the way the inspector does: the first component's property and class choose
  // the editor class, which is then bound to the whole selection. The selection must not be empty,
  // as sel[0] is read unchecked.
  std::unique_ptr<TPropertyEditor> editor(std::string_view prop, std::vector<TPersistent*> sel) {
    return CreatePropertyEditor(GetEditorClass(*GetPropInfo(*sel[0], prop), sel[0]->ClassType()), &designer, sel,
                                prop);
  }
  // The names in the order the inspector lists them, which the tests compare as well.
  std::vector<std::string> names(std::vector<TPersistent*> sel) {
    std::vector<std::string> out;
    for (auto& e : GetComponentProperties(sel, &designer))
      out.push_back(e->GetName());
    return out;
  }

  TComponent form{nullptr};
  TSample* a = new TSample(&form);
  TSample* b = new TSample(&form);
  counting_designer designer;
};

// One text typed into an integer property. When error is set, expected is not looked at: the
// property has to keep the value it had.
struct integer_case {
  const char* name;
  const char* prop;
  const char* text;
  std::int64_t expected; // when no error
  const char* error;     // the message, or null
};

class IntegerEditorTest : public DesignIntfTest, public testing::WithParamInterface<integer_case> {};

// Edits both samples through one editor, so an accepted value must reach both and a refused one
// must leave the first as it was.
TEST_P(IntegerEditorTest, SetValue) {
  const auto& c = GetParam();
  auto e = editor(c.prop, {a, b});
  if (!c.error) {
    e->SetValue(c.text);
    EXPECT_EQ(GetOrdProp(*a, c.prop), c.expected);
    EXPECT_EQ(GetOrdProp(*b, c.prop), c.expected);
    EXPECT_EQ(e->GetValue(), std::to_string(c.expected));
    // Two components changed, yet one SetValue is one notification.
    EXPECT_EQ(designer.modified, 1);
    return;
  }
  const auto before = GetOrdProp(*a, c.prop);
  try {
    e->SetValue(c.text);
    // FAIL returns from the test, so the checks after the handler run only when the value was
    // refused.
    FAIL() << "accepted " << c.text;
  } catch (const Exception& ex) {
    EXPECT_EQ(ex.Message(), c.error);
  }
  // A refusal has to come before anything is stored and must not mark the form as modified.
  EXPECT_EQ(GetOrdProp(*a, c.prop), before);
  EXPECT_EQ(designer.modified, 0);
}

// The limits come from the property's own type. 2147483648 is one above Count's maximum, and 65536
// and -1 lie just outside Level's 0 to 65535, so all three get the range message. The twenty-digit
// number does not fit even 64 bits, so it is refused as no integer at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerEditorTest,
    testing::Values(integer_case{"Plain", "Count", "42", 42, nullptr},
                    integer_case{"Negative", "Count", "-7", -7, nullptr},
                    integer_case{"SignAndBlanks", "Count", " +9 ", 9, nullptr},
                    integer_case{"IntegerMax", "Count", "2147483647", 2147483647, nullptr},
                    integer_case{"IntegerOverflow", "Count", "2147483648", 0,
                                 "Value must be between -2147483648 and 2147483647"},
                    integer_case{"WordMax", "Level", "65535", 65535, nullptr},
                    integer_case{"WordNegative", "Level", "-1", 0, "Value must be between 0 and 65535"},
                    integer_case{"WordOverflow", "Level", "65536", 0, "Value must be between 0 and 65535"},
                    integer_case{"Letters", "Count", "12ab", 0, "'12ab' is not a valid integer value"},
                    integer_case{"Empty", "Count", "", 0, "'' is not a valid integer value"},
                    integer_case{"Huge", "Count", "99999999999999999999", 0,
                                 "'99999999999999999999' is not a valid integer value"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// Edit moves to the next value and wraps round: False, True, False. Typed text is matched without
// regard to case and read back in the standard spelling, and a refused word leaves the flag as it
// was.
TEST_F(DesignIntfTest, BooleanEditorOffersItsValuesAndEditStepsThroughThem) {
  auto e = editor("Flag", {a});
  std::vector<std::string> values;
  e->GetValues([&](const std::string& v) { values.push_back(v); });
  EXPECT_EQ(values, (std::vector<std::string>{"False", "True"}));
  EXPECT_TRUE(e->GetAttributes().Contains(paValueList));
  e->Edit();
  EXPECT_TRUE(a->Flag());
  e->Edit();
  EXPECT_FALSE(a->Flag());
  e->SetValue("tRUE");
  EXPECT_EQ(e->GetValue(), "True");
  EXPECT_THROW(e->SetValue("yes"), EPropertyError);
  EXPECT_TRUE(a->Flag());
}

TEST_F(DesignIntfTest, StringEditorSetsEverySelectedComponent) {
  auto e = editor("Caption", {a, b});
  EXPECT_EQ(e->GetAttributes(), (TPropertyAttributes{paMultiSelect, paRevertable}));
  e->SetValue("Hello there");
  EXPECT_EQ(a->Caption(), "Hello there");
  EXPECT_EQ(b->Caption(), "Hello there");
  EXPECT_TRUE(e->AllEqual());
  // Set on the component directly, past the editor, so the two captions differ and the designer's
  // count below stays at one.
  b->SetCaption("other");
  EXPECT_FALSE(e->AllEqual());
  EXPECT_EQ(e->GetValue(), "Hello there"); // the first component's
  EXPECT_EQ(designer.modified, 1);
}

TEST_F(DesignIntfTest, SeveralComponentsShowOnlySharedMultiSelectProperties) {
  // The order is part of the check: the inherited properties come first, then those TSample adds.
  EXPECT_EQ(names({a}), (std::vector<std::string>{"Name", "Tag", "Count", "Level", "Flag", "Caption"}));
  // Name is never shared, and a plain TComponent has only Tag in common.
  EXPECT_EQ(names({a, b}), (std::vector<std::string>{"Tag", "Count", "Level", "Flag", "Caption"}));
  EXPECT_EQ(names({a, &form}), (std::vector<std::string>{"Tag"}));
  EXPECT_TRUE(names({}).empty());
}

// An editor made bare, outside CreatePropertyEditor, edits nothing and says so.
TEST(PropertyEditor, OneWithNoPropertyRaisesInsteadOfReadingNothing) {
  TIntegerProperty bare;
  EXPECT_EQ(bare.PropCount(), 0);
  EXPECT_THROW(bare.GetPropInfo(), EPropertyError);
  EXPECT_THROW(bare.GetName(), EPropertyError);
  EXPECT_THROW(bare.GetValue(), EPropertyError);
  EXPECT_THROW(bare.SetValue("1"), EPropertyError);
}

TEST_F(DesignIntfTest, UnknownPropertyRaises) {
  // The first component has a Caption, but the form does not. A property must exist on the whole
  // selection before an editor is made.
  std::vector<TPersistent*> sel{a, &form};
  EXPECT_THROW(CreatePropertyEditor(PropertyEditorClass<TStringProperty>(), nullptr, sel, "Caption"),
               EPropertyError);
}

// Registration is process-wide, so the matching rules are shown in one sequence.
TEST_F(DesignIntfTest, RegistrationMatchesByTypeClassAndNameMostSpecificFirst) {
  TBigSample big(nullptr);
  // Takes the inspector's path for one component and returns the attributes, by which the editor
  // classes above are told apart.
  auto attributes = [&](TPersistent& c, std::string_view prop) {
    TPersistent* sel[] = {&c};
    return CreatePropertyEditor(GetEditorClass(*GetPropInfo(c, prop), c.ClassType()), nullptr, sel, prop)
        ->GetAttributes();
  };
  const TPropertyAttributes ordinary{paMultiSelect, paRevertable};
  // The state before any registration, which has to be read first because the later steps cannot
  // be taken back.
  EXPECT_EQ(attributes(*a, "Caption"), ordinary);

  // Registered as "caption" and found for "Caption". TBigSample gets it too, as a descendant of
  // TSample.
  RegisterPropertyEditor(&TypeInfoString, &TSample::StaticClass, "caption", PropertyEditorClass<TCaptionEditor>());
  EXPECT_EQ(attributes(*a, "Caption"), TPropertyAttributes{paDialog}); // the name ignores case
  EXPECT_EQ(attributes(big, "Caption"), TPropertyAttributes{paDialog}); // descendants too
  EXPECT_EQ(attributes(form, "Name"), TPropertyAttributes{});           // others untouched

  // An unnamed registration for every string property loses to the named one.
  RegisterPropertyEditor(&TypeInfoString, nullptr, "", PropertyEditorClass<TAnyStringEditor>());
  EXPECT_EQ(attributes(*a, "Caption"), TPropertyAttributes{paDialog});
  // The type must match: an integer property is not a string property.
  EXPECT_EQ(attributes(*a, "Count"), ordinary);

  // A more derived class beats its ancestor, whatever the order.
  RegisterPropertyEditor(&TypeInfoString, &TBigSample::StaticClass, "Caption",
                         PropertyEditorClass<TBigCaptionEditor>());
  // Registers the ancestor again after the descendant. TBigSample still gets its own editor, so
  // the depth of the class decides before the order of registration.
  RegisterPropertyEditor(&TypeInfoString, &TSample::StaticClass, "Caption", PropertyEditorClass<TCaptionEditor>());
  EXPECT_EQ(attributes(big, "Caption"), TPropertyAttributes{paSortList});
  EXPECT_EQ(attributes(*a, "Caption"), TPropertyAttributes{paDialog});
}

// The second call repeats TSample, which stays listed once, and adds TBigSample behind it. The
// third creates the page "More", but it stays empty because TSample already has its place on
// "Samples".
TEST(Palette, RegisterComponentsMakesPagesAndRegistersForStreaming) {
  RegisterComponents("Samples", {&TSample::StaticClass});
  RegisterComponents("Samples", {&TBigSample::StaticClass, &TSample::StaticClass});
  RegisterComponents("More", {&TSample::StaticClass});
  auto pages = GetPalettePages();
  // Counts the pages of the whole process, so another test that added a page would break this one.
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].Name, "Samples");
  EXPECT_EQ(pages[0].Classes, (std::vector<TClass>{&TSample::StaticClass, &TBigSample::StaticClass}));
  EXPECT_EQ(pages[1].Name, "More");
  EXPECT_TRUE(pages[1].Classes.empty());
  // Putting a class on the palette also makes it known by name for streaming.
  EXPECT_EQ(GetClass("TBigSample"), &TBigSample::StaticClass);
  EXPECT_EQ(FindPaletteClass("TBigSample"), &TBigSample::StaticClass);
  EXPECT_EQ(FindPaletteClass("TComponent"), nullptr);
}

// The first list begins with a valid class, so the missing page shows that the list is checked as
// a whole before anything is added. A null class and an empty page name are refused as well.
TEST(Palette, RefusesWhatIsNotAComponentClassAndRegistersNothing) {
  EXPECT_THROW(RegisterComponents("Broken", {&TSample::StaticClass, &not_component_class}), EComponentError);
  EXPECT_THROW(RegisterComponents("Broken", {nullptr}), EComponentError);
  EXPECT_THROW(RegisterComponents("", {&TSample::StaticClass}), EComponentError);
  for (const auto& page : GetPalettePages())
    EXPECT_NE(page.Name, "Broken");
  EXPECT_EQ(GetClass("TNotComponent"), nullptr);
}

} // namespace
