// TOpenDialog: the default extension, cancelling, and the dialog at a terminal.
#include <vcl/OpenDialog.h>

#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {

// One row for AddDefaultExt: the two arguments and the path it must return. The name becomes part
// of the generated test's name, so it has to be unique in the table and made of letters, digits or
// underscores.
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

// The rows fix what counts as an extension: a dot in the last part of the path, even with nothing
// behind it. So "beep." stays as typed, while the dot in "/tmp/a.b/beep" belongs to a directory
// and the name still gets ".WAV". A path that ends in a slash has no file name to extend, and an
// empty default adds nothing, not even a dot.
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
  // The process id keeps test processes that run at the same time out of each other's directory.
  const auto dir = fs::temp_directory_path() / ("open-dialog-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const auto base = dir.string() + "/";
  // Only the names matter, the content is a single byte. The set needs a file system that tells
  // case apart: elsewhere both.wav and both.Wav would be one file and nothing would be ambiguous.
  std::ofstream(base + "beep.wav").put('x');
  std::ofstream(base + "both.wav").put('x');
  std::ofstream(base + "both.Wav").put('x');
  std::ofstream(base + "exact.WAV").put('x');
  std::ofstream(base + "exact.wav").put('x');
  // beep.WAV is not there, and beep.wav is the single file that differs from it in the case of the
  // extension alone, so its spelling is returned.
  EXPECT_EQ(AddDefaultExtOnDisk(base + "beep", "WAV"), base + "beep.wav");
  EXPECT_EQ(AddDefaultExtOnDisk(base + "both", "WAV"), base + "both.WAV");   // ambiguous: as typed
  EXPECT_EQ(AddDefaultExtOnDisk(base + "exact", "WAV"), base + "exact.WAV"); // the exact name wins
  // With no candidate, the result is what AddDefaultExt would give. The same holds two lines down,
  // where even the directory is missing: no exception, just the default extension.
  EXPECT_EQ(AddDefaultExtOnDisk(base + "none", "WAV"), base + "none.WAV");
  EXPECT_EQ(AddDefaultExtOnDisk(base + "beep.txt", "WAV"), base + "beep.txt");
  EXPECT_EQ(AddDefaultExtOnDisk(base + "gone/beep", "WAV"), base + "gone/beep.WAV");
  // The checks above are EXPECTs, which do not leave the function, so the directory is removed
  // after a failed check too.
  fs::remove_all(dir);
}

class OpenDialogTest : public testing::Test {
protected:
  // Plays the user: whatever dialog is run, the handler returns this answer, and nullopt means
  // cancel. The lambda holds its own copy, because the parameter is gone by the time Execute calls
  // it.
  void answer_with(std::optional<std::string> a) {
    SetOpenDialogHandler([a](const TOpenDialog&) { return a; });
  }
  // The handler belongs to no single dialog, so it would go on answering in later tests if it were
  // left in place.
  void TearDown() override { SetOpenDialogHandler({}); }
};

// The handler returns the bare "song"; the extension is added after it has answered, on the way
// into FileName.
TEST_F(OpenDialogTest, ConfirmSetsFileNameWithTheDefaultExtension) {
  answer_with("song");
  TOpenDialog d(nullptr);
  d.SetDefaultExt("WAV");
  EXPECT_TRUE(d.Execute());
  EXPECT_EQ(d.FileName(), "song.WAV");
}

TEST_F(OpenDialogTest, CancelOrAnEmptyAnswerKeepsFileName) {
  // There are two ways to choose nothing, no answer and an empty one. Both must make Execute
  // return false and leave the earlier name alone.
  for (auto a : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
    answer_with(a);
    TOpenDialog d(nullptr);
    d.SetFileName("kept.wav");
    EXPECT_FALSE(d.Execute());
    EXPECT_EQ(d.FileName(), "kept.wav");
  }
}

// A scratch directory made the current one: the dialog lists the files here.
class TerminalOpenDialogTest : public testing::Test {
protected:
  TerminalOpenDialogTest() : m_here(m_dir.str()) {
    // A directory whose name fits the *.WAV pattern: it must stay out of the file list and be
    // refused as an answer.
    std::filesystem::create_directory(m_dir / "sub.wav");
    for (const char* name : {"CHIME.WAV", "beep.wav", "notes.txt", ".hidden.wav"})
      m_dir.file(name);
    dialog.SetTitle("Select Sound File");
    dialog.SetFilter("Wave Files (*.WAV)|*.WAV|All (*.*)|*.*");
    dialog.SetDefaultExt("WAV");
  }

  // Runs the dialog on these answers; a missing one is a cancelled read.
  std::optional<std::string> run(std::vector<std::optional<std::string>> answers) {
    // Index of the next answer, shared with the reader below by reference. Once the list is used
    // up the reader returns nullopt, so a dialog that keeps asking ends as cancelled instead of
    // looping.
    std::size_t next = 0;
    return RunTerminalOpenDialog(
        dialog,
        [&](const std::string& prompt) -> std::optional<std::string> {
          // Prompt and answer both go into out, which therefore reads like the screen of a real
          // session and can be compared as one text.
          out << prompt;
          auto a = next < answers.size() ? answers[next++] : std::nullopt;
          out << a.value_or("(cancelled)") << '\n';
          return a;
        },
        out);
  }

  std::string dir() const { return m_dir.str(); }

  TOpenDialog dialog{nullptr};
  std::ostringstream out;

private:
  // Declared before m_here, which is initialized from it. Members are destroyed in reverse order,
  // so the directory object outlives the change of current directory.
  test_support::scratch_dir m_dir;
  test_support::current_dir_change m_here;
};

TEST_F(TerminalOpenDialogTest, ShowsTitleFilterExtensionAndTheMatchingFiles) {
  // The answer comes back as typed, without an extension. It is accepted because adding the
  // default extension leads to the existing beep.wav.
  EXPECT_EQ(run({"beep"}), "beep");
  // The list follows the first filter only, so notes.txt is absent although "All" is offered too,
  // and sub.wav is absent as a directory. The order is by character code: '.' before 'C' before
  // 'b'.
  EXPECT_EQ(out.str(), "+-- Select Sound File --\n"
                       "| Files of type:     Wave Files (*.WAV)  [*.WAV]\n"
                       "| Files of type:     All (*.*)  [*.*]\n"
                       "| Default extension: WAV\n"
                       "| Files here:        .hidden.wav\n"
                       "|                    CHIME.WAV\n"
                       "|                    beep.wav\n"
                       "| File name (empty to cancel): beep\n"
                       "+--\n");
}

// One scripted session: the answers given in turn, the name the dialog must return, and a piece of
// text that must occur somewhere in the transcript.
struct answer_case {
  const char* name;
  std::vector<std::optional<std::string>> answers;
  std::optional<std::string> result; // HOME stands for the scratch directory
  std::string said;
};

// TerminalOpenDialogTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second testing::Test base.
class TerminalOpenDialogAnswers : public TerminalOpenDialogTest, public testing::WithParamInterface<answer_case> {};

TEST_P(TerminalOpenDialogAnswers, AsksAgainUntilTheFileExists) {
  const char* home = std::getenv("HOME");
  // Copied before setenv, which may invalidate the pointer that getenv returned.
  const std::string saved_home = home ? home : "";
  ::setenv("HOME", dir().c_str(), 1);
  auto result = run(GetParam().answers);
  ::setenv("HOME", saved_home.c_str(), 1);
  auto expected = GetParam().result;
  // Drops the four letters of the marker and puts the directory in their place: "HOME/beep.wav"
  // becomes the scratch path followed by "/beep.wav".
  if (expected && expected->starts_with("HOME"))
    expected = dir() + expected->substr(4);
  EXPECT_EQ(result, expected);
  EXPECT_NE(out.str().find(GetParam().said), std::string::npos) << out.str();
}

// Only the extension is matched without regard to case: "chime" becomes chime.WAV and does not
// find CHIME.WAV. A refused answer leads to another question, so the rows with a single bad answer
// end in the cancelled read that follows the list. A lone "\r", as an empty line with a CRLF
// ending leaves it, counts as empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalOpenDialogAnswers,
    testing::Values(answer_case{"Exists", {"CHIME.WAV"}, "CHIME.WAV", "+--\n"},
                    answer_case{"NameCaseCounts", {"chime"}, std::nullopt, "chime.WAV does not exist"},
                    answer_case{"MissingThenGood", {"bep", "beep.wav"}, "beep.wav", "| bep.WAV does not exist; give"},
                    answer_case{"Directory", {"sub.wav", ""}, std::nullopt, "| sub.wav is a directory; give"},
                    answer_case{"Home", {"~/beep.wav"}, "HOME/beep.wav", "+--\n"},
                    answer_case{"HomeWithoutExtension", {"~/beep"}, "HOME/beep", "+--\n"},
                    answer_case{"EmptyCancels", {""}, std::nullopt, "+-- cancelled\n"},
                    answer_case{"CarriageReturnOnly", {"\r"}, std::nullopt, "+-- cancelled\n"},
                    answer_case{"CancelledRead", {}, std::nullopt, "+-- cancelled\n"},
                    answer_case{"CancelledAfterAMiss", {"nothing", std::nullopt}, std::nullopt, "+-- cancelled\n"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(TerminalOpenDialogTest, OnPlainStreamsAScriptGetsOneTry) {
  std::istringstream in("missing\nbeep\n");
  // Unlike the reader version, the stream version gives up after one wrong name. Otherwise it
  // would consume the script's following lines as further file names. With EchoAnswer the line
  // read is written after the prompt, which the next check relies on.
  EXPECT_EQ(RunTerminalOpenDialog(dialog, in, out, /*EchoAnswer=*/true), std::nullopt);
  EXPECT_NE(out.str().find("| File name (empty to cancel): missing\n| missing.WAV does not exist"), std::string::npos)
      << out.str();
  std::string rest;
  std::getline(in, rest);
  EXPECT_EQ(rest, "beep"); // the next line was not taken
}

TEST_F(TerminalOpenDialogTest, FilesMatchTheirPatternsIgnoringCase) {
  // Patterns are separated by semicolons, and a file is listed if it fits one of them, whatever
  // the case of either side.
  EXPECT_EQ(FilesMatchingFilter(".", "*.wav;*.TXT"),
            (std::vector<std::string>{".hidden.wav", "CHIME.WAV", "beep.wav", "notes.txt"}));
  // An empty pattern list lets every file through: the four made by the fixture, without sub.wav.
  EXPECT_EQ(FilesMatchingFilter(".", "").size(), 4u); // directories are never listed
  EXPECT_EQ(FilesMatchingFilter("no-such-dir", "*"), std::vector<std::string>{});
  // A filter alternates descriptions and pattern lists, separated by '|', so the first patterns
  // are the second field. Text without a '|' has no such field and gives an empty string.
  EXPECT_EQ(FirstFilterPatterns("Wave Files (*.WAV)|*.WAV|All|*.*"), "*.WAV");
  EXPECT_EQ(FirstFilterPatterns("no patterns"), "");
}

TEST(OpenDialog, CountsTheDialogsAlive) {
  // Compared with the count at the start, so dialogs alive elsewhere in the process do not matter.
  const int before = TOpenDialog::InstanceCount();
  {
    TOpenDialog d(nullptr);
    EXPECT_EQ(TOpenDialog::InstanceCount(), before + 1);
  }
  EXPECT_EQ(TOpenDialog::InstanceCount(), before);
}

} // namespace
