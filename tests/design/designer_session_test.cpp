// The designer session: boxes, questions about unsaved changes, the save command's
// words, and the recovery copy, driven through plain lines.
#include <designer_session.h>
#include <line_source.h>

#include "scratch_dir.h"

#include <vcl/Dialogs.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/mman.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace formdesigner;
using test_support::scratch_dir;

// Lines as a file descriptor would give them; interactive plays a person typing them.
class scripted {
public:
  // The script goes into an anonymous memory file, so the session reads a real descriptor while
  // nothing touches the disk. All the text is in place before the session exists, and the end of
  // input comes straight after the last line.
  scripted(const std::string& text, bool interactive, const std::string& state_dir = {})
      : m_fd(::memfd_create("script", 0)) {
    // The script must go in with a single write. The write leaves the offset behind the last byte,
    // so without the rewind that follows, the first read would report the end of input.
    EXPECT_EQ(::write(m_fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::lseek(m_fd, 0, SEEK_SET);
    // The line source gets the same stream as the session, so prompts, echoed commands and replies
    // land in out in the order they happen. Several tests match text that runs from a prompt into
    // the reply.
    m_source = make_plain_line_source(m_fd, interactive, out);
    session = std::make_unique<designer_session>(*m_source, out, err, std::span<const std::unique_ptr<loaded_package>>{},
                                                 state_dir);
  }
  ~scripted() {
    // Members are destroyed in reverse order of declaration, so m_source would go before session,
    // which was built on a reference to it. Resetting session here ends it while the source and
    // the descriptor are still there.
    session.reset();
    ::close(m_fd);
  }

  // Declared ahead of the session and the line source, which both hold on to these streams, so the
  // streams are built first and destroyed last.
  std::ostringstream out, err;
  std::unique_ptr<designer_session> session;

private:
  // Opened in the constructor and closed in the destructor; the line source is handed the number.
  int m_fd;
  std::unique_ptr<line_source> m_source;
};

// text with each "DIR" replaced by dir's path, which may itself hold "DIR".
std::string in_dir(std::string text, const scratch_dir& dir) {
  // The search goes on behind the text just inserted. With a directory such as /tmp/DIR1,
  // searching again from pos would find the "DIR" of the new path each time and never end.
  for (auto pos = text.find("DIR"); pos != std::string::npos; pos = text.find("DIR", pos + dir.str().size()))
    text.replace(pos, 3, dir.str());
  return text;
}

// A file that cannot be opened gives an empty string, so a check of its first bytes fails with a
// readable difference instead of throwing. For a binary form the "line" ends at the first newline
// byte, which is enough for callers that compare four characters.
std::string head(const std::string& path) {
  std::ifstream in(path);
  std::string first;
  std::getline(in, first);
  return first;
}

// ShowMessage takes no stream, yet its box appears in s.out before run() is called: building the
// scripted session is enough to catch dialogs. The empty first line of the script is the Enter.
TEST(DesignerSession, AtATerminalAMessageBoxWaitsForEnter) {
  scripted s("\ninspect\n", /*interactive=*/true);
  ShowMessage("Hello");
  // The whole output is compared, so not even a command prompt may appear before run().
  EXPECT_EQ(s.out.str(), "+- Message -+\n| Hello     |\n+-----------+\n[Enter] ");
  // The Enter was taken by the box; the next line is a command.
  EXPECT_EQ(s.session->run(), 0);
  // What a person types is not repeated in the output, so the reply follows the prompt directly.
  EXPECT_NE(s.out.str().find("formdesigner> Selected: Form1"), std::string::npos) << s.out.str();
}

// The line that answers the first box is not empty, so it is kept and later run as a command
// instead of being lost.
TEST(DesignerSession, ALineTypedAtABoxIsTheNextCommand) {
  scripted s("inspect\n", /*interactive=*/true);
  ShowMessage("One");
  ShowMessage("Two"); // the line typed ahead does not wait at this one
  EXPECT_EQ(s.session->run(), 0);
  const auto text = s.out.str();
  EXPECT_NE(text.find("| Two "), std::string::npos) << text;
  // Unlike a line typed at the prompt, the kept line was typed before this prompt was shown, so
  // the session writes it out behind the prompt.
  EXPECT_NE(text.find("formdesigner> inspect\nSelected: Form1 (TForm)"), std::string::npos) << text;
}

TEST(DesignerSession, AScriptNeitherPromptsNorWaits) {
  scripted s("inspect\n", /*interactive=*/false);
  ShowMessage("Hello");
  EXPECT_EQ(s.session->run(), 0);
  // Equality covers what is absent as well: no "[Enter] " after the box, and no last prompt at the
  // end of input. The command is echoed, since nobody typed it on a screen.
  EXPECT_EQ(s.out.str(), "+- Message -+\n| Hello     |\n+-----------+\n"
                         "formdesigner> inspect\nSelected: Form1 (TForm)\nName = Form1\nTag = 0\n");
}

// One answer to the question about unsaved changes. The test puts "set Tag 5" in front of each
// input, so the form differs from its fresh state when the question is due.
struct question_case {
  const char* name;
  std::string input;       // after "set Tag 5"
  bool quit;               // the session ended on the answer
  std::string shown;       // in the output
  std::string saved;       // a file written, in the scratch directory
};

class UnsavedChangesQuestion : public testing::TestWithParam<question_case> {};

TEST_P(UnsavedChangesQuestion, IsAnsweredAtATerminal) {
  scratch_dir dir;
  const auto& c = GetParam();
  const auto input = in_dir("set Tag 5\n" + c.input, dir);
  // The inspect after the row's own lines is a probe: it prints "Selected:" if the session is
  // still running. The quit --discard then ends such a session without a second question.
  scripted s(input + "inspect\nquit --discard\n", /*interactive=*/true);
  s.session->run();
  const auto text = s.out.str();
  EXPECT_NE(text.find("Save changes to Form1? [y/n/c] "), std::string::npos) << text;
  // An empty string is found at position 0, so rows with nothing particular to show pass here.
  EXPECT_NE(text.find(c.shown), std::string::npos) << text;
  // One comparison checks both directions. After "quit", "n" the session is over, inspect is never
  // read and "Selected:" is missing, which must agree with quit being true; after "quit", "c" it
  // is present and quit is false.
  EXPECT_EQ(text.find("Selected:") == std::string::npos, c.quit) << text;
  // Rows without a file name skip the look at the disk; the others expect the signature of a
  // binary form, the format used when none was asked for.
  if (!c.saved.empty()) {
    EXPECT_EQ(head(dir / c.saved).substr(0, 4), "TPF0");
  }
}

// An answer that is not understood leaves the question open: "perhaps" brings the reminder and "c"
// then cancels. After "y" a form without a file needs a name, and an empty one cancels the whole
// quit, so the changes stay in the session.
INSTANTIATE_TEST_SUITE_P(
    Answers, UnsavedChangesQuestion,
    testing::Values(question_case{"NoDiscards", "quit\nn\n", true, "", ""},
                    question_case{"CancelGoesOn", "quit\nc\n", false, "", ""},
                    question_case{"AnythingElseAsksAgain", "quit\nperhaps\nc\n", false, "Please answer y", ""},
                    question_case{"YesAsksForAName", "quit\ny\nDIR/new.dfm\n", true, "Save Form1 as", "new.dfm"},
                    question_case{"YesGivesANameTheFormExtension", "quit\ny\nDIR/new\n", true, "new.dfm as binary",
                                  "new.dfm"},
                    question_case{"YesWithAnEmptyNameCancels", "quit\ny\n\n", false, "", ""},
                    question_case{"NewAsksToo", "new\nc\n", false, "", ""}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// Quit is the last line, so the question finds no answer. The scratch directory is passed as the
// state directory, which gives the copy a place to go.
TEST(DesignerSession, EndOfInputAtTheQuestionCancelsAndARecoveryCopyKeepsTheWork) {
  scratch_dir dir;
  scripted s("set Tag 5\nquit\n", /*interactive=*/true, dir.str());
  s.session->run();
  // The question got the end of input: cancel. Then nobody is left to ask.
  EXPECT_EQ(s.session->failures(), 1);
  // The form was never saved, so the copy takes its name from the form, Form1 plus ".dfm.save",
  // and lies in the state directory.
  EXPECT_NE(s.err.str().find("unsaved changes to Form1 written to " + (dir / "Form1.dfm.save")), std::string::npos)
      << s.err.str();
  EXPECT_EQ(head(dir / "Form1.dfm.save").substr(0, 4), "TPF0");
}

// One script run over a changed form. The number of failures is the value run() returns, which
// counts failed commands and a form left unsaved at the end.
struct script_case {
  const char* name;
  std::string input;
  int failures;
  std::string shown; // in the output or on stderr
};

class ScriptWithUnsavedChanges : public testing::TestWithParam<script_case> {};

TEST_P(ScriptWithUnsavedChanges, IsRefusedUnlessDiscarded) {
  scratch_dir dir;
  // Written for each row, though just the two "open" rows read it.
  dir.file("other.txt", "object Other: TForm\nend\n");
  const auto input = in_dir(GetParam().input, dir);
  scripted s("set Tag 5\n" + input, /*interactive=*/false);
  EXPECT_EQ(s.session->run(), GetParam().failures) << s.out.str();
  // Both streams are searched as one text, so a row need not say where its words appear.
  EXPECT_NE((s.out.str() + s.err.str()).find(GetParam().shown), std::string::npos) << s.out.str() << s.err.str();
}

// A count of 2 is made of two parts. In "Quit" the command is refused (1), the session goes on,
// and the script then ends with Tag still 5 (2). "EndOfScript" has the second part alone. With
// --discard the change is dropped, so neither part arises.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptWithUnsavedChanges,
    testing::Values(
        script_case{"Quit", "quit\n", 2, "| Form1 has unsaved changes; save them first, or add --discard to drop them"},
        script_case{"QuitDiscard", "quit --discard\n", 0, "formdesigner> quit --discard"},
        script_case{"New", "new\ninspect\n", 2, "Tag = 5"},
        script_case{"NewDiscard", "new --discard\ninspect\n", 0, "Tag = 0"},
        script_case{"Open", "open DIR/other.txt\n", 2, "| Form1 has unsaved changes"},
        script_case{"OpenDiscard", "open --discard DIR/other.txt\n", 0, "Opened Other (TForm, 0 components)"},
        script_case{"EndOfScript", "", 1, "formdesigner: Form1 has unsaved changes; the script ended without saving"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// One save command on a fresh form. Rows that expect an error leave written empty, and their text
// flag is then not looked at.
struct save_case {
  const char* name;
  std::string command; // NAME stands for the scratch directory's "a b.dfm"
  std::string written; // file in the scratch directory, empty for an error
  bool text;
  std::string said;
};

class SaveCommand : public testing::TestWithParam<save_case> {};

TEST_P(SaveCommand, TakesOptionsAnywhereAndQuotedNames) {
  scratch_dir dir;
  const auto& c = GetParam();
  const auto command = in_dir(c.command, dir);
  scripted s(command + "\n", /*interactive=*/false);
  // The form is untouched, so the end of the script adds no failure of its own: the count is 1 for
  // a refused save and 0 otherwise.
  EXPECT_EQ(s.session->run(), c.written.empty() ? 1 : 0) << s.out.str();
  EXPECT_NE(s.out.str().find(c.said), std::string::npos) << s.out.str();
  if (!c.written.empty()) {
    // "obje" is the start of "object", the first word of a text form.
    EXPECT_EQ(head(dir / c.written).substr(0, 4), c.text ? "obje" : "TPF0");
  }
  // Counting the directory's entries catches what a look at the expected file would miss: a second
  // file under half of a split name, or a file left behind by a refused command.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.str()), fs::directory_iterator()), c.written.empty() ? 0 : 1);
}

// Unquoted blanks are part of the name as long as the words stand together, so "DIR/a b.dfm" is
// one file. In "TwoNames" an option stands between the words, and they count as two files.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveCommand,
    testing::Values(save_case{"TextFirst", "save --text DIR/z.dfm", "z.dfm", true, "z.dfm as text"},
                    save_case{"TextAfter", "save DIR/z.dfm --text", "z.dfm", true, "z.dfm as text"},
                    save_case{"Binary", "save --binary DIR/z.dfm", "z.dfm", false, "z.dfm as binary"},
                    save_case{"Quoted", "save \"DIR/a b.dfm\" --text", "a b.dfm", true, "a b.dfm as text"},
                    save_case{"Escaped", "save DIR/a\\ b.dfm", "a b.dfm", false, "a b.dfm as binary"},
                    save_case{"BlanksAsTyped", "save DIR/a b.dfm", "a b.dfm", false, "a b.dfm as binary"},
                    save_case{"DashDashEndsOptions", "save -- DIR/--text", "--text", false, "--text as binary"},
                    save_case{"UnknownOption", "save --txt DIR/z.dfm", "", false, "| Unknown option --txt"},
                    save_case{"BothFormats", "save --text --binary DIR/z.dfm", "", false, "not both"},
                    save_case{"TwoNames", "save DIR/a --text DIR/b", "", false, "One file only"},
                    save_case{"UnclosedQuote", "save \"DIR/z.dfm", "", false, "| Unclosed \""},
                    save_case{"NoFileYet", "save --text", "", false, "this form has no file yet"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// The format is remembered from the file opened and then from the last save; the extension has no
// say, as form.txt ends up binary.
TEST(DesignerSession, ABareSaveKeepsTheFormatTheFormCameIn) {
  scratch_dir dir;
  dir.file("form.txt", "object Main: TForm\nend\n");
  scripted s("open " + (dir / "form.txt") + "\nset Tag 3\nsave\nsave --binary\nsave\n", /*interactive=*/false);
  EXPECT_EQ(s.session->run(), 0) << s.out.str();
  const auto text = s.out.str();
  const auto first = text.find("Saved Main to " + (dir / "form.txt") + " as text\n");
  // This has to stop the test, because first is where the next search starts; that start makes
  // sure the binary saves come after the text one.
  ASSERT_NE(first, std::string::npos) << text;
  // Once saved as binary, a bare save stays binary.
  EXPECT_NE(text.find("as binary\nformdesigner> save\nSaved Main to " + (dir / "form.txt") + " as binary\n", first),
            std::string::npos)
      << text;
}

TEST(DesignerSession, ASaveNeverReplacesAFileThatIsNotAForm) {
  scratch_dir dir;
  // The script uses relative names, so the test works from inside the scratch directory. Being
  // declared after dir, this object is destroyed before it.
  test_support::current_dir_change here(dir.str());
  dir.file("chime.wav", "RIFF\x24\0\0\0WAVEfmt ");
  dir.file("empty.dfm", "");
  dir.file("old.dfm", "object Old: TForm\nend\n");
  scripted s("save chime.wav\nsave empty.dfm\nsave old.dfm\nsave -\n", /*interactive=*/false);
  // The single failure is chime.wav. An empty file has nothing to lose, and an old form may be
  // replaced by a new one: old.dfm was text and is binary afterwards.
  EXPECT_EQ(s.session->run(), 1) << s.out.str();
  EXPECT_NE(s.out.str().find("| chime.wav holds something other than a form; a save would replace it."),
            std::string::npos)
      << s.out.str();
  EXPECT_EQ(head(dir / "chime.wav"), std::string("RIFF\x24", 5));
  for (const char* written : {"empty.dfm", "old.dfm", "-"}) // "-" is a file here, not the session's output
    EXPECT_EQ(head(dir / written).substr(0, 4), "TPF0") << written;
}

TEST(DesignerSession, AnUnquotedTildeIsTheHomeDirectory) {
  scratch_dir home;
  const char* old = std::getenv("HOME");
  // Copied at once, because the pointer from getenv may not survive the setenv that follows.
  const std::string saved = old ? old : "";
  ::setenv("HOME", home.str().c_str(), 1);
  scripted s("save ~/mine.dfm\nopen ~/mine.dfm\nsave '~/literal.dfm'\n", /*interactive=*/false);
  // The script has to run while HOME points at the scratch directory, as the tilde is resolved by
  // the commands. Keeping the result lets HOME be put back before the checks.
  const int failures = s.session->run();
  ::setenv("HOME", saved.c_str(), 1);
  EXPECT_EQ(failures, 1) << s.out.str(); // the quoted one names a directory "~" that is not there
  EXPECT_EQ(head(home / "mine.dfm").substr(0, 4), "TPF0");
  EXPECT_NE(s.out.str().find("Opened Form1 (TForm, 0 components) from " + (home / "mine.dfm")), std::string::npos)
      << s.out.str();
}

TEST(DesignerSession, SelectionNamesAndCommandsIgnoreCase) {
  scripted s("SELECT form1\nSet Name Main\nselect Main Main\nInspect\nselect Nobody\ndelete Main\n"
             "set Name 1bad\nset Nope 1\nfrobnicate\nset Tag \"5\ninspect\nquit --discard\n",
             /*interactive=*/false);
  // The six are: select Nobody, delete Main, the name 1bad, the property Nope, frobnicate, and the
  // value "5 with its quote. Naming Main twice in one select is no error. Without --discard the
  // renamed form would make the last quit a seventh.
  EXPECT_EQ(s.session->run(), 6);
  const auto text = s.out.str();
  EXPECT_NE(text.find("Selected: Main (TForm)\nName = Main\n"), std::string::npos) << text;
  EXPECT_NE(text.find("| No component named Nobody on Main |"), std::string::npos) << text;
  EXPECT_NE(text.find("| The form itself cannot be deleted"), std::string::npos) << text;
  EXPECT_NE(text.find("| \"1bad\" is not a valid component name: it must be an identifier"), std::string::npos) << text;
  EXPECT_NE(text.find("| No property Nope on the selection |"), std::string::npos) << text;
  EXPECT_NE(text.find("| Unknown command 'frobnicate'"), std::string::npos) << text;
  EXPECT_NE(text.find("| '\"5' is not a valid integer value |"), std::string::npos) << text; // the value as typed
}

// A line typed so far, with the words offered for its last part. Start is the offset where that
// part begins: in "select fo" the "fo" begins at 7.
struct completion_case {
  const char* name;
  std::string line;
  std::vector<std::string> candidates;
  std::size_t start;
};

class SessionCompletion : public testing::TestWithParam<completion_case> {};

TEST_P(SessionCompletion, OffersWhatFitsTheWord) {
  scripted s("", /*interactive=*/false);
  auto c = s.session->complete(GetParam().line);
  // Vectors compare in order, so the sequence of the candidates is fixed too.
  EXPECT_EQ(c.candidates, GetParam().candidates);
  EXPECT_EQ(c.start, GetParam().start);
}

// Earlier words decide what is offered. In "copy --file x.txt f", x.txt is the value of --file, so
// "f" at offset 18 is a component name. "SET " ends in a blank, so the word is empty, starts at 4,
// and both properties fit.
INSTANTIATE_TEST_SUITE_P(
    Cases, SessionCompletion,
    testing::Values(completion_case{"Command", "s", {"save", "select", "set", "stop"}, 0},
                    completion_case{"EveryCommand", "", {"packages", "palette", "new", "open", "save", "recover",
                                                         "drop", "list", "select", "delete", "rename", "move",
                                                         "copy", "cut", "paste", "test", "inspect", "set", "edit", "undo", "redo", "play", "wait", "stop",
                                                         "help", "quit", "exit"}, 0},
                    completion_case{"CommandIgnoringCase", "  INS", {"inspect"}, 2},
                    completion_case{"ComponentName", "select fo", {"Form1"}, 7},
                    completion_case{"PropertyName", "set t", {"Tag"}, 4},
                    completion_case{"AllProperties", "SET ", {"Name", "Tag"}, 4},
                    completion_case{"SaveOption", "save x.dfm --t", {"--text"}, 11},
                    completion_case{"DiscardOption", "quit -", {"--discard"}, 5},
                    completion_case{"ValueOption", "paste --f", {"--file"}, 6},
                    completion_case{"ComponentToCopy", "copy --file x.txt f", {"Form1"}, 18},
                    completion_case{"ComponentToPlayAsRead", "test --play F", {"Form1"}, 12},
                    completion_case{"NothingAfterAValue", "set Tag 4", {}, 8},
                    completion_case{"UnknownCommand", "frob x", {}, 5}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

} // namespace

// The names come from completion of an empty line, so a command added there but left out of the
// help text fails this test.
TEST(DesignerSession, HelpListsEveryCommand) {
  scripted s("help\n", /*interactive=*/false);
  s.session->run();
  const auto text = s.out.str();
  for (const auto& name : s.session->complete("").candidates) {
    if (name == "exit") // quit's other name
      continue;
    // The line break and two blanks tie the match to the start of a help entry, so a mention
    // inside another command's description does not count.
    EXPECT_NE(text.find("\n  " + name), std::string::npos) << name << "\n" << text;
  }
}
