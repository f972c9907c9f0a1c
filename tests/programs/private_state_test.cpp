// A test program and the programs it starts see a private HOME and XDG directories: fresh,
// the process's own, and not the home of the user running the tests.
#include "pty_session.h"
#include "run_program.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace test_support;

const char* const variables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                                 "XDG_RUNTIME_DIR"};

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// What a child started as the tests start programs says the variables are.
std::string seen_by_child() {
  std::string script;
  for (const char* v : variables)
    script += std::string("printf '%s\\n' \"$") + v + "\";";
  return run_program("/bin/sh", {"-c", script}).out;
}

TEST(PrivateState, EveryVariableNamesAnEmptyPrivateDirectory) {
  const passwd* user = ::getpwuid(::getuid());
  ASSERT_NE(user, nullptr);
  const std::filesystem::path user_home = user->pw_dir;
  std::filesystem::path root;
  for (const char* v : variables) {
    const std::filesystem::path dir = env(v);
    ASSERT_TRUE(dir.is_absolute()) << v << "=" << dir;
    if (root.empty())
      root = dir.parent_path();
    EXPECT_EQ(dir.parent_path(), root) << v << " lies outside the private directory";
    EXPECT_NE(dir, user_home) << v;
    std::error_code no_home; // the user's home may not exist at all
    EXPECT_FALSE(std::filesystem::equivalent(dir, user_home, no_home)) << v;
    EXPECT_TRUE(std::filesystem::is_empty(dir)) << v << " is not fresh";
    struct stat st{};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0) << v;
    EXPECT_EQ(st.st_uid, ::getuid()) << v;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << v;
  }
}

TEST(PrivateState, ProgramsStartedByTheTestsSeeIt) {
  std::string expected;
  for (const char* v : variables)
    expected += env(v) + "\n";
  EXPECT_EQ(seen_by_child(), expected);

  scratch_dir dir;
  pty_session terminal("/bin/sh", {"-c", "printf 'home=%s.\\n' \"$HOME\""}, dir.str());
  EXPECT_TRUE(terminal.wait_for("home=" + env("HOME") + "."));
  EXPECT_EQ(terminal.wait_exit(), 0);
}

} // namespace
