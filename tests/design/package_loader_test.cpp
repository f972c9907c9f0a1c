// A package the host lets go stays mapped, so what it registered never dangles.
#include "package_loader.h"

#include <vcl/ClassRegistry.h>
#include <vcl/Component.h>
#include <vcl/DesignIntf.h>
#include <vcl/Forms.h>
#include <vcl/Palette.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

TEST(PackageLoader, RegistrationsOutliveTheLoadedPackage) {
  {
    std::vector<std::unique_ptr<designer::loaded_package>> none;
    auto package = designer::loaded_package::load(MIRLOCK_PATH, none);
    package->register_package();
  } // finalized and released here
  ASSERT_NE(dlopen(MIRLOCK_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the package was unmapped";

  // Every kind of registration is still usable: the class, its palette entry, its editor.
  const TClass wave = GetClass("TWave");
  ASSERT_NE(wave, nullptr);
  ASSERT_EQ(GetPalettePages().size(), 1u);
  EXPECT_EQ(GetPalettePages()[0].Classes.at(0), wave);
  TForm form(nullptr);
  TComponent* made = wave->Create(&form);
  made->SetName("Wave1");
  TPersistent* selection[] = {made};
  std::vector<std::string> editors;
  for (const auto& editor : GetComponentProperties(selection, nullptr))
    editors.push_back(editor->GetName() + "=" + editor->GetValue());
  EXPECT_NE(std::find(editors.begin(), editors.end(), "WaveLoadFile="), editors.end());
}

} // namespace
