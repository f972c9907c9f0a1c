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
const bool private_dirs = [] {
  return ::setenv("HOME", home_marker.dir().c_str(), 1) == 0 &&
         ::setenv("XDG_STATE_HOME", (home_marker.dir() + "/state").c_str(), 1) == 0;
}();
const bool routed = (route_alsa(alsa_route::Null), true);

std::string replaced(std::string text, const std::string& what, const std::string& with) {
  for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + with.size()))
    text.replace(pos, what.size(), with);
  return text;
}

struct script_case {
  const char* name;
  std::string script; // SOUND is a PCM file, DIR a scratch directory
  std::vector<std::string> shown;
  std::vector<std::string> not_shown;
  int exit_code;
};

class Commands : public testing::TestWithParam<script_case> {};

TEST_P(Commands, DoWhatTheySay) {
  const auto& c = GetParam();
  ASSERT_TRUE(private_dirs);
  scratch_dir dir;
  temp_file sound(pcm_wav({1, 2, 8000, 32000, 4, 16}, pattern(400)), "beep.wav");
  const auto script = replaced(replaced(c.script, "SOUND", sound.path()), "DIR", dir.str());
  auto r = run_program(FORMDESIGNER_PATH, {"--package", MIRLOCK_PATH}, script);
  EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
  for (const auto& s : c.shown)
    EXPECT_NE(r.out.find(replaced(s, "DIR", dir.str())), std::string::npos) << "missing: " << s << "\n" << r.out;
  for (const auto& s : c.not_shown)
    EXPECT_EQ(r.out.find(s), std::string::npos) << "unwanted: " << s << "\n" << r.out;
}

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
  ASSERT_TRUE(private_dirs);
  scratch_dir dir;
  const auto form = dir / "Main.dfm";
  designer::designer_core earlier(std::getenv("XDG_STATE_HOME") + std::string("/formdesigner"));
  earlier.save(form, false);
  const auto saved = read_file(form);
  earlier.set_property("Tag", "5");
  const auto copy = earlier.write_recovery_copy().path;
  ASSERT_EQ(copy, form + ".save");

  auto r = run_program(FORMDESIGNER_PATH, {"--package", MIRLOCK_PATH},
                       "recover\nrecover " + copy + "\ninspect\nquit\nrecover\nsave\nquit\n");
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err; // the quit refused with unsaved changes
  EXPECT_NE(r.err.find("unsaved work from an earlier session was saved to " + copy + "; 'recover " + copy + "' opens it\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("formdesigner> recover\n" + copy + "\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Recovered Form1 from " + copy + " as " + form + "; save it to keep it\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Tag = 5\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("| Form1 has unsaved changes; save them first, or add --discard to drop them |"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("formdesigner> recover\n(no recovery copies)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Saved Form1 to " + form + " as binary\n"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_NE(read_file(form), saved);
}

TEST(Recover, RefusesWhatIsNoRecoveryCopy) {
  ASSERT_TRUE(private_dirs);
  temp_file sound(pcm_wav({1, 2, 8000, 32000, 4, 16}, pattern(40)), "beep.wav");
  auto r = run_program(FORMDESIGNER_PATH, {"--package", MIRLOCK_PATH}, "recover " + sound.path() + "\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("| " + sound.path() + " is not a recovery copy (FILE.save) |"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(sound.path()));
}

} // namespace
