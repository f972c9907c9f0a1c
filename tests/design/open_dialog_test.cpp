// TOpenDialog: the default extension, cancelling, and the dialog at a terminal.
#include <vcl/OpenDialog.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {

struct ext_case {
  const char* name;
  const char* typed;
  const char* default_ext;
  const char* expected;
};

class DefaultExtTest : public testing::TestWithParam<ext_case> {};

TEST_P(DefaultExtTest, AddedOnlyWhenTheNameHasNoExtension) {
  EXPECT_EQ(AddDefaultExt(GetParam().typed, GetParam().default_ext), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DefaultExtTest,
                         testing::Values(ext_case{"Bare", "beep", "WAV", "beep.WAV"},
                                         ext_case{"HasOne", "beep.wav", "WAV", "beep.wav"},
                                         ext_case{"OtherExtension", "beep.txt", "WAV", "beep.txt"},
                                         ext_case{"DotInDirectoryOnly", "/tmp/a.b/beep", "WAV", "/tmp/a.b/beep.WAV"},
                                         ext_case{"TrailingDot", "beep.", "WAV", "beep."},
                                         ext_case{"Directory", "/tmp/", "WAV", "/tmp/"},
                                         ext_case{"NoDefault", "beep", "", "beep"}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(DefaultExtOnDisk, MatchesTheExtensionIgnoringCaseWhenThatIsUnambiguous) {
  namespace fs = std::filesystem;
  const auto dir = fs::temp_directory_path() / ("open-dialog-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const auto base = dir.string() + "/";
  std::ofstream(base + "beep.wav").put('x');
  std::ofstream(base + "both.wav").put('x');
  std::ofstream(base + "both.Wav").put('x');
  std::ofstream(base + "exact.WAV").put('x');
  std::ofstream(base + "exact.wav").put('x');
  EXPECT_EQ(AddDefaultExtOnDisk(base + "beep", "WAV"), base + "beep.wav");
  EXPECT_EQ(AddDefaultExtOnDisk(base + "both", "WAV"), base + "both.WAV");   // ambiguous: as typed
  EXPECT_EQ(AddDefaultExtOnDisk(base + "exact", "WAV"), base + "exact.WAV"); // the exact name wins
  EXPECT_EQ(AddDefaultExtOnDisk(base + "none", "WAV"), base + "none.WAV");
  EXPECT_EQ(AddDefaultExtOnDisk(base + "beep.txt", "WAV"), base + "beep.txt");
  EXPECT_EQ(AddDefaultExtOnDisk(base + "gone/beep", "WAV"), base + "gone/beep.WAV");
  fs::remove_all(dir);
}

class OpenDialogTest : public testing::Test {
protected:
  void answer_with(std::optional<std::string> a) {
    SetOpenDialogHandler([a](const TOpenDialog&) { return a; });
  }
  void TearDown() override { SetOpenDialogHandler({}); }
};

TEST_F(OpenDialogTest, ConfirmSetsFileNameWithTheDefaultExtension) {
  answer_with("song");
  TOpenDialog d(nullptr);
  d.SetDefaultExt("WAV");
  EXPECT_TRUE(d.Execute());
  EXPECT_EQ(d.FileName(), "song.WAV");
}

TEST_F(OpenDialogTest, CancelOrAnEmptyAnswerKeepsFileName) {
  for (auto a : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
    answer_with(a);
    TOpenDialog d(nullptr);
    d.SetFileName("kept.wav");
    EXPECT_FALSE(d.Execute());
    EXPECT_EQ(d.FileName(), "kept.wav");
  }
}

TEST(TerminalOpenDialog, ShowsTitleFilterAndExtensionAndReadsOneLine) {
  TOpenDialog d(nullptr);
  d.SetTitle("Select Sound File");
  d.SetFilter("Wave Files (*.WAV)|*.WAV|All (*.*)|*.*");
  d.SetDefaultExt("WAV");
  std::istringstream in("/tmp/a b.wav\nnext command\n");
  std::ostringstream out;
  EXPECT_EQ(RunTerminalOpenDialog(d, in, out, true), "/tmp/a b.wav");
  EXPECT_EQ(out.str(), "+-- Select Sound File --\n"
                       "| Files of type:     Wave Files (*.WAV)  [*.WAV]\n"
                       "| Files of type:     All (*.*)  [*.*]\n"
                       "| Default extension: WAV\n"
                       "| File name (empty to cancel): /tmp/a b.wav\n"
                       "+--\n");
  std::string rest;
  std::getline(in, rest);
  EXPECT_EQ(rest, "next command"); // only the answer was consumed
}

TEST(TerminalOpenDialog, AnEmptyLineOrTheEndOfInputCancels) {
  TOpenDialog d(nullptr);
  for (const char* input : {"\n", "\r\n", ""}) {
    std::istringstream in(input);
    std::ostringstream out;
    EXPECT_EQ(RunTerminalOpenDialog(d, in, out, false), std::nullopt) << "input '" << input << "'";
    EXPECT_NE(out.str().find("cancelled"), std::string::npos);
  }
}

TEST(OpenDialog, CountsTheDialogsAlive) {
  const int before = TOpenDialog::InstanceCount();
  {
    TOpenDialog d(nullptr);
    EXPECT_EQ(TOpenDialog::InstanceCount(), before + 1);
  }
  EXPECT_EQ(TOpenDialog::InstanceCount(), before);
}

} // namespace
