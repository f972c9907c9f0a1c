// formdesigner-gui's command line, from a separate process as a user starts it.
#include "run_program.h"
#include "scratch_dir.h"
#include "wav_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace test_support;

// Must stand before private_home: objects at namespace scope in one source file are initialised in
// order, and the next initialiser uses this path.
const scratch_dir home;
// Runs during static initialisation, before any test, so each program started later inherits these
// variables and keeps its state and settings inside the scratch directory.
const bool private_home = [] {
  return ::setenv("HOME", home.str().c_str(), 1) == 0 && ::setenv("XDG_STATE_HOME", (home / "state").c_str(), 1) == 0 &&
         ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1) == 0 &&
         ::setenv("QT_QPA_PLATFORM", "offscreen", 1) == 0;
}();

program_result gui(const std::vector<std::string>& args) { return run_program(FORMDESIGNER_GUI_PATH, args); }

// With no platform plugin named and no display to connect to, the program can answer only if it
// handles these options before it needs a window system. The offscreen setting is put back at the
// end because later tests in this process start real windows.
TEST(FormdesignerGuiCommandLine, HelpAndVersionNeedNoDisplay) {
  ::unsetenv("QT_QPA_PLATFORM");
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  auto help = gui({"--help"});
  EXPECT_EQ(help.exit_code, 0) << help.err;
  EXPECT_TRUE(help.out.starts_with("Usage: formdesigner-gui ")) << help.out;
  auto version = gui({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, std::string("formdesigner-gui ") + PROJECT_VERSION + "\n");
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// One command line that must fail, with the exit code and a piece of the error text expected from
// it.
struct refusal {
  const char* name;
  std::vector<std::string> args;
  // In the table, 64 goes with command lines that are malformed, and 2 with well-formed ones that
  // name something that cannot be found.
  int exit_code;
  // Looked for anywhere in the error output, so the wording around it may change.
  const char* says;
};

class FormdesignerGuiRefuses : public testing::TestWithParam<refusal> {};

TEST_P(FormdesignerGuiRefuses, WithAReasonAndItsExitCode) {
  const auto& c = GetParam();
  auto r = gui(c.args);
  EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
  EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  // The reason goes to the error stream only, so a script reading standard output gets nothing.
  EXPECT_EQ(r.out, "");
}

// The last argument turns each name into part of the test's name, so names must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormdesignerGuiRefuses,
    testing::Values(refusal{"UnknownOption", {"--frobnicate"}, 64, "unknown option '--frobnicate'"},
                    refusal{"PackageWithoutPath", {"--package"}, 64, "--package needs a PATH"},
                    refusal{"TwoForms", {"a.dfm", "b.dfm"}, 64, "one FORM only, not also 'b.dfm'"},
                    refusal{"MissingPackage", {"--package", "/nonexistent/libnone.so"}, 2, "/nonexistent/libnone.so"},
                    refusal{"MissingForm", {"--package", MIRLOCK_PATH, "/nonexistent/form.dfm"}, 2,
                            "/nonexistent/form.dfm"},
                    refusal{"UnknownSelection", {"--package", MIRLOCK_PATH, "--select", "Wave9"}, 2,
                            "no component Wave9 on Form1"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(FormdesignerGuiScreenshot, WritesAPictureOfTheWindow) {
  const scratch_dir dir;
  auto r = gui({"--package", MIRLOCK_PATH, "--screenshot", dir / "shot.png"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto png = read_file(dir / "shot.png");
  // Stops here if the file is too short, since the bytes are indexed next. A PNG starts with an
  // eight-byte signature whose second to fourth bytes spell PNG.
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::to_integer<int>(png[1]), 'P');
  EXPECT_EQ(std::to_integer<int>(png[2]), 'N');
  EXPECT_EQ(std::to_integer<int>(png[3]), 'G');
}

} // namespace
