// The designer's line handling: command words, completion, display widths and the
// files it keeps for itself.
#include <command_words.h>
#include <completion.h>
#include <line_source.h>
#include <message_box.h>
#include <state_files.h>
#include <text_width.h>

#include <vcl/Exceptions.h>

#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <sys/mman.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace formdesigner;
using namespace designer;

// One command line and the words it must split into. The name serves as the suffix of the
// generated test.
struct words_case {
  const char* name;
  std::string line;
  std::vector<std::string> words;
};

// Covers the text of the words; their positions and the quoted flag are checked separately further
// down.
class SplitWords : public testing::TestWithParam<words_case> {};

TEST_P(SplitWords, GivesTheWordsAsMeant) {
  std::vector<std::string> got;
  // Only the text of each word is collected, so a failure prints two plain lists of strings.
  for (const auto& w : split_words(GetParam().line))
    got.push_back(w.text);
  EXPECT_EQ(got, GetParam().words);
}

// The cases fix the quoting rules. Quotes may start inside a word and join what they enclose to
// it, so x"y z"w gives xy zw. A backslash escapes a blank or a quote, but is an ordinary character
// inside single quotes and at the end of the line. A pair of quotes with nothing between them is
// an empty word, while blanks alone give no word.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitWords,
    testing::Values(words_case{"Blanks", "  save \t a.dfm  ", {"save", "a.dfm"}},
                    words_case{"DoubleQuotes", R"(save "a b.dfm" x)", {"save", "a b.dfm", "x"}},
                    words_case{"SingleQuotesKeepBackslashes", R"(open 'a\b c')", {"open", R"(a\b c)"}},
                    words_case{"BackslashBlank", R"(open a\ b)", {"open", "a b"}},
                    words_case{"QuoteInsideAWord", R"(open x"y z"w)", {"open", "xy zw"}},
                    words_case{"EscapedQuote", R"(say "a \"b\"")", {"say", R"(a "b")"}},
                    words_case{"EmptyQuotes", R"(save "")", {"save", ""}},
                    words_case{"TrailingBackslash", R"(save a\)", {"save", R"(a\)"}},
                    words_case{"Nothing", "   ", {}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(CommandWords, KnowWhereTheyStandAndWhetherTheyWereQuoted) {
  auto w = split_words(R"(save "a b" c)");
  ASSERT_EQ(w.size(), 3u);
  // The positions refer to the line as typed and include the quotes. The opening quote is
  // character 5, the closing one 9, and end is one past it.
  EXPECT_EQ(w[1].begin, 5u);
  EXPECT_EQ(w[1].end, 10u);
  EXPECT_TRUE(w[1].quoted);
  EXPECT_FALSE(w[2].quoted);
  // An open quote is an error in a command that is to be run. With unfinished_ok the text so far
  // counts as a word, which suits a line that is still being typed.
  EXPECT_THROW(split_words(R"(save "a b)"), EConvertError);
  auto unfinished = split_words(R"(save "a b)", /*unfinished_ok=*/true);
  ASSERT_EQ(unfinished.size(), 2u);
  EXPECT_EQ(unfinished[1].text, "a b");
}

// Checks quote_word against split_words: whatever is quoted must come back unchanged and as a
// single word, be it blanks, both kinds of quotes, a backslash or a tab.
TEST(CommandWords, QuotingReadsBackAsOneWord) {
  for (std::string text : {"plain", "a b", R"(it's "x")", R"(back\slash)", "tab\there", ""}) {
    // The empty text gets a pair of quotes from the test, since a word without characters can only
    // be seen on the line by its quotes.
    auto w = split_words("cmd " + quote_word(text) + (text.empty() ? "\"\"" : ""));
    ASSERT_EQ(w.size(), 2u) << text;
    EXPECT_EQ(w[1].text, text);
  }
}

// An empty replacement means that there is nothing to insert. The listing is filled when several
// candidates remain and share no more than what is already typed.
struct step_case {
  const char* name;
  std::string typed;
  std::vector<std::string> candidates;
  bool whole_line;
  std::string replacement;
  std::vector<std::string> listing;
};

class CompleteWord : public testing::TestWithParam<step_case> {};

// Both results are compared in each case, so a step that inserts text must not list candidates as
// well.
TEST_P(CompleteWord, InsertsWhatAllCandidatesShareOrListsThem) {
  const auto& c = GetParam();
  auto step = complete_word(c.typed, c.candidates, c.whole_line);
  EXPECT_EQ(step.replacement, c.replacement);
  EXPECT_EQ(step.listing, c.listing);
}

// A single candidate is completed and followed by a blank, except for a directory, which can be
// continued. Of select and set, "s" grows to "se", and from "se" nothing more is shared, so they
// are listed. When letters differ in case, the first candidate's spelling is used. With whole_line
// set, the text is inserted with neither escapes nor a closing blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompleteWord,
    testing::Values(step_case{"None", "x", {}, false, "", {}},
                    step_case{"OneGetsABlank", "dr", {"drop"}, false, "drop ", {}},
                    step_case{"ADirectoryStaysOpen", "so", {"sounds/"}, false, "sounds/", {}},
                    step_case{"OneWithABlankIsQuoted", "my", {"my song.wav"}, false, "my\\ song.wav ", {}},
                    step_case{"ALineIsTakenAsItIs", "my", {"my song.wav"}, true, "my song.wav", {}},
                    step_case{"CommonPart", "s", {"select", "set"}, false, "se", {}},
                    step_case{"CommonPartIgnoringCase", "w", {"WaveLoadFile", "wavesize"}, false, "Wave", {}},
                    step_case{"NothingSharedListsThem", "se", {"select", "set"}, false, "", {"select", "set"}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(Completion, TheWordAtTheCursor) {
  // The start is a position in the raw line, where the replacement has to go, while typed has its
  // backslash removed so that it can be compared with real names.
  auto w = current_word("save my\\ fi");
  EXPECT_EQ(w.index, 1u);
  EXPECT_EQ(w.start, 5u);
  EXPECT_EQ(w.typed, "my fi");
  // A blank at the end means that a new word has begun: it has index 1, starts at the end of the
  // line and is still empty.
  auto fresh = current_word("set ");
  EXPECT_EQ(fresh.index, 1u);
  EXPECT_EQ(fresh.start, 4u);
  EXPECT_EQ(fresh.typed, "");
  // Case is ignored when matching, each name keeps its own spelling, and a name given twice is
  // offered once.
  EXPECT_EQ(names_starting_with("S", {"save", "Set", "drop", "save"}), (std::vector<std::string>{"save", "Set"}));
}

// Gives each test a small directory as its current one, so that relative names can be completed.
class FileCandidates : public testing::Test {
protected:
  // The order of the members matters: m_dir must exist before m_here can enter it, and m_here is
  // destroyed first. The sounds directory is made before the loop, which puts a file into it.
  FileCandidates() : m_here(m_dir.str()) {
    fs::create_directories(m_dir / "sounds");
    for (const char* name : {"chime.wav", "chord.wav", ".hidden", "sounds/beep.wav"})
      m_dir.file(name);
  }
  test_support::scratch_dir m_dir;
  test_support::current_dir_change m_here;
};

TEST_F(FileCandidates, ListFilesAndDirectoriesThatStartLikeTheWord) {
  EXPECT_EQ(file_candidates("ch"), (std::vector<std::string>{"chime.wav", "chord.wav"}));
  // An empty word offers no hidden files; those appear once the word starts with a dot.
  // Directories carry a closing slash, which tells complete_word to leave them open.
  EXPECT_EQ(file_candidates(""), (std::vector<std::string>{"chime.wav", "chord.wav", "sounds/"}));
  EXPECT_EQ(file_candidates("."), (std::vector<std::string>{".hidden"}));
  EXPECT_EQ(file_candidates("sounds/"), (std::vector<std::string>{"sounds/beep.wav"}));
  // A directory that does not exist gives an empty list and no exception, so completion simply
  // finds nothing.
  EXPECT_EQ(file_candidates("nowhere/x"), std::vector<std::string>{});
  EXPECT_EQ(complete_file_line("sounds/b").candidates, (std::vector<std::string>{"sounds/beep.wav"}));

  const char* home = std::getenv("HOME");
  // The value is copied because the pointer from getenv may no longer be valid once setenv has
  // changed the variable.
  const std::string saved = home ? home : "";
  ::setenv("HOME", m_dir.str().c_str(), 1);
  // The tilde is followed to find the files but stays in the candidates, so the user's line keeps
  // the form in which it was typed.
  EXPECT_EQ(file_candidates("~"), (std::vector<std::string>{"~/"}));
  EXPECT_EQ(file_candidates("~/sounds/"), (std::vector<std::string>{"~/sounds/beep.wav"}));
  ::setenv("HOME", saved.c_str(), 1);
}

// Widths are those of a UTF-8 terminal.
class Utf8Locale : public testing::Test {
protected:
  void SetUp() override {
    // A null second argument asks for the current locale without changing it. The answer is copied
    // because the next setlocale call may overwrite it, and it is stored before the possible skip
    // because TearDown runs even then.
    m_old = std::setlocale(LC_CTYPE, nullptr);
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
      GTEST_SKIP() << "no C.UTF-8 locale";
  }
  void TearDown() override { std::setlocale(LC_CTYPE, m_old.c_str()); }
  std::string m_old;
};

// The texts are chosen so that bytes and columns differ: Grüße is 7 bytes but 5 columns.
TEST_F(Utf8Locale, DisplayWidthCountsColumnsNotBytes) {
  EXPECT_EQ(display_width("plain"), 5u);
  EXPECT_EQ(display_width("Grüße"), 5u);
  EXPECT_EQ(display_width("日本語"), 6u);          // wide
  EXPECT_EQ(display_width("e\xcc\x81"), 1u);       // e and a combining accent
  // The literal is split because the b would otherwise be read as another digit of the hexadecimal
  // escape. The invalid byte counts as one column.
  EXPECT_EQ(display_width("a\xff" "b"), 3u);       // a byte that is not UTF-8
}

TEST_F(Utf8Locale, BoxesLineUpAroundNonAsciiText) {
  // The title sets the width here: its 5 columns and the two dashes and blanks around them leave 7
  // for the text. The first line takes 6 of them and gets one blank as padding.
  EXPECT_EQ(framed("Größe", "日本語\nab"), "+- Größe -+\n"
                                           "| 日本語  |\n"
                                           "| ab      |\n"
                                           "+---------+\n");
  // The widest item takes 4 columns and 2 blanks separate the columns, so a width of 12 holds two
  // of them and the third item moves to the next row. No blanks follow the last item of a row.
  EXPECT_EQ(in_columns({"日本", "ab", "c"}, 12), "日本  ab\nc\n");
}

TEST_F(Utf8Locale, BoxesBreakLongLinesBetweenWordsToFitTheTerminal) {
  const std::string text = "Größe of a.wav is wrong; choose another\nshort";
  // Frame and blanks take 4 of the 20 columns, leaving 16. "Größe of a.wav" has 14 and the next
  // word would make 17, while "is wrong; choose" fits exactly. The line break in the text is kept,
  // although "short" would fit behind "another".
  EXPECT_EQ(framed("Error", text, 20), "+- Error ----------+\n"
                                       "| Größe of a.wav   |\n"
                                       "| is wrong; choose |\n"
                                       "| another          |\n"
                                       "| short            |\n"
                                       "+------------------+\n");
  // A word is not broken: the path has 26 columns, so the box grows to 30 although 20 were asked
  // for.
  EXPECT_EQ(framed("Error", "see /a/very/long/path/name.dfm now", 20), "+- Error --------------------+\n"
                                                                      "| see                        |\n"
                                                                      "| /a/very/long/path/name.dfm |\n"
                                                                      "| now                        |\n"
                                                                      "+----------------------------+\n");
  EXPECT_NE(framed("Error", text, 0).find("| Größe of a.wav is wrong; choose another |\n"), std::string::npos)
      << "no width: lines as they are";
}

TEST(StateFiles, TheDirectoryFollowsXdgStateHome) {
  const char* xdg = std::getenv("XDG_STATE_HOME");
  // A copy is kept for the end of the test, since the setenv calls below may invalidate the
  // pointer. The pointer itself still tells whether the variable was set.
  const std::string saved = xdg ? xdg : "";
  ::setenv("XDG_STATE_HOME", "/somewhere/state", 1);
  EXPECT_EQ(state_directory(), "/somewhere/state/formdesigner");
  ::setenv("XDG_STATE_HOME", "relative/state", 1); // not absolute: ignored
  const char* home = std::getenv("HOME");
  // The second call gives a different answer in the same process, so the environment is read again
  // each time. Without HOME there is no directory to name and the result is empty.
  EXPECT_EQ(state_directory(), std::string(home ? home : "") + (home ? "/.local/state/formdesigner" : ""));
  // A variable that was not set before is removed again, because an empty value is not the same as
  // none.
  if (xdg)
    ::setenv("XDG_STATE_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_STATE_HOME");
}

TEST(StateFiles, RecoveryCopiesNeverReplaceAFileAndAreForgottenOnceGone) {
  test_support::scratch_dir scratch;
  const auto& dir = scratch.str();
  ASSERT_TRUE(make_state_directory(dir + "/formdesigner"));
  const auto state = dir + "/formdesigner";
  // The directory must be open to its owner alone. The mask leaves out bits beyond the ordinary
  // permissions, which the file system might add.
  EXPECT_EQ(fs::status(state).permissions() & fs::perms::all, fs::perms::owner_all);

  // A form with a file gets its copy beside that file; one without goes into the state directory
  // under the form's name.
  EXPECT_EQ(recovery_copy_path(dir + "/form.dfm", "Form1", state), dir + "/form.dfm.save");
  EXPECT_EQ(recovery_copy_path({}, "Form1", state), state + "/Form1.dfm.save");
  scratch.file("form.dfm.save");
  scratch.file("form.dfm.save-2");
  // Both earlier names are taken, so the number goes up until one is free. Numbering starts at 2
  // because the plain .save is the first copy.
  EXPECT_EQ(recovery_copy_path(dir + "/form.dfm", "Form1", state), dir + "/form.dfm.save-3");

  note_recovery_copy(state, dir + "/form.dfm.save");
  note_recovery_copy(state, dir + "/form.dfm.save-2");
  // Copies are listed in the order in which they were noted.
  EXPECT_EQ(recovery_copies(state), (std::vector<std::string>{dir + "/form.dfm.save", dir + "/form.dfm.save-2"}));
  fs::remove(dir + "/form.dfm.save");
  // A noted path whose file has gone is dropped when the list is read, so nobody has to cancel the
  // note.
  EXPECT_EQ(recovery_copies(state), std::vector<std::string>{dir + "/form.dfm.save-2"});
  fs::remove(dir + "/form.dfm.save-2");
  EXPECT_EQ(recovery_copies(state), std::vector<std::string>{});
  // With the last copy gone the list itself is removed too, and no empty file is left behind.
  EXPECT_FALSE(fs::exists(state + "/recovery"));
}

TEST(PlainLineSource, GivesLinesWithoutTheirEndsAndGivesBackAnUnreadOne) {
  // A memory file behaves like a regular file, with a real end, but needs no name or cleanup.
  // Writing leaves the position at the end, so it is set back before the source reads.
  const int fd = ::memfd_create("lines", 0);
  const std::string text = "first\r\nsecond\nlast without end";
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::lseek(fd, 0, SEEK_SET);
  std::ostringstream echo;
  auto source = make_plain_line_source(fd, /*interactive=*/true, echo);
  // The carriage return goes along with the line feed, so lines written on Windows read the same.
  EXPECT_EQ(source->read_line("> ").text, "first");
  // The line given back comes before the rest of the file: the next read returns it and the one
  // after that returns "second".
  source->unread("typed ahead");
  EXPECT_TRUE(source->has_unread());
  EXPECT_EQ(source->read_line("again> ").text, "typed ahead");
  EXPECT_EQ(source->read_line("> ").text, "second");
  EXPECT_EQ(source->read_line("> ").text, "last without end");
  EXPECT_EQ(source->read_line("> ").status, input_status::end);
  EXPECT_TRUE(source->ended()); // a file ends for good, unlike Ctrl-D at a terminal
  // Each read prints its prompt, even the one that meets the end. Only the line given back is
  // echoed, because it was not typed at the prompt under which it now appears.
  EXPECT_EQ(echo.str(), "> again> typed ahead\n> > > ");
  ::close(fd);
}

// Descriptors that poll answers at once and for ever: the input ends, it does not spin.
struct unreadable_case {
  const char* name;
  // A plain function pointer is enough because the lambdas below capture nothing. The descriptor
  // is made when the test runs and not when the cases are listed.
  int (*make)(); // the descriptor to read from, which the case leaves as it must be
};

class PlainLineSourceOn : public testing::TestWithParam<unreadable_case> {};

TEST_P(PlainLineSourceOn, UnreadableDescriptorEndsTheInput) {
  const int fd = GetParam().make();
  std::ostringstream echo;
  // The same descriptor serves both modes, each with a new source, since a source that has ended
  // stays ended.
  for (bool interactive : {false, true}) {
    auto source = make_plain_line_source(fd, interactive, echo);
    ::alarm(10); // a read that spins fails the test instead of hanging it
    EXPECT_EQ(source->read_line("> ").status, input_status::end);
    ::alarm(0);
    EXPECT_TRUE(source->ended()) << "interactive " << interactive;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Descriptors, PlainLineSourceOn,
    testing::Values(unreadable_case{"Closed",
                                    [] {
                                      int p[2];
                                      // EXPECT is used because ASSERT returns without a value,
                                      // which a lambda returning int does not allow.
                                      EXPECT_EQ(::pipe(p), 0);
                                      ::close(p[0]);
                                      ::close(p[1]);
                                      // Both ends are closed, so this is just a number that no
                                      // longer refers to an open descriptor.
                                      return p[0]; // POLLNVAL
                                    }},
                    unreadable_case{"WriteEndOfABrokenPipe",
                                    [] {
                                      int p[2];
                                      EXPECT_EQ(::pipe(p), 0);
                                      ::close(p[0]);
                                      // This end cannot be read, and with the reading end closed
                                      // poll reports an error at once instead of waiting.
                                      return p[1]; // POLLERR, and left open for the test
                                    }}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

} // namespace
