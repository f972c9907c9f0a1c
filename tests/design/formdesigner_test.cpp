// formdesigner driven the way a person or a script drives it, from a separate process.
#include "form_builder.h"
#include "run_program.h"
#include "scratch_dir.h"
#include "wav_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

using namespace test_support;
namespace fs = std::filesystem;

// The designer keeps a history and notes about recovery copies: never in the user's home.
const temp_file state_marker(to_bytes(""), "state-home");
// Runs while the file's globals are initialized, after state_marker, which is defined above it and
// supplies the directory. The variables are thus set before any test starts a program, and the
// last argument 1 overrides values already present in the environment.
const bool state_home_set = [] {
  return ::setenv("XDG_STATE_HOME", state_marker.dir().c_str(), 1) == 0 &&
         ::setenv("HOME", state_marker.dir().c_str(), 1) == 0;
}();

// The script is the program's whole standard input, one command or answer to a line. With the
// default it is empty, which suits calls that are expected to end on their arguments alone.
program_result designer(const std::vector<std::string>& args, const std::string& script = {}) {
  return run_program(FORMDESIGNER_PATH, args, script);
}

// Counts hits that do not overlap, since each search resumes behind the previous hit: "aa" is
// found once in "aaa". The text searched for must not be empty, or pos would not move on.
std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + what.size()))
    ++n;
  return n;
}

program_result wavetool(const std::vector<std::string>& args) { return run_program(WAVETOOL_PATH, args); }

// What both the inspector and wavetool info show for the chime: 2 channels of 16 bits make blocks
// of 4 bytes, and 44100 of them make 176400 bytes a second. The lines are compared as one block,
// so their order matters too.
const std::string chime_properties = "AvgBytesPerSecond = 176400\n"
                                     "BitsPerSample = 16\n"
                                     "BlockAlign = 4\n"
                                     "Channels = 2\n"
                                     "HasWaveData = True\n"
                                     "SamplesPerSecond = 44100\n"
                                     "WaveSize = 64\n";

// The parameter is true for a form saved as text and false for a binary one.
class FormdesignerSession : public testing::TestWithParam<bool> {};

// The whole road: package, two TWaves, the editor's dialog, the boxes, the inspector,
// the saved form, and another process that finds both images in it.
TEST_P(FormdesignerSession, TwoWavesLoadOneFileAndTravelInTheSavedForm) {
  const bool as_text = GetParam();
  temp_file sound(pcm_wav({1, 2, 44100, 176400, 4, 16}, pattern(64)), "chime.wav");
  const auto form = sound.dir() + (as_text ? "/Main form.txt" : "/Main form.dfm");
  // The line after edit WaveLoadFile is not a command but the answer to the editor's dialog. With
  // both waves selected, that one answer loads the file into each. The form's name holds a space
  // and is written without quotes, with --text after it.
  auto r = designer({"--package", MIRLOCK_PATH},
                    "packages\npalette\ndrop TWave\ndrop TWave\nselect Wave1 Wave2\nedit WaveLoadFile\n" +
                        sound.path() + "\ninspect\nsave " + form + (as_text ? " --text" : "") + "\nquit\n");
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("mirlock: Mirlock\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Marrowlake: TWave\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("+-- Select Sound File --\n"
                       "| Files of type:     Wave Files (*.WAV)  [*.WAV]\n"
                       "| Default extension: WAV\n"),
            std::string::npos)
      << r.out;
  // One framed box per component.
  EXPECT_EQ(count(r.out, "| Wave Data loaded from File " + sound.path() + " |\n"), 2u) << r.out;
  // With two components selected the list starts at Tag; Name appears only when a single one is
  // selected, as the tests below show.
  EXPECT_NE(r.out.find("Selected: Wave1 (TWave), Wave2 (TWave)\nTag = 0\n" + chime_properties +
                       "WaveLoadFile = ...\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Saved Form1 to " + form), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");

  // Reads the form with a different program, so the images must be in the file itself and not just
  // in the designer's memory.
  auto info = wavetool({"info", form});
  EXPECT_EQ(info.exit_code, 0) << info.err;
  // 64 bytes at 176400 bytes a second last 0.00036281 seconds, shown with six decimals as
  // 0.000363.
  const std::string chime_image = "Encoding = PCM\nDuration = 0.000363\n";
  // Each drop found the next free place on the form, one grid step to the right.
  const std::string unplaced = "WaveLoadFile = ''\nLoop = False\nVolume = 100\n";
  // The whole output is compared, so an added or reordered property breaks this test. WaveLoadFile
  // is empty although a file was loaded: the form carries the sound, not the path it came from.
  EXPECT_EQ(info.out, "[Wave1]\n" + chime_properties + unplaced + "Left = 16\nTop = 16\n" + chime_image + "\n[Wave2]\n" +
                          chime_properties + unplaced + "Left = 64\nTop = 16\n" + chime_image);
  for (const char* name : {"Wave1", "Wave2"}) {
    const auto out = sound.dir() + "/" + name + ".wav";
    auto x = wavetool({"extract", form, "--component", name, "-o", out});
    ASSERT_EQ(x.exit_code, 0) << x.err;
    // Extraction must give back the original file byte for byte, header included, for both
    // components.
    EXPECT_EQ(read_file(out), read_file(sound.path())) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, FormdesignerSession, testing::Values(false, true),
                         [](const auto& case_info) { return case_info.param ? "Text" : "Binary"; });

TEST(Formdesigner, OpensASavedFormAndKeepsItsSounds) {
  temp_file sound(pcm_wav({1, 2, 44100, 176400, 4, 16}, pattern(64)), "chime.wav");
  const auto form = sound.dir() + "/form.dfm";
  // No select is needed, because a drop leaves the new component selected and both set commands
  // act on it. The script has no quit either: after the save, the end of input ends the session
  // with exit code 0.
  auto first = designer({"--package", MIRLOCK_PATH}, "drop TWave\nset WaveLoadFile " + sound.path() +
                                                         "\nset Tag 7\nsave " + form + "\n");
  ASSERT_EQ(first.exit_code, 0) << first.out;
  // Opened from the command line, changed, saved in place as text, opened again.
  auto second = designer({"--package", MIRLOCK_PATH, form},
                         "select Wave1\ninspect\ndrop TWave\nsave --text\nopen " + form + "\ninspect\n");
  EXPECT_EQ(second.exit_code, 0) << second.out;
  EXPECT_NE(second.out.find("Selected: Wave1 (TWave)\nName = Wave1\nTag = 7\n" + chime_properties),
            std::string::npos)
      << second.out;
  EXPECT_NE(second.out.find("Saved Form1 to " + form + " as text"), std::string::npos) << second.out;
  // Two components: Wave1 from the first session and the one dropped in this session.
  EXPECT_NE(second.out.find("Opened Form1 (TForm, 2 components) from " + form), std::string::npos) << second.out;
  // The first byte tells the formats apart, since a binary form starts with a signature instead of
  // the word object. This shows that the binary file was really rewritten as text.
  EXPECT_EQ(read_file(form).front(), std::byte{'o'}); // "object Form1: TForm"
}

// Loop is an ordinary published property: the inspector lists it, set changes it, and
// the form stores it once it is True.
TEST(Formdesigner, LoopShowsInTheInspectorAndIsStoredWhenTrue) {
  scratch_dir dir;
  const auto form = dir / "loop.txt";
  auto r = designer({"--package", MIRLOCK_PATH},
                    "drop TWave\nselect Wave1\ninspect\nset Loop True\ninspect\nsave " + form + " --text\nquit\n");
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const auto first = r.out.find("WaveLoadFile = ...\nLoop = False\nVolume = 100\n");
  EXPECT_NE(first, std::string::npos) << r.out;
  // The search starts at the first listing, so Loop = True must come after the False one. If that
  // was not found, first is npos and this check fails as well.
  EXPECT_NE(r.out.find("WaveLoadFile = ...\nLoop = True\n", first), std::string::npos) << r.out;
  const auto saved = read_file(form);
  const std::string text(reinterpret_cast<const char*>(saved.data()), saved.size());
  // The inspector lists Volume right after Loop, yet here Left follows directly: a Volume still at
  // 100 is not written to the form.
  EXPECT_NE(text.find("    Loop = True\n    Left = 16\n    Top = 16\n    WaveData"), std::string::npos) << text;
}

// Standard input carries the commands: a FORM called "-" is a file, as in the session.
TEST(Formdesigner, AFormNamedDashIsAFile) {
  scratch_dir dir;
  // The / binds tighter than +, so the path inside the scratch directory is built first. With
  // nothing dropped, Tag is set on the form itself, which makes the file easy to recognize later.
  ASSERT_EQ(designer({"--package", MIRLOCK_PATH}, "set Tag 7\nsave " + dir / "-" + "\n").exit_code, 0);
  run_options in_dir;
  in_dir.input = "inspect\nquit\n";
  in_dir.working_dir = dir.str();
  // The working directory is the scratch directory, so "-" names the file saved above. It is tried
  // after -- and as a bare argument; had it meant standard input, the commands would have been
  // read as a form and Tag = 7 would not appear.
  for (const std::vector<std::string>& form : {std::vector<std::string>{"--", "-"}, std::vector<std::string>{"-"}}) {
    std::vector<std::string> args{"--package", MIRLOCK_PATH};
    args.insert(args.end(), form.begin(), form.end());
    auto r = run_program(FORMDESIGNER_PATH, args, in_dir);
    EXPECT_EQ(r.exit_code, 0) << form.size() << r.out << r.err;
    EXPECT_NE(r.out.find("Tag = 7\n"), std::string::npos) << r.out;
  }
}

// A script's save is what its author wrote: another form file is replaced unasked.
TEST(Formdesigner, AScriptReplacesAnotherFormWithoutAsking) {
  scratch_dir dir;
  const auto other = dir / "other.dfm";
  const auto own = dir / "own.dfm";
  // By the third save the form's own file is own.dfm, so other.dfm counts as another form. That is
  // the situation in which a terminal session asks.
  auto r = designer({"--package", MIRLOCK_PATH},
                    "save " + other + "\ndrop TWave\nsave " + own + "\nsave " + other + "\n");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.out.find("Replace"), std::string::npos) << r.out;
  EXPECT_EQ(read_file(other), read_file(own));
}

TEST(Formdesigner, AFormItCannotReadIsReported) {
  temp_file sound(pcm_wav({}, pattern(8)), "beep.wav");
  const auto form = sound.dir() + "/form.dfm";
  ASSERT_EQ(designer({"--package", MIRLOCK_PATH}, "drop TWave\nsave " + form + "\n").exit_code, 0);
  // Without the package the class is unknown: the session says so and keeps its form.
  auto r = designer({}, "open " + form + "\nopen " + sound.path() + "\ninspect\nsave\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("| " + form + ": Class TWave not found"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("| " + sound.path() + " is a sound, not a form."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Selected: Form1 (TForm)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("| Usage: save [--text|--binary] FILE; this form has no file yet"), std::string::npos) << r.out;
  // Given on the command line, the same form is fatal: the program ends with 2 before it runs a
  // command, so standard output stays empty. Inside a session the failure only makes the final
  // exit code 1.
  auto refused = designer({form}, "inspect\n");
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_NE(refused.err.find("Class TWave not found"), std::string::npos) << refused.err;
  EXPECT_EQ(refused.out, "");
}

TEST(Formdesigner, OpensATextFormWithAByteOrderMark) {
  // The first three bytes are the UTF-8 byte order mark. The last escape ends where it should
  // because o is not a hexadecimal digit; a word starting with a to f would be drawn into it.
  // TForm needs no package, so none is loaded.
  temp_file form(to_bytes("\xEF\xBB\xBFobject Form1: TForm\n  Tag = 7\nend\n"), "bom.txt");
  auto r = designer({form.path()}, "inspect\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("Tag = 7"), std::string::npos) << r.out;
}

TEST(Formdesigner, EditorErrorsAreShownAndTheSessionGoesOn) {
  temp_file text(to_bytes("not a sound"), "notes.txt");
  // Four things go wrong or are called off in turn: a text file given to the dialog, an empty
  // answer that cancels it, a Tag that is no number, and an unknown class. The select and inspect
  // that follow must still work on Wave1.
  auto r = designer({"--package", MIRLOCK_PATH}, "drop TWave\nedit WaveLoadFile\n" + text.path() +
                                                     "\nedit WaveLoadFile\n\nset Tag x\ndrop TNothing\n"
                                                     "select Wave1\ninspect\nquit --discard\n");
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_NE(r.out.find("+- Error ---------------+\n| Not a valid Wave File |\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("+-- cancelled\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("| 'x' is not a valid integer value |"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("| No component TNothing on the palette |"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Selected: Wave1 (TWave)\nName = Wave1\n"), std::string::npos) << r.out;
}

// A mistyped name in the dialog never reaches the load, which would clear the sound first.
TEST(Formdesigner, AMistypedNameInTheDialogKeepsTheSound) {
  temp_file sound(pcm_wav({1, 2, 44100, 176400, 4, 16}, pattern(64)), "chime.wav");
  // The dialog adds the default extension, so chmie is looked up and reported as chmie.WAV. In a
  // script it then cancels instead of reading another answer: the next line, inspect, is run as a
  // command and shows that the sound is still there.
  auto r = designer({"--package", MIRLOCK_PATH}, "drop TWave\nedit WaveLoadFile\n" + sound.path() +
                                                     "\nedit WaveLoadFile\n" + sound.dir() +
                                                     "/chmie\ninspect\nquit --discard\n");
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_NE(r.out.find("| " + sound.dir() + "/chmie.WAV does not exist; give another name\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("+-- cancelled\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("HasWaveData = True\n"), std::string::npos) << r.out;
}


// One image that does not parse spoils only itself: the form opens with a warning that
// names it, and saving writes every image back byte for byte.
TEST(Formdesigner, AFormWithOneBadImageOpensAndSavesEveryImageBack) {
  const auto good = pcm_wav({1, 2, 44100, 176400, 4, 16}, pattern(64));
  const auto bad = to_bytes("hello, not a wave");
  // Each component closes twice, first its list of properties and then its list of children. The
  // form has no properties, so its first end comes at once, and its last one follows the two waves
  // nested in it.
  const bytes original = form()
                             .signature()
                             .header("TForm", "Form1").end()
                             .header("TWave", "Wave1").name("WaveData").binary(wave_data(static_cast<std::int32_t>(good.size()), good)).end().end()
                             .header("TWave", "Wave2").name("WaveData").binary(wave_data(static_cast<std::int32_t>(bad.size()), bad)).end().end()
                             .end();
  temp_file file(original, "mixed.dfm");
  // True if part occurs as one unbroken run of bytes anywhere in the other buffer, whatever
  // surrounds it.
  const auto holds = [](const bytes& in, const bytes& part) {
    return std::search(in.begin(), in.end(), part.begin(), part.end()) != in.end();
  };
  const auto first = file.dir() + "/first.dfm";
  const auto second = file.dir() + "/second.dfm";
  // The order matters: the first pass writes first.dfm, which the second pass opens. The two ways
  // of opening a form, by argument and by command, are thus both covered, and the bad image has to
  // survive two rounds.
  for (bool from_command_line : {true, false}) {
    const auto& in = from_command_line ? file.path() : first;
    const auto& out = from_command_line ? first : second;
    auto r = from_command_line
                 ? designer({"--package", MIRLOCK_PATH, in}, "select Wave1 Wave2\ninspect\nsave " + out + "\n")
                 : designer({"--package", MIRLOCK_PATH}, "open " + in + "\nselect Wave2\nsave --binary " + out + "\n");
    // The warning is not an error: the exit code stays 0.
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("| Form1 was opened, but these components did not accept what the form holds: |\n"
                         "| Wave2: Not a valid Wave File"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("| Wave1:"), std::string::npos) << r.out;
    const auto saved = read_file(out);
    EXPECT_TRUE(holds(saved, wave_data(static_cast<std::int32_t>(good.size()), good)));
    EXPECT_TRUE(holds(saved, wave_data(static_cast<std::int32_t>(bad.size()), bad)));
  }
  // The second save starts from the output of the first, so equal files show that nothing shifts
  // from one round to the next.
  EXPECT_EQ(read_file(second), read_file(first));
}

// A form another designer placed its components on opens and saves back byte for byte,
// in either format, whichever it came in.
TEST(Formdesigner, KeepsDesignPositionsByteForByte) {
  const auto binary = test_data("forms/wave_at_16_24.dfm");
  const auto text = test_data("forms/wave_at_16_24.txt");
  temp_file dfm(binary, "placed.dfm");
  temp_file txt(text, "placed.txt");
  // Each input is saved in both formats within one session, which makes four paths: each format to
  // itself and to the other. Both reference files must come out exactly.
  for (const auto* in : {&dfm, &txt}) {
    const auto out = in->dir() + "/out";
    auto r = designer({"--package", MIRLOCK_PATH, in->path()},
                      "save --binary " + out + ".dfm\nsave --text " + out + ".txt\n");
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(read_file(out + ".dfm"), binary) << in->path();
    EXPECT_EQ(read_file(out + ".txt"), text) << in->path();
  }
}

// The format properties take a write and change nothing; the designer says so.
TEST(Formdesigner, SettingAFormatPropertyIsAnError) {
  temp_file sound(pcm_wav({1, 2, 44100, 176400, 4, 16}, pattern(64)), "chime.wav");
  // The first two writes come before a sound is loaded, the others after it. Then Channels 2
  // matches the format and passes, while channels 1, with the name in lower case, is still
  // recognized and refused.
  auto r = designer({"--package", MIRLOCK_PATH}, "drop TWave\nset Channels 7\nset HasWaveData True\nset Tag +7\n"
                                                     "set WaveLoadFile " + sound.path() + "\nset Channels 2\n"
                                                     "set channels 1\ninspect\nquit --discard\n");
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_NE(r.out.find("| Channels cannot be set: it shows the sound's format |"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("| HasWaveData cannot be set: it shows the sound's format |"), std::string::npos) << r.out;
  // Tag takes its value; writing what the format already shows is no error.
  EXPECT_NE(r.out.find("Tag = 7\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Channels = 2\n"), std::string::npos) << r.out;
  EXPECT_EQ(count(r.out, "cannot be set"), 3u) << r.out; // Channels 7, HasWaveData, Channels 1
}

struct refusal {
  const char* name;
  std::string path;
  // A part of the expected message, not the whole: texts that vary, such as the system's reason
  // for not loading a file, can follow it.
  std::string message;
};

class FormdesignerRefuses : public testing::TestWithParam<refusal> {};

// A package that cannot be used ends the program with 2 before the script is read, so palette
// prints nothing.
TEST_P(FormdesignerRefuses, PackagesItCannotUse) {
  auto r = designer({"--package", GetParam().path}, "palette\n");
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

// Kept at namespace scope so that the file is still there when the cases run, long after the list
// that takes its path was built.
const temp_file not_a_library(to_bytes("plain text\n"), "notes.so");

// The cases go one stage further each time: no file, a file that is no library, a library without
// package information, and a real package of the wrong kind. In the last message the std::string
// operand makes + join texts instead of adding pointers.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormdesignerRefuses,
    testing::Values(refusal{"Missing", "/nonexistent/libmirlock.so", "cannot open package '/nonexistent/libmirlock.so'"},
                    refusal{"TextFile", not_a_library.path(), "' is not a package: "},
                    refusal{"LibraryWithoutManifest", VCL30_PATH, "is not a package: it carries no package information"},
                    refusal{"RuntimeOnlyPackage", RUNTIME_PACKAGE_PATH,
                            "package runpkg (" + std::string("'") + RUNTIME_PACKAGE_PATH +
                                "') is not a design-only package"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(Formdesigner, RefusesThePackageTwice) {
  // The second mention of the same package is an error, not a request to be ignored, and ends the
  // program before palette runs.
  auto r = designer({"--package", MIRLOCK_PATH, "--package", MIRLOCK_PATH}, "palette\n");
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("package mirlock is already loaded"), std::string::npos) << r.err;
}

// A copy of the designer laid out as installed, so it looks for its packages there.
struct installed_copy {
  // The body can use the paths because the default initializers below have already run. The
  // package directory is created even without a package, so the program finds it empty rather than
  // absent.
  explicit installed_copy(bool with_package) {
    fs::create_directories(prefix / WAVE_INSTALL_BINDIR);
    fs::create_directories(package_dir);
    fs::copy_file(FORMDESIGNER_PATH, designer);
    if (with_package)
      fs::copy_file(MIRLOCK_PATH, package_dir / "libmirlock.so");
  }
  // The declaration order matters: prefix is taken from this directory, and the two paths after it
  // are built from prefix.
  scratch_dir prefix_dir;
  fs::path prefix = prefix_dir.str();
  // The install directories must be relative, here and below: joining an absolute path with /
  // would drop prefix and point outside the scratch directory.
  fs::path designer = prefix / WAVE_INSTALL_BINDIR / "formdesigner";
  fs::path package_dir = prefix / WAVE_INSTALL_PACKAGEDIR;
};

TEST(Formdesigner, SaysWhenNoPackageIsInstalled) {
  {
    installed_copy empty(false);
    auto r = run_program(empty.designer.string(), {}, "palette\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // The program reports the directory with symbolic links resolved, so the expected text goes
    // through canonical too. It is a notice only: the exit code is 0 and the session runs with an
    // empty palette.
    EXPECT_EQ(r.err, "formdesigner: no design packages in " + fs::canonical(empty.package_dir).string() +
                         "; load one with --package PATH\n");
    EXPECT_NE(r.out.find("(the palette is empty)"), std::string::npos) << r.out;
    // Naming a package on the command line is enough to silence the notice, although the installed
    // directory is still empty.
    auto named = run_program(empty.designer.string(), {"--package", MIRLOCK_PATH}, "palette\n");
    EXPECT_EQ(named.err, "");
    EXPECT_NE(named.out.find("Marrowlake: TWave"), std::string::npos) << named.out;
  }
  // With the library in place, the program loads it without any option and says nothing about it.
  installed_copy full(true);
  auto r = run_program(full.designer.string(), {}, "palette\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("Marrowlake: TWave"), std::string::npos) << r.out;
}

TEST(Formdesigner, HelpAndUsage) {
  auto help = designer({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("Usage: formdesigner [--package PATH]... [--] [FORM]"), std::string::npos);
  // A wrong command line: what is wrong on one line, then where help is.
  const std::vector<std::pair<std::vector<std::string>, std::string>> wrong = {
      {{"--package"}, "formdesigner: --package needs a PATH\n"},
      {{"--bogus"}, "formdesigner: unknown option '--bogus'\n"},
      {{"a.dfm", "b.dfm"}, "formdesigner: one FORM only, not also 'b.dfm'\n"}};
  for (const auto& [args, first_line] : wrong) {
    auto r = designer(args);
    // 64 is kept for a wrong command line, while a form or package that cannot be used gives 2.
    // Standard error is compared as a whole, so nothing may be added to the two lines.
    EXPECT_EQ(r.exit_code, 64) << first_line;
    EXPECT_EQ(r.err, first_line + "Try 'formdesigner --help'.\n");
    EXPECT_EQ(r.out, "");
  }
  // After --, a name that looks like an option is the form.
  auto dashed = designer({"--", "--bogus"});
  // 2 and not 64 shows that --bogus was taken as the name of a form, one that could not be opened,
  // and not as an unknown option.
  EXPECT_EQ(dashed.exit_code, 2);
  EXPECT_NE(dashed.err.find("--bogus"), std::string::npos) << dashed.err;
  auto in_session = designer({}, "help\npalette\nquit\n");
  EXPECT_EQ(in_session.exit_code, 0);
  EXPECT_NE(in_session.out.find("edit PROP"), std::string::npos);
  EXPECT_NE(in_session.out.find("(the palette is empty)"), std::string::npos);
}

} // namespace
