// The ordinary property editors, editor registration and the inspector's lookup.
#include <vcl/ClassRegistry.h>
#include <vcl/Component.h>
#include <vcl/DesignIntf.h>
#include <vcl/Exceptions.h>
#include <vcl/Palette.h>

#include <gtest/gtest.h>

namespace {

class TGadget : public TComponent {
public:
  using TComponent::TComponent;
  static const TClassInfo StaticClass;
  TClass ClassType() const noexcept override { return &StaticClass; }

  std::int32_t Count() const noexcept { return FCount; }
  void SetCount(std::int32_t v) noexcept { FCount = v; }
  std::uint16_t Width() const noexcept { return FWidth; }
  void SetWidth(std::uint16_t v) noexcept { FWidth = v; }
  bool Enabled() const noexcept { return FEnabled; }
  void SetEnabled(bool v) noexcept { FEnabled = v; }
  const std::string& Caption() const noexcept { return FCaption; }
  void SetCaption(const std::string& v) { FCaption = v; }

private:
  std::int32_t FCount = 0;
  std::uint16_t FWidth = 0;
  bool FEnabled = false;
  std::string FCaption;
};
const TPropInfo gadget_props[] = {
    PublishedProperty<&TGadget::Count, &TGadget::SetCount>("Count"),
    PublishedProperty<&TGadget::Width, &TGadget::SetWidth>("Width"),
    PublishedProperty<&TGadget::Enabled, &TGadget::SetEnabled>("Enabled"),
    PublishedProperty<&TGadget::Caption, &TGadget::SetCaption>("Caption"),
};
const TClassInfo TGadget::StaticClass{"TGadget", &TComponent::StaticClass, gadget_props,
                                      &CreateComponent<TGadget>};

class TBigGadget : public TGadget {
public:
  using TGadget::TGadget;
  static const TClassInfo StaticClass;
  TClass ClassType() const noexcept override { return &StaticClass; }
};
const TClassInfo TBigGadget::StaticClass{"TBigGadget", &TGadget::StaticClass, {}, &CreateComponent<TBigGadget>};

class TNotComponent : public TPersistent {};
const TClassInfo not_component_class{"TNotComponent", &TPersistent::StaticClass, {}, nullptr};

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

class DesignIntfTest : public testing::Test {
protected:
  DesignIntfTest() {
    a->SetName("Gadget1");
    b->SetName("Gadget2");
  }
  std::unique_ptr<TPropertyEditor> editor(std::string_view prop, std::vector<TPersistent*> sel) {
    return CreatePropertyEditor(GetEditorClass(*GetPropInfo(*sel[0], prop), sel[0]->ClassType()), &designer, sel,
                                prop);
  }
  std::vector<std::string> names(std::vector<TPersistent*> sel) {
    std::vector<std::string> out;
    for (auto& e : GetComponentProperties(sel, &designer))
      out.push_back(e->GetName());
    return out;
  }

  TComponent form{nullptr};
  TGadget* a = new TGadget(&form);
  TGadget* b = new TGadget(&form);
  counting_designer designer;
};

struct integer_case {
  const char* name;
  const char* prop;
  const char* text;
  std::int64_t expected; // when no error
  const char* error;     // the message, or null
};

class IntegerEditorTest : public DesignIntfTest, public testing::WithParamInterface<integer_case> {};

TEST_P(IntegerEditorTest, SetValue) {
  const auto& c = GetParam();
  auto e = editor(c.prop, {a, b});
  if (!c.error) {
    e->SetValue(c.text);
    EXPECT_EQ(GetOrdProp(*a, c.prop), c.expected);
    EXPECT_EQ(GetOrdProp(*b, c.prop), c.expected);
    EXPECT_EQ(e->GetValue(), std::to_string(c.expected));
    EXPECT_EQ(designer.modified, 1);
    return;
  }
  try {
    e->SetValue(c.text);
    FAIL() << "accepted " << c.text;
  } catch (const Exception& ex) {
    EXPECT_EQ(ex.Message(), c.error);
  }
  EXPECT_EQ(GetOrdProp(*a, c.prop), 0);
  EXPECT_EQ(designer.modified, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerEditorTest,
    testing::Values(integer_case{"Plain", "Count", "42", 42, nullptr},
                    integer_case{"Negative", "Count", "-7", -7, nullptr},
                    integer_case{"SignAndBlanks", "Count", " +9 ", 9, nullptr},
                    integer_case{"IntegerMax", "Count", "2147483647", 2147483647, nullptr},
                    integer_case{"IntegerOverflow", "Count", "2147483648", 0,
                                 "Value must be between -2147483648 and 2147483647"},
                    integer_case{"WordMax", "Width", "65535", 65535, nullptr},
                    integer_case{"WordNegative", "Width", "-1", 0, "Value must be between 0 and 65535"},
                    integer_case{"WordOverflow", "Width", "65536", 0, "Value must be between 0 and 65535"},
                    integer_case{"Letters", "Count", "12ab", 0, "'12ab' is not a valid integer value"},
                    integer_case{"Empty", "Count", "", 0, "'' is not a valid integer value"},
                    integer_case{"Huge", "Count", "99999999999999999999", 0,
                                 "'99999999999999999999' is not a valid integer value"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(DesignIntfTest, BooleanEditorOffersItsValuesAndEditStepsThroughThem) {
  auto e = editor("Enabled", {a});
  std::vector<std::string> values;
  e->GetValues([&](const std::string& v) { values.push_back(v); });
  EXPECT_EQ(values, (std::vector<std::string>{"False", "True"}));
  EXPECT_TRUE(e->GetAttributes().Contains(paValueList));
  e->Edit();
  EXPECT_TRUE(a->Enabled());
  e->Edit();
  EXPECT_FALSE(a->Enabled());
  e->SetValue("tRUE");
  EXPECT_EQ(e->GetValue(), "True");
  EXPECT_THROW(e->SetValue("yes"), EPropertyError);
  EXPECT_TRUE(a->Enabled());
}

TEST_F(DesignIntfTest, StringEditorSetsEverySelectedComponent) {
  auto e = editor("Caption", {a, b});
  EXPECT_EQ(e->GetAttributes(), (TPropertyAttributes{paMultiSelect, paRevertable}));
  e->SetValue("Hello there");
  EXPECT_EQ(a->Caption(), "Hello there");
  EXPECT_EQ(b->Caption(), "Hello there");
  EXPECT_TRUE(e->AllEqual());
  b->SetCaption("other");
  EXPECT_FALSE(e->AllEqual());
  EXPECT_EQ(e->GetValue(), "Hello there"); // the first component's
  EXPECT_EQ(designer.modified, 1);
}

TEST_F(DesignIntfTest, SeveralComponentsShowOnlySharedMultiSelectProperties) {
  EXPECT_EQ(names({a}), (std::vector<std::string>{"Name", "Tag", "Count", "Width", "Enabled", "Caption"}));
  // Name is never shared, and a plain TComponent has only Tag in common.
  EXPECT_EQ(names({a, b}), (std::vector<std::string>{"Tag", "Count", "Width", "Enabled", "Caption"}));
  EXPECT_EQ(names({a, &form}), (std::vector<std::string>{"Tag"}));
  EXPECT_TRUE(names({}).empty());
}

TEST_F(DesignIntfTest, UnknownPropertyRaises) {
  std::vector<TPersistent*> sel{a, &form};
  EXPECT_THROW(CreatePropertyEditor(PropertyEditorClass<TStringProperty>(), nullptr, sel, "Caption"),
               EPropertyError);
}

// Registration is process-wide, so the matching rules are shown in one sequence.
TEST_F(DesignIntfTest, RegistrationMatchesByTypeClassAndNameMostSpecificFirst) {
  TBigGadget big(nullptr);
  auto attributes = [&](TPersistent& c, std::string_view prop) {
    TPersistent* sel[] = {&c};
    return CreatePropertyEditor(GetEditorClass(*GetPropInfo(c, prop), c.ClassType()), nullptr, sel, prop)
        ->GetAttributes();
  };
  const TPropertyAttributes ordinary{paMultiSelect, paRevertable};
  EXPECT_EQ(attributes(*a, "Caption"), ordinary);

  RegisterPropertyEditor(&TypeInfoString, &TGadget::StaticClass, "caption", PropertyEditorClass<TCaptionEditor>());
  EXPECT_EQ(attributes(*a, "Caption"), TPropertyAttributes{paDialog}); // the name ignores case
  EXPECT_EQ(attributes(big, "Caption"), TPropertyAttributes{paDialog}); // descendants too
  EXPECT_EQ(attributes(form, "Name"), TPropertyAttributes{});           // others untouched

  // An unnamed registration for every string property loses to the named one.
  RegisterPropertyEditor(&TypeInfoString, nullptr, "", PropertyEditorClass<TAnyStringEditor>());
  EXPECT_EQ(attributes(*a, "Caption"), TPropertyAttributes{paDialog});
  // The type must match: an integer property is not a string property.
  EXPECT_EQ(attributes(*a, "Count"), ordinary);

  // A more derived class beats its ancestor, whatever the order.
  RegisterPropertyEditor(&TypeInfoString, &TBigGadget::StaticClass, "Caption",
                         PropertyEditorClass<TBigCaptionEditor>());
  RegisterPropertyEditor(&TypeInfoString, &TGadget::StaticClass, "Caption", PropertyEditorClass<TCaptionEditor>());
  EXPECT_EQ(attributes(big, "Caption"), TPropertyAttributes{paSortList});
  EXPECT_EQ(attributes(*a, "Caption"), TPropertyAttributes{paDialog});
}

TEST(Palette, RegisterComponentsMakesPagesAndRegistersForStreaming) {
  RegisterComponents("Gadgets", {&TGadget::StaticClass});
  RegisterComponents("Gadgets", {&TBigGadget::StaticClass, &TGadget::StaticClass});
  RegisterComponents("More", {&TGadget::StaticClass});
  auto pages = GetPalettePages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].Name, "Gadgets");
  EXPECT_EQ(pages[0].Classes, (std::vector<TClass>{&TGadget::StaticClass, &TBigGadget::StaticClass}));
  EXPECT_EQ(pages[1].Name, "More");
  EXPECT_TRUE(pages[1].Classes.empty());
  EXPECT_EQ(GetClass("TBigGadget"), &TBigGadget::StaticClass);
  EXPECT_EQ(FindPaletteClass("TBigGadget"), &TBigGadget::StaticClass);
  EXPECT_EQ(FindPaletteClass("TComponent"), nullptr);
}

TEST(Palette, RefusesWhatIsNotAComponentClassAndRegistersNothing) {
  EXPECT_THROW(RegisterComponents("Broken", {&TGadget::StaticClass, &not_component_class}), EComponentError);
  EXPECT_THROW(RegisterComponents("Broken", {nullptr}), EComponentError);
  EXPECT_THROW(RegisterComponents("", {&TGadget::StaticClass}), EComponentError);
  for (const auto& page : GetPalettePages())
    EXPECT_NE(page.Name, "Broken");
  EXPECT_EQ(GetClass("TNotComponent"), nullptr);
}

} // namespace
