// formdesigner on a real pseudo-terminal: keys pressed as a person presses them.
#include "pty_session.h"
#include "wav_builder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace {

using namespace test_support;
namespace fs = std::filesystem;

// These are the raw bytes a terminal sends for each key. The mode the program has put the terminal
// in decides whether \x03 and \x04 reach it as keys or turn into an interrupt and an end of input.
constexpr const char* ctrl_c = "\x03";
constexpr const char* ctrl_d = "\x04";
// The Up key is three bytes, ESC, [ and A. They go out in one string, so that a line editor can
// take them as a single key.
constexpr const char* up = "\x1b[A";
constexpr const char* tab = "\t";
constexpr const char* prompt = "formdesigner> ";
// A control key is only sent once the line editor waits: the next prompt is out.
const std::string dropped = "Dropped Wave1: TWave\r\nformdesigner> ";
const std::string back_at_prompt = std::string("^C\r\n") + prompt; // what a cancelled read leaves

// A working directory with one sound, and a state directory of its own.
class TerminalTest : public testing::Test {
protected:
  // The format values agree with each other: 2 channels of 16 bits make blocks of 4 bytes, and
  // 44100 blocks a second make 176400 bytes. The 64 bytes of data are therefore 16 whole blocks.
  TerminalTest()
      : m_sound(pcm_wav({1, 2, 44100, 176400, 4, 16}, pattern(64)), "chime.wav"),
        state(m_sound.dir() + "/state") {}

  // Puts the package option in front of the caller's arguments, so {"form.dfm"} becomes --package,
  // the path, form.dfm. It returns only after waiting for the first prompt, so whatever the
  // program prints at start is already in output() and keys can be sent at once. The check is an
  // EXPECT because an ASSERT cannot be used in a function that returns a value.
  std::unique_ptr<pty_session> start(std::vector<std::string> args = {}) {
    args.insert(args.begin(), {"--package", MIRLOCK_PATH});
    auto s = std::make_unique<pty_session>(FORMDESIGNER_PATH, args, dir(), env());
    EXPECT_TRUE(s->wait_for(prompt)) << s->output();
    return s;
  }
  // A person's terminal speaks UTF-8; home and state are the test's own.
  std::vector<std::pair<std::string, std::string>> env() const {
    // XDG_STATE_HOME is where the tests look for the history and the recovery copy. Two sessions
    // started by one test share it, which is what lets the second see what the first left behind.
    return {{"HOME", m_sound.dir()}, {"XDG_STATE_HOME", state}, {"LC_ALL", "C.UTF-8"}};
  }
  const std::string& dir() const { return m_sound.dir(); }

private:
  // Must stay declared before state: members are initialized in order of declaration, and state is
  // built from m_sound.dir().
  temp_file m_sound;

protected:
  std::string state;
};

// One exchange with the program: send keys, then wait for expect. Keys without a final \r stay on
// the line being edited, so the text to expect is then their echo.
struct step {
  std::string keys;
  std::string expect; // appears after what the steps before expected
};

struct key_case {
  const char* name;
  std::vector<step> steps;
  // The cases that type the unknown command frobnicate expect 1 here, although the session goes on
  // and ends by a normal quit; the others expect 0.
  int exit_code; // after the steps and then "quit --discard"
  const char* creates = nullptr; // a file the steps leave in the working directory
};

class KeyPresses : public TerminalTest, public testing::WithParamInterface<key_case> {};

// Each step is asserted, since keys sent after a missed answer would land in the wrong prompt and
// make later failures meaningless. The closing quit --discard lets a case end with unsaved changes
// without having to answer the save question.
TEST_P(KeyPresses, DoWhatTheyDoAtAnyPrompt) {
  auto s = start();
  for (const auto& st : GetParam().steps) {
    s->send(st.keys);
    ASSERT_TRUE(s->wait_for(st.expect)) << "waiting for '" << st.expect << "' after '" << st.keys << "':\n"
                                        << s->output();
  }
  s->send("quit --discard\r");
  EXPECT_EQ(s->wait_exit(), GetParam().exit_code) << s->output();
  if (GetParam().creates) {
    EXPECT_TRUE(fs::exists(dir() + "/" + GetParam().creates)) << s->output();
  }
}

// Many cases end with a command whose answer shows the state left behind. In CtrlCCancelsTheLine,
// drop TWave is typed without Enter and cancelled; inspect then shows Form1 selected, where a drop
// that had run would have selected Wave1. After a cancelled quit or new, inspect must still show
// Wave1, so the changes survived. After a cancelled dialog, HasWaveData = False shows that nothing
// was loaded.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyPresses,
    testing::Values(
        key_case{"CtrlCCancelsTheLine",
                 {{"drop TWave", "drop TWave"}, {ctrl_c, back_at_prompt}, {"inspect\r", "Selected: Form1 (TForm)"}},
                 0},
        key_case{"CtrlCAtTheQuestionCancels",
                 {{"drop TWave\r", dropped},
                  {"quit\r", "Save changes to Form1? [y/n/c] "},
                  {ctrl_c, back_at_prompt},
                  {"inspect\r", "Selected: Wave1 (TWave)"}},
                 0},
        key_case{"CtrlDAtTheQuestionCancels",
                 {{"drop TWave\r", dropped},
                  {"new\r", "Save changes to Form1? [y/n/c] "},
                  {ctrl_d, prompt},
                  {"inspect\r", "Selected: Wave1 (TWave)"}},
                 0},
        key_case{"CtrlDWithUnsavedChangesAsks",
                 {{"drop TWave\r", dropped}, {ctrl_d, "Save changes to Form1? [y/n/c] "}, {"c\r", prompt}},
                 0},
        key_case{"CtrlCInTheDialogCancels",
                 {{"drop TWave\redit WaveLoadFile\r", "| File name (empty to cancel): "},
                  {ctrl_c, "+-- cancelled"},
                  {"inspect\r", "HasWaveData = False"}},
                 0},
        key_case{"CtrlDInTheDialogCancels",
                 {{"drop TWave\redit WaveLoadFile\r", "| File name (empty to cancel): "},
                  {ctrl_d, "+-- cancelled"},
                  {"inspect\r", "HasWaveData = False"}},
                 0},
        key_case{"CtrlCAtABoxGoesBackToThePrompt",
                 {{"frobnicate\r", "[Enter] "}, {ctrl_c, back_at_prompt}, {"palette\r", "Marrowlake: TWave"}},
                 1},
        key_case{"UpRecallsTheLastCommand",
                 {{"palette\r", "Marrowlake: TWave"}, {up, "palette"}, {"\r", "Marrowlake: TWave"}},
                 0},
        key_case{"TabCompletesCommandAndClass", {{std::string("dr") + tab + "tw" + tab + "\r", "Dropped Wave1: TWave"}}, 0},
        key_case{"TabListsWhatFits", {{std::string("s") + tab + tab, "save    select  set"}, {ctrl_c, back_at_prompt}}, 0},
        key_case{"TabCompletesAFileInTheDialog",
                 {{"drop TWave\redit WaveLoadFile\r", "| File name (empty to cancel): "},
                  {std::string("ch") + tab + "\r", "Wave Data loaded from File chime.wav"},
                  {"\r", prompt}},
                 0},
        key_case{"TabCompletesAFileAfterSetWaveLoadFile",
                 {{"drop TWave\r", dropped},
                  {std::string("set WaveLoadFile ch") + tab + "\r", "Wave Data loaded from File chime.wav"},
                  {"\r", prompt}},
                 0},
        key_case{"ALineTypedAtABoxIsKept",
                 {{"frobnicate\r", "[Enter] "}, {"palette\r", "Marrowlake: TWave"}},
                 1},
        // The Backspace after a stray lead byte is a key of its own, and takes the byte.
        key_case{"AKeyAfterAStrayLeadByteIsKept", {{"\xc3\x7finspect\r", "Selected: Form1 (TForm)"}}, 0},
        key_case{"TypedNonAsciiReachesTheCommand",
                 {{"save \"sön é.dfm\"\r", "Saved Form1 to sön é.dfm as binary"}},
                 0,
                 "sön é.dfm"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// A history that cannot be written is told about once; editing goes on.
TEST_F(TerminalTest, AHistoryThatCannotBeSavedIsToldOnce) {
  // The directory has to be in place before the session starts, so that the very first attempt to
  // write the history fails.
  fs::create_directories(state + "/formdesigner/history"); // a directory is no file to replace
  auto s = start();
  s->send("palette\r");
  ASSERT_TRUE(s->wait_for("Marrowlake: TWave")) << s->output();
  // More commands follow the first one, and the program also ends normally, so a message repeated
  // for each command or at exit would show up in the output.
  s->send("packages\rquit\r");
  EXPECT_EQ(s->wait_exit(), 0) << s->output();
  const auto& out = s->output();
  const std::string told = "formdesigner: cannot save the history to " + state + "/formdesigner/history";
  const auto first = out.find(told);
  EXPECT_NE(first, std::string::npos) << out;
  // The search resumes one character after the first hit, so only a second message can be found.
  // If there was no first hit, first + 1 wraps to 0 and this check passes; the one before it
  // reports that case.
  EXPECT_EQ(out.find(told, first + 1), std::string::npos) << out;
  // The answer to packages shows that commands were still read and run after the history had
  // failed.
  EXPECT_NE(out.find("mirlock: Mirlock"), std::string::npos) << out;
  EXPECT_TRUE(fs::is_directory(state + "/formdesigner/history"));
  fs::remove_all(state + "/formdesigner/history");
}

TEST_F(TerminalTest, CtrlDWithNothingUnsavedEnds) {
  auto s = start();
  // No \r follows: on an empty line Ctrl-D acts by itself.
  s->send(ctrl_d);
  EXPECT_EQ(s->wait_exit(), 0) << s->output();
  EXPECT_EQ(s->output().find("Save changes"), std::string::npos) << s->output();
}

TEST_F(TerminalTest, HistoryIsKeptAcrossSessions) {
  {
    auto s = start();
    s->send("palette\rquit\r");
    // The file is read only after the first process has ended, so its history must be complete by
    // then.
    ASSERT_EQ(s->wait_exit(), 0) << s->output();
  }
  std::ifstream history(state + "/formdesigner/history");
  std::string all((std::istreambuf_iterator<char>(history)), {});
  EXPECT_NE(all.find("palette"), std::string::npos) << all;
  // Exactly mode 0600 is expected. The mask keeps the nine permission bits and leaves out set-id
  // and sticky bits.
  EXPECT_EQ(fs::status(state + "/formdesigner/history").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  auto s = start();
  // The last command of the first session was quit, so one Up would recall that and end the
  // program. The second Up reaches palette, and Enter runs it.
  s->send(std::string(up) + up + "\r");
  EXPECT_TRUE(s->wait_for("Marrowlake: TWave")) << s->output();
  s->send("quit\r");
  EXPECT_EQ(s->wait_exit(), 0);
}

// A new form has no file, so answering y leads to a second question for the name. Once the save
// succeeds, the quit that raised the question goes through without being typed again.
TEST_F(TerminalTest, YesAtTheQuestionSavesUnderANewName) {
  auto s = start();
  s->send("drop TWave\rquit\r");
  ASSERT_TRUE(s->wait_for("Save changes to Form1? [y/n/c] ")) << s->output();
  s->send("y\r");
  ASSERT_TRUE(s->wait_for("Save Form1 as (empty to cancel): ")) << s->output();
  s->send("kept.dfm\r");
  EXPECT_EQ(s->wait_exit(), 0) << s->output();
  EXPECT_TRUE(fs::exists(dir() + "/kept.dfm"));
}

TEST_F(TerminalTest, CtrlCDuringASaveCancelsItAndKeepsTheTarget) {
  const auto fifo = dir() + "/pipe.dfm"; // nobody reads it: the save waits
  // Opening a FIFO for writing blocks until some process opens it for reading, which holds the
  // save at a known point for as long as the test needs.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto s = start();
  s->send("drop TWave\r");
  ASSERT_TRUE(s->wait_for(dropped)) << s->output();
  s->send("save pipe.dfm\r");
  // The echoed line with its line break shows that Enter was taken. It does not show that the save
  // is already blocked, hence the repeated presses below.
  ASSERT_TRUE(s->wait_for("save pipe.dfm\r\n")) << s->output();
  // A Ctrl-C that comes before the save starts waiting is not the save's: press again.
  bool cancelled = false;
  // At most 50 tries of 200 ms each, so about 10 seconds before the test gives up. The loop stops
  // at the first success, so no further Ctrl-C reaches the next prompt.
  for (int i = 0; i < 50 && !cancelled; ++i) {
    s->send(ctrl_c);
    cancelled = s->wait_for("The save was cancelled; pipe.dfm is as it was", std::chrono::milliseconds(200));
  }
  EXPECT_TRUE(cancelled) << s->output();
  // A save that had put a regular file in place of the target would fail here.
  EXPECT_TRUE(fs::is_fifo(fifo));
  s->send("quit\r");
  EXPECT_TRUE(s->wait_for("Save changes to Form1? [y/n/c] ")) << s->output(); // still unsaved
  s->send("n\r");
  // The cancelled save counts as a failed command, so the exit code is 1 even though the session
  // was ended by an answered question.
  EXPECT_EQ(s->wait_exit(), 1) << s->output();
}

struct replace_case {
  const char* name;
  std::string answer;
  std::string expect;
  // Picks what other.dfm must hold at the end: the bytes of own.dfm if true, its bytes from before
  // the question if false.
  bool replaced;
};

class ReplaceQuestion : public TerminalTest, public testing::WithParamInterface<replace_case> {};

// Saving over another form is asked about; saving over the form's own file, however
// it is spelt, is not.
TEST_P(ReplaceQuestion, GuardsAnotherFormFile) {
  auto s = start();
  s->send("save other.dfm\r");
  ASSERT_TRUE(s->wait_for("Saved Form1 to other.dfm as binary\r\n" + std::string(prompt))) << s->output();
  // Taken while the form is still empty. The TWave dropped next makes own.dfm differ from it, so
  // the final comparison can tell a replaced file from a kept one.
  const auto before = read_file(dir() + "/other.dfm");
  // The first save makes own.dfm the form's own file; the second names the same file in another
  // spelling. Waiting for the message with ./own.dfm covers all three commands.
  s->send("drop TWave\rsave own.dfm\rsave ./own.dfm\r");
  ASSERT_TRUE(s->wait_for("Saved Form1 to ./own.dfm as binary\r\n" + std::string(prompt))) << s->output();
  s->send("save other.dfm\r");
  ASSERT_TRUE(s->wait_for("Replace other.dfm? [y/n] ")) << s->output();
  s->send(GetParam().answer);
  ASSERT_TRUE(s->wait_for(GetParam().expect)) << s->output();
  ASSERT_TRUE(s->wait_for(prompt)) << s->output();
  s->send("quit\r"); // own.dfm holds every change
  EXPECT_EQ(s->wait_exit(), 0) << s->output();
  EXPECT_EQ(s->output().find("own.dfm? [y/n]"), std::string::npos) << s->output();
  EXPECT_EQ(read_file(dir() + "/other.dfm"), GetParam().replaced ? read_file(dir() + "/own.dfm") : before);
}

const std::string kept = "Not saved; other.dfm is as it was";

// Ctrl-C and Ctrl-D count as a no. In the last case both lines are sent at once: maybe brings the
// hint, and no then answers the repeated question, so the file is kept.
INSTANTIATE_TEST_SUITE_P(Answers, ReplaceQuestion,
                         testing::Values(replace_case{"Yes", "y\r", "Saved Form1 to other.dfm as binary", true},
                                         replace_case{"No", "n\r", kept, false},
                                         replace_case{"CtrlC", ctrl_c, kept, false},
                                         replace_case{"CtrlD", ctrl_d, kept, false},
                                         replace_case{"AskedAgainUntilAnswered", "maybe\rno\r",
                                                      "Please answer y (replace it) or n (keep it).", false}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(TerminalTest, SavingChangesUnderAnotherFormsNameAsksToo) {
  auto s = start();
  // The form is unchanged since its save, so new asks nothing. It starts a form without a file,
  // for which other.dfm belongs to another form.
  s->send("save other.dfm\rnew\rdrop TWave\r");
  ASSERT_TRUE(s->wait_for(dropped)) << s->output();
  const auto before = read_file(dir() + "/other.dfm");
  s->send("quit\r");
  ASSERT_TRUE(s->wait_for("Save changes to Form1? [y/n/c] ")) << s->output();
  s->send("y\r");
  ASSERT_TRUE(s->wait_for("Save Form1 as (empty to cancel): ")) << s->output();
  s->send("other.dfm\r");
  ASSERT_TRUE(s->wait_for("Replace other.dfm? [y/n] ")) << s->output();
  s->send("n\r");
  ASSERT_TRUE(s->wait_for(kept + "\r\n" + prompt)) << s->output(); // not quit: the changes are still unsaved
  EXPECT_EQ(read_file(dir() + "/other.dfm"), before);
  s->send("quit --discard\r");
  EXPECT_EQ(s->wait_exit(), 0) << s->output();
}

struct signal_case {
  const char* name;
  int sig;
  bool from_file; // the form was opened from a file, so the copy goes beside it
};

class EndingSignals : public TerminalTest, public testing::WithParamInterface<signal_case> {};

TEST_P(EndingSignals, WriteARecoveryCopyThatTheNextStartMentions) {
  std::vector<std::string> args;
  const auto form = dir() + "/form.dfm";
  if (GetParam().from_file) {
    auto s = start();
    s->send("save form.dfm\rquit\r");
    ASSERT_EQ(s->wait_exit(), 0) << s->output();
    // Sets the form to mode 0600, the same mode that is expected of its recovery copy further
    // down.
    fs::permissions(form, fs::perms::owner_read | fs::perms::owner_write);
    args.push_back("form.dfm");
  }
  // With a file the copy is form.dfm.save in the working directory; without one it is named after
  // the form, Form1.dfm.save, under the state directory.
  const auto copy = GetParam().from_file ? form + ".save" : state + "/formdesigner/Form1.dfm.save";
  auto s = start(args);
  s->send("drop TWave\r");
  ASSERT_TRUE(s->wait_for("Dropped Wave1")) << s->output();
  // The prompt after the drop shows that the command has finished, so the signal finds a form with
  // unsaved changes.
  ASSERT_TRUE(s->wait_for(prompt));
  s->signal(GetParam().sig);
  // SIGTERM is 15 and gives 143; SIGHUP is 1 and gives 129. The next check tells a death by that
  // signal from a plain exit with the same number.
  EXPECT_EQ(s->wait_exit(), 128 + GetParam().sig) << s->output();
  EXPECT_EQ(s->end_signal(), GetParam().sig) << "the parent must see the signal, not an exit";
  EXPECT_NE(s->output().find("unsaved changes to Form1 written to " + copy), std::string::npos) << s->output();
  ASSERT_TRUE(fs::exists(copy));
  // Whatever the umask: the form's unsaved work is its owner's alone.
  EXPECT_EQ(fs::status(copy).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  // Started without a form in both cases, so the copy beside form.dfm must be announced even
  // though that form is not opened.
  auto next = start();
  EXPECT_NE(next->output().find("unsaved work from an earlier session was saved to " + copy), std::string::npos)
      << next->output();
  next->send("open " + copy + "\rinspect\r");
  EXPECT_TRUE(next->wait_for("Opened Form1 (TForm, 1 components)")) << next->output();
  // The opened copy has not been changed, so quit ends without a question. The one component
  // reported above is the TWave that had never been saved.
  next->send("quit\r");
  EXPECT_EQ(next->wait_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignals,
                         testing::Values(signal_case{"TermWithoutAFile", SIGTERM, false},
                                         signal_case{"HangUpBesideTheFile", SIGHUP, true}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

} // namespace
