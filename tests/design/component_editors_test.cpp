// The component-editor registry: which editor a component gets, and what the default
// editor offers.
#include "form_builder.h"

#include <vcl/Component.h>
#include <vcl/ComponentEditors.h>
#include <vcl/Exceptions.h>

#include <gtest/gtest.h>

namespace {

using test_support::TBigSample;
using test_support::TSample;

// A third level below TSample for which no editor is registered, so its editor has to come from an
// ancestor.
class THugeSample : public TBigSample {
public:
  using TBigSample::TBigSample;
  static const TClassInfo StaticClass;
  // Without this override an object would report TBigSample's class, and the lookup for the third
  // level would go untested.
  TClass ClassType() const noexcept override { return &StaticClass; }
};
// The second member links to the parent class; that chain is what leads from THugeSample to an
// ancestor's registration.
const TClassInfo THugeSample::StaticClass{"THugeSample", &TBigSample::StaticClass, {}, &CreateComponent<THugeSample>};

// Editors that tell who they are by their one verb.
template <char Mark> class TMarkEditor : public TComponentEditor {
public:
  using TComponentEditor::TComponentEditor;
  int GetVerbCount() override { return 1; }
  std::string GetVerb(int) override { return std::string(1, Mark); }
  // Raises the tag by one, so that a test can see the verb reached the component the editor was
  // made for.
  void ExecuteVerb(int) override { Component().SetTag(Component().Tag() + 1); }
  void GetInformation(const TGetInformationProc& Proc) override { Proc("Mark", std::string(1, Mark)); }
};

// Asks for the verb count first, since the default editor has no verbs and raises on GetVerb(0).
std::string verb_of(TComponent& c) {
  auto editor = GetComponentEditor(c, nullptr);
  return editor->GetVerbCount() == 0 ? "" : editor->GetVerb(0);
}

// Registered in this order: a base editor, one for the derived class, then a later one
// for the same base. The most derived registration wins; among equals, the later.
TEST(ComponentEditors, TheMostDerivedThenTheLatestRegistrationWins) {
  TComponent plain(nullptr);
  TSample sample(nullptr);
  TBigSample big(nullptr);
  THugeSample huge(nullptr);
  // Has to come before the registrations below, which are not undone afterwards.
  EXPECT_EQ(verb_of(sample), "") << "nothing registered yet";
  RegisterComponentEditor(&TSample::StaticClass, &NewComponentEditor<TMarkEditor<'a'>>);
  RegisterComponentEditor(&TBigSample::StaticClass, &NewComponentEditor<TMarkEditor<'b'>>);
  RegisterComponentEditor(&TSample::StaticClass, &NewComponentEditor<TMarkEditor<'c'>>);
  EXPECT_EQ(verb_of(plain), "");
  // TSample has two registrations and the later, 'c', wins. TBigSample keeps 'b' although 'c' came
  // after it, because its own class is nearer than its parent. THugeSample has none and gets 'b'
  // from its nearest registered ancestor.
  EXPECT_EQ(verb_of(sample), "c");
  EXPECT_EQ(verb_of(big), "b");
  EXPECT_EQ(verb_of(huge), "b");

  auto editor = GetComponentEditor(huge, nullptr);
  EXPECT_EQ(&editor->Component(), &huge);
  editor->ExecuteVerb(0);
  EXPECT_EQ(huge.Tag(), 1);
  std::vector<std::pair<std::string, std::string>> info;
  editor->GetInformation([&](const std::string& n, const std::string& v) { info.emplace_back(n, v); });
  EXPECT_EQ(info, (std::vector<std::pair<std::string, std::string>>{{"Mark", "b"}}));
}

// Uses a plain TComponent, a class the registrations in this file do not cover, so the result is
// the same whichever test runs first.
TEST(ComponentEditors, TheDefaultEditorHasNoVerbsAndNoInformation) {
  TComponent plain(nullptr);
  plain.SetName("Plain1");
  auto editor = GetComponentEditor(plain, nullptr);
  EXPECT_EQ(editor->GetVerbCount(), 0);
  EXPECT_THROW(editor->GetVerb(0), EComponentError);
  EXPECT_THROW(editor->ExecuteVerb(0), EComponentError);
  int told = 0;
  editor->GetInformation([&](const std::string&, const std::string&) { ++told; });
  EXPECT_EQ(told, 0);
  // A missing class and a missing creator function are each refused when registering, not later
  // when an editor is wanted.
  EXPECT_THROW(RegisterComponentEditor(nullptr, &NewComponentEditor<TMarkEditor<'x'>>), EComponentError);
  EXPECT_THROW(RegisterComponentEditor(&TComponent::StaticClass, nullptr), EComponentError);
}

} // namespace
