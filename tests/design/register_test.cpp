// Register: what the unit Wave puts on the palette and which properties get its editor.
#include <Wave.h>
#include <WaveEditor.h>

#include <vcl/ClassRegistry.h>
#include <vcl/Palette.h>

#include <gtest/gtest.h>

namespace {

// A TWave descendant, and a class outside its family with a property of the same name and type.
class TLoudWave : public TWave {
public:
  using TWave::TWave;
  static const TClassInfo StaticClass;
  TClass ClassType() const noexcept override { return &StaticClass; }
};
// Publishes no properties of its own. WaveLoadFile is found through the parent link to
// TWave::StaticClass, and the editor's registration has to follow the same link.
const TClassInfo TLoudWave::StaticClass{"TLoudWave", &TWave::StaticClass, {}, &CreateComponent<TLoudWave>};

// Shares only TComponent with TWave, so it shows that the registration is bound to the class and
// not just to the property's name and type.
class TPlayList : public TComponent {
public:
  using TComponent::TComponent;
  static const TClassInfo StaticClass;
  TClass ClassType() const noexcept override { return &StaticClass; }
  const std::string& WaveLoadFile() const noexcept { return FFile; }
  void SetWaveLoadFile(const std::string& v) { FFile = v; }

private:
  std::string FFile;
};
// Defined ahead of StaticClass, whose initializer takes it: within one file, such objects are
// initialized in the order of their definitions.
const TPropInfo playlist_props[] = {
    PublishedProperty<&TPlayList::WaveLoadFile, &TPlayList::SetWaveLoadFile>("WaveLoadFile")};
const TClassInfo TPlayList::StaticClass{"TPlayList", &TComponent::StaticClass, playlist_props,
                                        &CreateComponent<TPlayList>};

void register_once() {
  // A function-local static is initialized once per process, so each test can ask for the
  // registration without repeating it. The comma expression turns the call into a value to store.
  static const bool done = (Wave::Register(), true);
  (void)done;
}

// Picks the editor class for the property as registered at this moment, creates the editor and
// checks its type. The property must exist, since the result of GetPropInfo is dereferenced
// unchecked. dynamic_cast also accepts classes derived from E.
template <class E> bool editor_is(TPersistent& component, std::string_view prop) {
  TPersistent* sel[] = {&component};
  auto editor = CreatePropertyEditor(GetEditorClass(*GetPropInfo(component, prop), component.ClassType()), nullptr,
                                     sel, prop);
  return dynamic_cast<E*>(editor.get()) != nullptr;
}

// Runs first: the palette is still empty before Register.
TEST(Register, PutsExactlyTWaveOnMarrowlake) {
  TWave before(nullptr);
  EXPECT_TRUE(GetPalettePages().empty());
  // Before Register the property gets some other editor, so the checks in the later tests really
  // show the effect of the registration.
  EXPECT_FALSE(editor_is<TWaveEditor>(before, "WaveLoadFile"));
  register_once();
  auto pages = GetPalettePages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].Name, "Marrowlake");
  EXPECT_EQ(pages[0].Classes, (std::vector<TClass>{&TWave::StaticClass}));
  EXPECT_EQ(GetClass("TWave"), &TWave::StaticClass);
}

TEST(Register, TiesTheEditorToWaveLoadFileOfTWaveAndItsDescendants) {
  register_once();
  TWave wave(nullptr);
  TLoudWave loud(nullptr);
  EXPECT_TRUE(editor_is<TWaveEditor>(wave, "WaveLoadFile"));
  EXPECT_TRUE(editor_is<TWaveEditor>(loud, "WaveLoadFile"));
  // The other properties of a TWave keep their ordinary editors.
  EXPECT_TRUE(editor_is<TIntegerProperty>(wave, "Channels"));
  EXPECT_TRUE(editor_is<TEnumProperty>(wave, "HasWaveData"));
}

TEST(Register, AWaveLoadFileOutsideTheTWaveFamilyKeepsTheOrdinaryEditor) {
  register_once();
  TPlayList list(nullptr);
  TPersistent* sel[] = {&list};
  // Goes through the full property list of a selection, not editor_is, so the choice of editor is
  // checked on this path as well.
  auto editors = GetComponentProperties(sel, nullptr);
  auto it = std::find_if(editors.begin(), editors.end(), [](auto& e) { return e->GetName() == "WaveLoadFile"; });
  ASSERT_NE(it, editors.end());
  EXPECT_EQ(dynamic_cast<TWaveEditor*>(it->get()), nullptr);
  EXPECT_NE(dynamic_cast<TStringProperty*>(it->get()), nullptr);
  // Without paDialog in the set, this WaveLoadFile offers no dialog.
  EXPECT_EQ((*it)->GetAttributes(), (TPropertyAttributes{paMultiSelect, paRevertable}));
  (*it)->SetValue("loop.wav");
  // The new value went through the published setter into the component itself.
  EXPECT_EQ(list.WaveLoadFile(), "loop.wav");
}

TEST(Register, TheInspectorShowsAnEllipsisForWaveLoadFileOnly) {
  register_once();
  TWave a(nullptr), b(nullptr);
  TPersistent* sel[] = {&a, &b};
  std::vector<std::string> with_dialog;
  for (auto& e : GetComponentProperties(sel, nullptr))
    if (e->GetAttributes().Contains(paDialog))
      with_dialog.push_back(e->GetName());
  // The whole list is compared, so another property that offered a dialog would fail the test too.
  EXPECT_EQ(with_dialog, std::vector<std::string>{"WaveLoadFile"});
}

} // namespace
