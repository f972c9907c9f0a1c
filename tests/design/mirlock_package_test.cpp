// The built package libmirlock.so as a host meets it: its manifest, then Register.
#include <vcl/ClassRegistry.h>
#include <vcl/Exceptions.h>
#include <vcl/Package.h>
#include <vcl/Palette.h>
#include <vcl/TypInfo.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>

namespace {

std::vector<std::string> list(const char* const* items) {
  std::vector<std::string> out;
  for (; items && *items; ++items)
    out.emplace_back(*items);
  return out;
}

// Loaded once and kept: the registrations it makes point into it.
void* package() {
  static void* handle = dlopen(MIRLOCK_PATH, RTLD_NOW | RTLD_LOCAL);
  return handle;
}

// Runs first, before anything of the package has been called.
TEST(MirlockPackage, ManifestReadsWithoutCallingAnything) {
  ASSERT_NE(package(), nullptr) << dlerror();
  auto* info = static_cast<const TPackageInfo*>(dlsym(package(), PackageInfoSymbol));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(std::memcmp(info->Signature, PackageSignature, sizeof PackageSignature), 0);
  EXPECT_EQ(info->Version, PackageInfoVersion);
  EXPECT_EQ(info->Kind, TPackageKind::DesignOnly);
  EXPECT_STREQ(info->Name, "mirlock");
  EXPECT_STREQ(info->Description, "Mirlock");
  EXPECT_EQ(list(info->Requires), std::vector<std::string>{"vcl30"});
  EXPECT_EQ(list(info->Contains), (std::vector<std::string>{"mirlock", "Wave", "SysInit"}));
  // Loading it registered nothing.
  EXPECT_TRUE(GetPalettePages().empty());
  EXPECT_EQ(GetClass("TWave"), nullptr);
}

TEST(MirlockPackage, RegisterAfterInitializePutsTWaveOnMarrowlake) {
  ASSERT_NE(package(), nullptr) << dlerror();
  auto entry = [](const char* name) {
    auto p = reinterpret_cast<TPackageProc>(dlsym(package(), name));
    EXPECT_NE(p, nullptr) << name;
    return p;
  };
  // Not initialized yet. The package keeps its type information to itself, yet the
  // host catches what it raises by the runtime's classes.
  EXPECT_THROW(entry(PackageRegisterSymbol)(), EComponentError);
  EXPECT_TRUE(GetPalettePages().empty());
  entry(PackageInitializeSymbol)();
  entry(PackageRegisterSymbol)();
  auto pages = GetPalettePages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].Name, "Marrowlake");
  ASSERT_EQ(pages[0].Classes.size(), 1u);
  EXPECT_EQ(pages[0].Classes[0]->ClassName, "TWave");
  EXPECT_EQ(GetClass("TWave"), pages[0].Classes[0]);
  // The reader and the inspector tell property kinds apart by these records' addresses.
  const TPropInfo* has_data = GetPropInfo(pages[0].Classes[0], "HasWaveData");
  const TPropInfo* load_file = GetPropInfo(pages[0].Classes[0], "WaveLoadFile");
  ASSERT_TRUE(has_data && load_file);
  EXPECT_EQ(has_data->PropType, &TypeInfoBoolean);
  EXPECT_EQ(load_file->PropType, &TypeInfoString);
  entry(PackageFinalizeSymbol)();
}

} // namespace
