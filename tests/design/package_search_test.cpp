// Finding the installed design packages: which files count, their order, and where the
// package directory lies relative to the designer.
#include "package_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {
namespace fs = std::filesystem;

class PackageDirectory : public testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("package-search-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  void touch(const std::string& name) { std::ofstream(dir / name) << "x"; }
  std::string at(const std::string& name) const { return (dir / name).string(); }
  fs::path dir;
};

TEST_F(PackageDirectory, ListsSharedObjectsInNameOrder) {
  touch("zeta.so");
  touch("alpha.so");
  touch("README");
  touch("libold.so.1");
  touch("notes.so.txt");
  fs::create_directory(dir / "subdir.so");
  fs::create_symlink(dir / "alpha.so", dir / "linked.so");
  EXPECT_EQ(designer::packages_in(dir),
            (std::vector<std::string>{at("alpha.so"), at("linked.so"), at("zeta.so")}));
}

TEST_F(PackageDirectory, MissingOrEmptyDirectoryHoldsNone) {
  EXPECT_TRUE(designer::packages_in(dir).empty());
  EXPECT_TRUE(designer::packages_in(dir / "missing").empty());
}

// The installed layout under any prefix, as the build's install rules lay it out.
TEST(PackageDirFor, FollowsTheInstalledLayoutUnderAnyPrefix) {
  for (const fs::path prefix : {"/usr", "/opt/wave-0.3", "/home/me/.local"})
    EXPECT_EQ(designer::package_dir_for(prefix / WAVE_INSTALL_BINDIR / "formdesigner"),
              (prefix / WAVE_INSTALL_PACKAGEDIR).lexically_normal())
        << prefix;
}

} // namespace
