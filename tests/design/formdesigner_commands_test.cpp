// formdesigner's commands over the designer core, as a script gives them: list, rename,
// move, undo, redo, play, stop and recover, and the edits that drop a sound.
#include "alsa_sandbox.h"
#include "run_program.h"
#include "scratch_dir.h"
#include "wav_builder.h"

#include <designer_core.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace test_support;
namespace fs = std::filesystem;

// A home and state directory of the tests' own; the sounds go nowhere.
const temp_file home_marker(to_bytes(""), "home");
// Set while globals are initialised, after home_marker above, whose directory it uses. Both the
// programs started here and the designer cores made in this process then find the same private
// state directory. The result is kept because a global cannot fail a test; the tests assert it.
const bool private_dirs = [] {
  return ::setenv("HOME", home_marker.dir().c_str(), 1) == 0 &&
         ::setenv("XDG_STATE_HOME", (home_marker.dir() + "/state").c_str(), 1) == 0;
}();
// The comma makes the value true whatever route_alsa returns. The variable is there so that the
// call runs before the tests, and started programs inherit the routing.
const bool routed = (route_alsa(alsa_route::Null), true);

// Goes on behind each insertion, so a replacement that contains the searched word is not expanded
// again.
std::string replaced(std::string text, const std::string& what, const std::string& with) {
  for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + with.size()))
    text.replace(pos, what.size(), with);
  return text;
}

// designer_session_test.cpp has a different type of this name; each sits in an unnamed namespace,
// so both files can be linked into one program.
struct script_case {
  const char* name;
  std::string script; // SOUND is a PCM file, DIR a scratch directory
  std::vector<std::string> shown;
  std::vector<std::string> not_shown;
  int exit_code;
};

class Commands : public testing::TestWithParam<script_case> {};

// Runs the real program with the script on its standard input, and looks for fragments in its
// output rather than comparing all of it.
TEST_P(Commands, DoWhatTheySay) {
  const auto& c = GetParam();
  // Stops before anything is started, as the program would otherwise work in the user's own home.
  // It also means that the getenv below has a value to return.
  ASSERT_TRUE(private_dirs);
  scratch_dir dir;
  // The length is what the scripts expect to see: 400 bytes at 32000 bytes a second make a
  // Duration of 0.0125. It is also short enough for the cases that wait for the end of the sound.
  temp_file sound(pcm_wav({1, 2, 8000, 32000, 4, 16}, pattern(400)), "beep.wav");
  // The clipboard is a file that outlives the program, and the cases share one state directory, so
  // without this the "clipboard is empty" case would depend on what ran before it. Removing a file
  // that is not there is no error.
  fs::remove(std::getenv("XDG_STATE_HOME") + std::string("/formdesigner/clipboard")); // each case's own
  dir.file("bad.txt", "object Form1: TForm\n  object Bad: TWave\n    WaveData = {0400000041424344}\n  end\nend\n");
  const auto script = replaced(replaced(c.script, "SOUND", sound.path()), "DIR", dir.str());
  auto r = run_program(FORMDESIGNER_PATH, {"--package", MIRLOCK_PATH}, script);
  // The program exits with 1 however many commands failed: "NothingToUndo" has two failures and
  // still expects 1.
  EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
  // Expected fragments may contain DIR, so they get the same replacement as the script.
  for (const auto& s : c.shown)
    EXPECT_NE(r.out.find(replaced(s, "DIR", dir.str())), std::string::npos) << "missing: " << s << "\n" << r.out;
  for (const auto& s : c.not_shown)
    EXPECT_EQ(r.out.find(s), std::string::npos) << "unwanted: " << s << "\n" << r.out;
}

// Positions follow from the steps taken: dropped components start at 16, 16 and go 48 to the
// right, so three lie at 16, 64 and 112. Each paste into the same form shifts by 8 more, giving
// 24, 24 and then 32, 32, while a paste into a new form keeps the place. Scripts that leave
// changes end in quit --discard, since a form left unsaved would turn the exit code into 1.
// Several fragments run across a prompt to prove that one reply follows another with nothing
// between.
INSTANTIATE_TEST_SUITE_P(
    Scripts, Commands,
    testing::Values(
        script_case{"ClassNamesIgnoreCase", "drop twave\nlist\nquit --discard\n",
                    {"Dropped Wave1: TWave\n", "Form1 (TForm)\n  Wave1: TWave at 16, 16\n"}, {}, 0},
        script_case{"ListOfAnEmptyForm", "list\n", {"Form1 (TForm): no components\n"}, {}, 0},
        script_case{"RenameAndMove", "drop TWave\nrename Wave1 Bell\nmove bell 100 200\nlist\nsave DIR/f.dfm\n",
                    {"  Bell: TWave at 100, 200\n"}, {}, 0},
        script_case{"MoveOffTheSurface", "drop TWave\nmove Wave1 70000 5\nquit --discard\n",
                    {"| '70000' is not a place on the form: 0 to 65535 pixels |"}, {}, 1},
        script_case{"UndoAndRedo",
                    "drop TWave\nrename Wave1 Bell\nundo\nlist\nredo\nlist\nundo\nundo\nlist\nsave DIR/f.dfm\n",
                    {"Undone: Rename Wave1 to Bell\n", "  Wave1: TWave at 16, 16\n", "Redone: Rename Wave1 to Bell\n",
                     "  Bell: TWave at 16, 16\n", "Undone: Drop Wave1\n", "Form1 (TForm): no components\n"},
                    {}, 0},
        script_case{"NothingToUndo", "undo\nredo\n", {"| Nothing to undo |", "| Nothing to redo |"}, {}, 1},
        script_case{"UndoBackToTheSavedFormIsNothingUnsaved", "drop TWave\nsave DIR/f.dfm\nset Tag 3\nundo\nquit\n",
                    {"Undone: Set Tag\n"}, {"unsaved changes"}, 0},
        script_case{"EditWithoutADialogChangesNothing", "drop TWave\nedit Tag\ninspect\nundo\nundo\n",
                    {"| Property Tag has no editor dialog; type its value instead |", "Tag = 0\n",
                     "Undone: Drop Wave1\n", "| Nothing to undo |"},
                    {}, 1},
        script_case{"EditHasWaveDataSaysItAndUndoes",
                    "drop TWave\nedit WaveLoadFile\nSOUND\nedit HasWaveData\ninspect\nundo\ninspect\nquit --discard\n",
                    {"| The sound of Wave1 was cleared; undo brings it back |", "HasWaveData = False\nSamplesPerSecond",
                     "Undone: Edit HasWaveData\n", "HasWaveData = True\nSamplesPerSecond = 8000\n"},
                    {}, 0},
        script_case{"SetHasWaveDataFalseSaysIt",
                    "drop TWave\nedit WaveLoadFile\nSOUND\nset HasWaveData False\nundo\ninspect\nquit --discard\n",
                    {"| The sound of Wave1 was cleared; undo brings it back |", "Undone: Set HasWaveData\n",
                     "WaveSize = 400\n"},
                    {}, 0},
        script_case{"InspectShowsEncodingAndDuration",
                    "drop TWave\nedit WaveLoadFile\nSOUND\ninspect\nset Duration 3\nquit --discard\n",
                    {"WaveLoadFile = ...\nLoop = False\nVolume = 100\nEncoding = PCM\nDuration = 0.0125\n",
                     "| Duration tells about the sound; it is shown, never stored, and cannot be set |"},
                    {}, 1},
        script_case{"PlayAndStop",
                    "drop TWave\nedit WaveLoadFile\nSOUND\nplay\nstop\nplay wave1\nquit --discard\n",
                    {"Playing Wave1; 'stop' ends it\n", "Stopped Wave1\n"}, {"| Error"}, 0},
        script_case{"StopAfterTheEndStopsNothing",
                    "drop TWave\nedit WaveLoadFile\nSOUND\nplay --wait\nstop\nwait\nquit --discard\n",
                    {"Playing Wave1\nPlayed Wave1 to its end\n", "formdesigner> stop\nNothing was playing\n",
                     "formdesigner> wait\nNothing is playing\n"},
                    {"Stopped Wave1"}, 0},
        script_case{"WaitForWhatPlays", "drop TWave\nedit WaveLoadFile\nSOUND\nplay wave1\nwait\nquit --discard\n",
                    {"Playing Wave1; 'stop' ends it\nformdesigner> wait\nPlayed Wave1 to its end\n"}, {}, 0},
        script_case{"ALoopIsNeverWaitedFor",
                    "drop TWave\nedit WaveLoadFile\nSOUND\nset Loop True\nplay --wait\nplay\nwait\nstop\n"
                    "save DIR/loop.dfm\nnew\ntest --play Wave1 DIR/loop.dfm\nwait\nstop\nquit\n",
                    {"| Wave1 plays in a loop and never ends; 'stop' ends it |", "Stopped Wave1\n",
                     "Playing Wave1 as read from DIR/loop.dfm; 'stop' ends it\nformdesigner> wait\n"
                     "+- Error -"},
                    {"Played Wave1"}, 1},
        script_case{"PlayWaitRefusesALoopAndSaysHowToPlayIt",
                    "drop TWave\nedit WaveLoadFile\nSOUND\nset Loop True\nplay --wait\nstop\n"
                    "save DIR/loop.dfm\nnew\ntest --play Wave1 --wait DIR/loop.dfm\nstop\nquit\n",
                    {"| Wave1 plays in a loop, so --wait would wait for ever; it was not played. Play it without "
                     "--wait, and 'stop' ends it |\n",
                     "formdesigner> stop\nNothing was playing\nformdesigner> save",
                     "formdesigner> stop\nNothing was playing\nformdesigner> quit"},
                    {"Playing Wave1", "never ends"}, 1},
        script_case{"OpenASound", "open SOUND\ntest SOUND\n",
                    {"beep.wav is a sound, not a form. To put it in a form, drop a TWave and set its WaveLoadFile to"},
                    {"TPF0", "An application cannot read"}, 1},
        script_case{"CopyAndPasteIntoTheSameForm",
                    "drop TWave\nedit WaveLoadFile\nSOUND\ndrop TWave\ncopy\nselect Wave1\ncopy\npaste\npaste\n"
                    "list\nundo\nlist\ninspect\nquit --discard\n",
                    {"Copied Wave2 to the clipboard\n", "Copied Wave1 to the clipboard\n",
                     "Pasted Wave3: TWave at 24, 24\n", "Pasted Wave4: TWave at 32, 32\n", "Undone: Paste\n",
                     "  Wave3: TWave at 24, 24\nformdesigner> inspect\nSelected: Wave3 (TWave)\n",
                     "WaveSize = 400\n"},
                    {"Wave4: TWave at 32, 32\nformdesigner> inspect"}, 0},
        script_case{"CutAndPasteIntoAnotherForm",
                    "drop TWave\nmove Wave1 100 50\ndrop TWave\ncut Wave1 wave2\nlist\nundo\nlist\nnew --discard\n"
                    "paste\nquit --discard\n",
                    {"Cut Wave1, Wave2 to the clipboard\n", "Form1 (TForm): no components\n",
                     "Undone: Delete 2 components\n", "Pasted Wave1: TWave at 100, 50\n"},
                    {}, 0},
        script_case{"CopyToAFileAndPasteFromIt",
                    "drop TWave\nset Tag 5\ncopy --file DIR/part.txt\nnew --discard\npaste --file=DIR/part.txt\n"
                    "inspect\npaste --file DIR/nothing.txt\nquit --discard\n",
                    {"Copied Wave1 to DIR/part.txt\n", "Pasted Wave1: TWave at 16, 16\n", "Tag = 5\n",
                     "| Cannot open file \"DIR/nothing.txt\""},
                    {}, 1},
        script_case{"ClipboardRefusals",
                    "paste\ncopy\ncopy Form1\ndrop TWave\ncopy --file\ncopy --file SOUND\nquit --discard\n",
                    {"| The clipboard is empty: copy components first |",
                     "| Nothing to copy: select components, or name them |",
                     "| The form itself cannot be copied; name its components |", "| --file needs a value",
                     "holds something other than a form; a save would replace it."},
                    {"Copied"}, 1},
        script_case{"TestTheFormAsAnApplicationReadsIt",
                    "drop TWave\nedit WaveLoadFile\nSOUND\nrename Wave1 Bell\nsave DIR/f.dfm\ndrop TWave\ntest\n"
                    "test DIR/f.dfm\ntest --play bell --wait\ntest --play Wave2 DIR/f.dfm\nquit --discard\n",
                    {"Form1 (TForm) as an application reads it from the bytes a save of Form1 would write:\n"
                     "  Bell: TWave\n    Tag = 0\n",
                     "    Encoding = PCM\n    Duration = 0.0125\n  Wave1: TWave\n",
                     "Form1 (TForm) as an application reads it from DIR/f.dfm:\n  Bell: TWave\n",
                     "Playing Bell as read from the bytes a save of Form1 would write\nPlayed Bell to its end\n",
                     "| No component named Wave2 in DIR/f.dfm as read |"},
                    {}, 1},
        script_case{"TestSaysWhatTheReaderRefuses",
                    "open DIR/bad.txt\ntest\ntest --wait\n",
                    {"| An application's ReadComponent raises on the bytes a save of Form1 would write, for:",
                     "| Bad: ", "| --wait goes with --play NAME"},
                    {}, 1},
        script_case{"PlayWithoutASound", "play\nplay Form1\ndrop TWave\nplay\nstop\n",
                    {"| Nothing selected can be played; select a component with a sound, or name it |",
                     "| Form1 (TForm) has no sound to play |",
                     "| Wave1 holds no sound: choose its WaveLoadFile first |", "Nothing was playing\n"},
                    {"Playing Wave1"}, 1},
        script_case{"DeleteSeveral", "drop TWave\ndrop TWave\ndrop TWave\ndelete Wave1 wave3\nlist\nundo\nlist\nquit --discard\n",
                    {"Form1 (TForm)\n  Wave2: TWave at 64, 16\nformdesigner>",
                     "Undone: Delete 2 components\n",
                     "  Wave1: TWave at 16, 16\n  Wave2: TWave at 64, 16\n  Wave3: TWave at 112, 16\n"},
                    {}, 0}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// A recovery copy is listed, opened under its form's file, unsaved, and removed; the
// form's file changes only with the save.
TEST(Recover, OpensTheCopyUnderItsFormsFileAndRemovesIt) {
  // The copy is made in this process and opened by the program in another, and the state directory
  // they share lets the second know of it.
  ASSERT_TRUE(private_dirs);
  scratch_dir dir;
  const auto form = dir / "Main.dfm";
  // Plays the part of the earlier session. It is given the directory the program derives from
  // XDG_STATE_HOME.
  designer::designer_core earlier(std::getenv("XDG_STATE_HOME") + std::string("/formdesigner"));
  earlier.save(form, false);
  // Kept to show at the end that the form's file did change.
  const auto saved = read_file(form);
  earlier.set_property("Tag", "5");
  const auto copy = earlier.write_recovery_copy().path;
  // A form that has a file gets its copy beside that file, with ".save" added. The script below is
  // built from this path, so a difference ends the test here.
  ASSERT_EQ(copy, form + ".save");

  // The order matters. The recovered form counts as unsaved, so the first quit is refused and the
  // script goes on; the second recover then looks at the list before anything is saved, and the
  // last quit passes because of the save.
  auto r = run_program(FORMDESIGNER_PATH, {"--package", MIRLOCK_PATH},
                       "recover\nrecover " + copy + "\ninspect\nquit\nrecover\nsave\nquit\n");
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err; // the quit refused with unsaved changes
  // The program says this at its start without having been told about the form, although the copy
  // lies outside the state directory.
  EXPECT_NE(r.err.find("unsaved work from an earlier session was saved to " + copy + "; 'recover " + copy + "' opens it\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("formdesigner> recover\n" + copy + "\n"), std::string::npos) << r.out;
  // The form is opened under its own file's name and not the copy's, which is why the bare save
  // further on writes Main.dfm.
  EXPECT_NE(r.out.find("Recovered Form1 from " + copy + " as " + form + "; save it to keep it\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Tag = 5\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("| Form1 has unsaved changes; save them first, or add --discard to drop them |"),
            std::string::npos)
      << r.out;
  // The list is already empty before the save: opening the copy is what removes it.
  EXPECT_NE(r.out.find("formdesigner> recover\n(no recovery copies)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Saved Form1 to " + form + " as binary\n"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(copy));
  // The save has put the recovered Tag into the file, so its bytes differ from the ones read at
  // the start.
  EXPECT_NE(read_file(form), saved);
}

TEST(Clipboard, IsAPrivateFileInTheStateDirectory) {
  ASSERT_TRUE(private_dirs);
  const auto clipboard = std::getenv("XDG_STATE_HOME") + std::string("/formdesigner/clipboard");
  // Starts without the file, so that the permissions checked below are the ones the program gives
  // when it creates it.
  fs::remove(clipboard);
  auto r = run_program(FORMDESIGNER_PATH, {"--package", MIRLOCK_PATH}, "drop TWave\ncopy\nquit --discard\n");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  // The mask leaves just the permission bits, and equality asks for read and write by the owner
  // with nothing for group or others.
  EXPECT_EQ(fs::status(clipboard).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  const auto text = read_file(clipboard);
  // The 20 bytes are the length of that first line with its line break. The clipboard is thus text
  // and begins with the component itself, with no form around it.
  EXPECT_EQ(bytes(text.begin(), text.begin() + 20), to_bytes("object Wave1: TWave\n"));
}

// This form has never been saved, so its copy lies in the state directory, and a bare file name is
// enough for the program to find it there.
TEST(Recover, TakesACopyByItsOwnName) {
  ASSERT_TRUE(private_dirs);
  designer::designer_core earlier(std::getenv("XDG_STATE_HOME") + std::string("/formdesigner"));
  earlier.set_property("Tag", "7");
  const auto copy = earlier.write_recovery_copy().path;
  // Checked first because the script spells this name out.
  ASSERT_EQ(fs::path(copy).filename(), "Form1.dfm.save");
  auto r = run_program(FORMDESIGNER_PATH, {"--package", MIRLOCK_PATH},
                       "recover Form1.dfm.save\ninspect\nquit --discard\n");
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  // There is no "as FILE" part here, unlike for a form that came from a file, because the
  // recovered form has no file of its own.
  EXPECT_NE(r.out.find("Recovered Form1 from " + copy + "; save it to keep it\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Tag = 7\n"), std::string::npos) << r.out;
  // The script never saves and leaves with --discard, so it is the recover command that removed
  // the copy.
  EXPECT_FALSE(fs::exists(copy));
}

// "-" is a file called "-", and every message names it so.
TEST(StartUp, DashIsAFileNamedAsGiven) {
  ASSERT_TRUE(private_dirs);
  scratch_dir dir;
  // The started program inherits this working directory, so "-" means a file in the scratch
  // directory for both.
  current_dir_change here(dir.str());
  auto missing = run_program(FORMDESIGNER_PATH, {"--package", MIRLOCK_PATH, "-"}, "quit\n");
  // A form that cannot be opened at the start gives 2, apart from the 1 for commands that fail
  // later.
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_NE(missing.err.find("formdesigner: Cannot open file \"-\". No such file or directory\n"), std::string::npos)
      << missing.err;
  dir.file("-", "object Main: TForm\nend\n");
  // The bare save writes back to the file named at the start, in the text format it came in. The
  // open after it reads that same file again by its given name.
  auto r = run_program(FORMDESIGNER_PATH, {"--package", MIRLOCK_PATH, "-"}, "set Tag 2\nsave\nopen --discard -\n");
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Saved Main to - as text\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Opened Main (TForm, 0 components) from -\n"), std::string::npos) << r.out;
  // "./-" is the path used to reach the file; none of the program's messages may show it.
  EXPECT_EQ(r.out.find("./-"), std::string::npos) << r.out;
}

// The script is empty because the program has to give up before it reads a command.
TEST(StartUp, ASoundGivenAsTheFormSaysHowToPutItInOne) {
  ASSERT_TRUE(private_dirs);
  temp_file sound(pcm_wav({1, 2, 8000, 32000, 4, 16}, pattern(40)), "beep.wav");
  auto r = run_program(FORMDESIGNER_PATH, {"--package", MIRLOCK_PATH, sound.path()}, "");
  EXPECT_EQ(r.exit_code, 2);
  // The whole of stderr is compared, so the advice is a single line with no further message around
  // it. The path appears three times, the last one as the argument of a command ready to be typed.
  EXPECT_EQ(r.err, "formdesigner: " + sound.path() + " is a sound, not a form. To put it in a form, drop a TWave "
                   "and set its WaveLoadFile to " + sound.path() + ", or make a form of it with: wavetool embed " +
                   sound.path() + "\n");
}

// The command it suggests takes the file as a file: never as an option, nor as NAME=FILE.
TEST(StartUp, TheSuggestedEmbedNamesTheSoundAsWavetoolReadsIt) {
  // The names are chosen for what a command line would make of them. A leading dash would look
  // like an option and "a=b.wav" like NAME=FILE, so both get "./" in front; a blank needs quotes;
  // a plain name stays as it is.
  ASSERT_TRUE(private_dirs);
  temp_file sound(pcm_wav({1, 2, 8000, 32000, 4, 16}, pattern(40)), "beep.wav");
  const std::pair<std::string, std::string> cases[] = {
      {"-beep.wav", "./-beep.wav"}, {"a=b.wav", "'./a=b.wav'"}, {"my beep.wav", "'my beep.wav'"}, {"beep.wav", "beep.wav"}};
  for (const auto& [name, shown] : cases) {
    // The sound is already called beep.wav, and copying a file onto itself would throw.
    if (name != "beep.wav")
      fs::copy_file(sound.path(), sound.dir() + "/" + name);
    // The names are relative, so the program is started in the directory that holds the copies.
    const run_options here{{}, {}, sound.dir()};
    // The "--" ends the options, which lets "-beep.wav" reach the program as the form to open.
    auto r = run_program(FORMDESIGNER_PATH, {"--package", MIRLOCK_PATH, "--", name}, here);
    EXPECT_EQ(r.exit_code, 2) << name;
    // Just the end is compared, since that is where the suggested command stands.
    EXPECT_TRUE(r.err.ends_with(", or make a form of it with: wavetool embed " + shown + "\n")) << r.err;
  }
}

TEST(Recover, RefusesWhatIsNoRecoveryCopy) {
  ASSERT_TRUE(private_dirs);
  temp_file sound(pcm_wav({1, 2, 8000, 32000, 4, 16}, pattern(40)), "beep.wav");
  // An existing file without the ".save" ending, so the refusal is about its name and not about a
  // missing file.
  auto r = run_program(FORMDESIGNER_PATH, {"--package", MIRLOCK_PATH}, "recover " + sound.path() + "\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("| " + sound.path() + " is not a recovery copy (FILE.save) |"), std::string::npos) << r.out;
  // Recovering removes the file it opens, so a refusal has to come before that step or the sound
  // would be lost.
  EXPECT_TRUE(fs::exists(sound.path()));
}

} // namespace
