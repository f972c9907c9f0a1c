// wavetool's command-line conventions: what each wrong or failing command line says first
// on stderr and the status it exits with, --help and --version, and stdout's own failures.
#include "form_builder.h"
#include "run_program.h"
#include "wav_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace test_support;

// {dir} in a case stands for the scratch directory the fixture files are in.
std::string expand(std::string s, const std::string& dir) {
  // The search resumes behind the inserted directory, so the replaced text is not scanned again
  // and the loop ends even if the directory's own name held the placeholder. The 5 is the length
  // of "{dir}".
  for (auto at = s.find("{dir}"); at != std::string::npos; at = s.find("{dir}", at + dir.size()))
    s.replace(at, 5, dir);
  return s;
}

// Without a newline, find gives npos and substr returns the whole string, so empty stderr yields
// an empty line.
std::string first_line(const std::string& s) { return s.substr(0, s.find('\n')); }

// The fixture files are made once and shared by every test of the suite, in one directory. Tests
// also write their outputs there, so a new test needs output names that no other test uses or
// checks for, x.dfm and x.wav above all.
class WavetoolCli : public testing::Test {
protected:
  static void SetUpTestSuite() {
    // This comes first because its directory is the one all other files go into. The default
    // format is 8-bit mono at 8000 samples a second, as the expected info output further down
    // shows.
    s_good = new temp_file(pcm_wav({}, pattern(10)), "good.wav");
    const auto& dir = s_good->dir();
    // Four bytes a frame at 44100 frames a second make 176400 bytes a second; the 40 bytes of data
    // are 10 frames.
    write(dir + "/stereo.wav", pcm_wav({1, 2, 44100, 176400, 4, 16}, pattern(40)));
    write(dir + "/bad.wav", to_bytes("not a wave"));
    write(dir + "/nodata.wav", riff("WAVE", {fmt_chunk({1, 1, 8000, 16000, 2, 16})}));
    // The data chunk declares 100 bytes but only 10 follow. Such a file is still read, with a
    // warning and status 0, unlike nodata.wav, which has no data chunk and fails.
    write(dir + "/cut.wav", riff("WAVE", {fmt_chunk({}), chunk_declaring("data", 100, pattern(10))}));
    auto r =
        run_program(WAVETOOL_PATH, {"embed", "-o", dir + "/two.dfm", dir + "/good.wav", "Snd=" + dir + "/stereo.wav"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Two more names for two.dfm, for the cases where an output is the input under another name.
    // The symbolic link's target is relative, so it is resolved from the link's own directory.
    std::filesystem::create_hard_link(dir + "/two.dfm", dir + "/link.dfm");
    std::filesystem::create_symlink("two.dfm", dir + "/sym.dfm");
    // A form whose middle TWave holds an image that does not parse; the last owns one more.
    const auto good = read_file(dir + "/good.wav");
    // The end() in here closes only the property list. The component's list of children is still
    // open on return, so the caller either closes it with another end() or writes a child first.
    auto wave = [](form& f, std::string_view name, const bytes& image) -> form& {
      return f.header("TWave", name)
          .name("WaveData")
          .binary(wave_data(static_cast<std::int32_t>(image.size()), image))
          .end();
    };
    form mixed;
    // This end() closes the form's properties; the waves that follow are its children.
    mixed.signature().header("TForm", "Form1").end();
    wave(mixed, "First", good).end();
    wave(mixed, "Bad", to_bytes("not a wave")).end();
    // Nested is written while the children of Last are still open, which makes it a child of Last.
    // The three calls to end() then close the children of Nested, of Last and of the form, in that
    // order.
    wave(wave(mixed, "Last", good), "Nested", good).end().end().end();
    write(dir + "/mixed.dfm", mixed);
    // The text form is made by the tool itself, so both files describe the same components. It
    // must succeed although one image does not parse: converting does not depend on the image
    // being a valid wave.
    r = run_program(WAVETOOL_PATH, {"convert", dir + "/mixed.dfm", dir + "/mixed.txt"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Taken after the last fixture file is written. The two links are left out because they lead
    // to two.dfm, whose content is compared anyway.
    for (const char* name : {"good.wav", "stereo.wav", "bad.wav", "two.dfm", "mixed.dfm", "mixed.txt"})
      s_inputs.emplace_back(name, read_file(dir + "/" + name));
  }
  static void TearDownTestSuite() {
    delete s_good;
    s_good = nullptr;
  }
  // Returns void because ASSERT_TRUE leaves the function with a plain return. An existing file of
  // that name is replaced.
  static void write(const std::string& path, const bytes& b) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
  }
  static const std::string& dir() { return s_good->dir(); }
  // Commands that failed must have left these as they were.
  static void expect_inputs_untouched() {
    for (const auto& [name, content] : s_inputs)
      EXPECT_EQ(read_file(dir() + "/" + name), content) << name;
  }
  // Created in SetUpTestSuite and deleted in TearDownTestSuite; dir() may be called only between
  // the two.
  static temp_file* s_good;
  // Name and content of each file, as they were before the first test ran.
  static std::vector<std::pair<std::string, bytes>> s_inputs;
};
temp_file* WavetoolCli::s_good = nullptr;
std::vector<std::pair<std::string, bytes>> WavetoolCli::s_inputs;

// The placeholder is expanded in the arguments and in the expected line alike. Only the first line
// of stderr is compared with first_err_line; for status 64 the test checks the rest as well.
struct cli_case {
  std::vector<std::string> args;
  int status;
  std::string first_err_line; // empty: nothing on stderr
};

// One character over the limit of 255; substr(1) gives the longest name that is accepted. It must
// stand above cli_cases, which copies it during initialization: within one source file such
// objects are initialized in the order they are defined.
const std::string long_name(256, 'N');

const cli_case cli_cases[] = {
    // The top level.
    {{}, 64, "wavetool: no command given"},
    {{"bogus"}, 64, "wavetool: unknown command 'bogus'"},
    {{"--bogus", "info"}, 64, "wavetool: unknown option '--bogus'"},
    {{"--help"}, 0, ""},
    {{"--version"}, 0, ""},
    // Options anywhere among the operands, "--" ends them.
    {{"info", "{dir}/good.wav", "--help"}, 0, ""},
    {{"info"}, 64, "wavetool info: no FILE given"},
    {{"info", "--bogus", "{dir}/good.wav"}, 64, "wavetool info: unknown option '--bogus'"},
    {{"info", "--", "--bogus"}, 2, "wavetool info: --bogus: No such file or directory"},
    // Every message names its file once; several files go on past a failure, 2 before 1.
    {{"info", "{dir}/good.wav"}, 0, ""},
    {{"info", "{dir}/nodata.wav"}, 1, "wavetool info: {dir}/nodata.wav: Wave data chunk not found"},
    {{"info", "{dir}/bad.wav", "{dir}/good.wav"}, 1, "wavetool info: {dir}/bad.wav: Not a valid Wave File"},
    {{"info", "{dir}/nodata.wav", "{dir}/missing.wav", "{dir}/bad.wav"},
     2,
     "wavetool info: {dir}/nodata.wav: Wave data chunk not found"},
    {{"info", "{dir}/cut.wav"}, 0, "wavetool info: {dir}/cut.wav: warning: data chunk claims 100 bytes, file holds 10"},
    // One bad image in a form spoils only itself.
    {{"info", "{dir}/mixed.dfm"}, 1, "wavetool info: {dir}/mixed.dfm: Bad: Not a valid Wave File"},
    {{"info", "{dir}/mixed.txt"}, 1, "wavetool info: {dir}/mixed.txt: Bad: Not a valid Wave File"},
    {{"extract", "{dir}/mixed.dfm", "--component", "bad", "-o", "{dir}/x.wav"},
     1,
     "wavetool extract: {dir}/mixed.dfm: Bad: Not a valid Wave File"},
    {{"extract", "{dir}/mixed.dfm", "--component", "Nested", "-o", "{dir}/nested.wav"}, 0, ""},
    {{"info", "{dir}/missing.wav"},
     2,
     "wavetool info: {dir}/missing.wav: No such file or directory"},
    {{"info", "{dir}"}, 2, "wavetool info: {dir}: It is a directory"},
    {{"play", "{dir}/missing.wav"}, 2, "wavetool play: {dir}/missing.wav: No such file or directory"},
    {{"extract", "{dir}/missing.dfm", "-o", "{dir}/x.wav"},
     2,
     "wavetool extract: {dir}/missing.dfm: No such file or directory"},
    {{"embed", "-o", "{dir}/no/such/dir/x.dfm", "{dir}/good.wav"},
     2,
     "wavetool embed: {dir}/no/such/dir/x.dfm: cannot create: No such file or directory"},
    // embed: NAME must be a new identifier, the form's name excepted.
    {{"embed"}, 64, "wavetool embed: no WAV file given"},
    {{"embed", "-o"}, 64, "wavetool embed: option '-o' needs a value"},
    // A repeated option: the last one wins.
    {{"embed", "-o", "{dir}/x.dfm", "-o", "{dir}/y.dfm", "{dir}/good.wav"}, 0, ""},
    {{"extract", "{dir}/two.dfm", "--component", "Nope", "--component=Snd", "-o", "{dir}/x.wav", "-o",
      "{dir}/snd2.wav"},
     0,
     ""},
    {{"embed", "--text=yes", "{dir}/good.wav"}, 64, "wavetool embed: option '--text' takes no value"},
    {{"embed", "-o", "{dir}/x.dfm", "Form1={dir}/good.wav"},
     64,
     "wavetool embed: \"Form1\" is the name of the form itself"},
    {{"embed", "-o", "{dir}/x.dfm", "bad-name={dir}/good.wav"},
     64,
     "wavetool embed: \"bad-name\" is not a valid component name: it must be an identifier (letters, digits and _, "
     "not starting with a digit)"},
    {{"embed", "-o", "{dir}/x.dfm", "Snd={dir}/good.wav", "SND={dir}/stereo.wav"},
     64,
     "wavetool embed: a component named \"SND\" already exists (names ignore case)"},
    {{"embed", "-o", "{dir}/x.dfm", long_name + "={dir}/good.wav"},
     64,
     "wavetool embed: a component name has at most 255 characters; this one has 256"},
    {{"embed", "-o", "{dir}/long.dfm", long_name.substr(1) + "={dir}/good.wav"}, 0, ""},
    {{"embed", "-o", "{dir}/x.dfm", "={dir}/good.wav"}, 64, "wavetool embed: no NAME before '=' in ={dir}/good.wav"},
    {{"embed", "-o", "{dir}/x.dfm", "Snd="}, 64, "wavetool embed: no FILE given for Snd="},
    // An output that is one of the inputs, under any name, is refused before anything is written.
    {{"embed", "-o", "{dir}/good.wav", "{dir}/good.wav"},
     64,
     "wavetool embed: \"{dir}/good.wav\" is the same file as the input \"{dir}/good.wav\""},
    {{"extract", "{dir}/two.dfm", "--component", "Snd", "-o", "{dir}/sym.dfm"},
     64,
     "wavetool extract: \"{dir}/sym.dfm\" is the same file as the input \"{dir}/two.dfm\""},
    {{"convert", "{dir}/link.dfm", "{dir}/two.dfm"},
     64,
     "wavetool convert: \"{dir}/two.dfm\" is the same file as the input \"{dir}/link.dfm\""},
    // An output of the other kind is data named by mistake; a form over a form is a replacement.
    {{"embed", "-o", "{dir}/stereo.wav", "{dir}/good.wav"},
     64,
     "wavetool embed: {dir}/stereo.wav holds something other than a form; it is not replaced. Remove it first, "
     "or write under another name"},
    {{"convert", "{dir}/two.dfm", "{dir}/bad.wav"},
     64,
     "wavetool convert: {dir}/bad.wav holds something other than a form; it is not replaced. Remove it first, "
     "or write under another name"},
    {{"extract", "{dir}/two.dfm", "--component", "Snd", "-o", "{dir}/mixed.txt"},
     64,
     "wavetool extract: {dir}/mixed.txt holds a form; it is not replaced. Remove it first, or write under another "
     "name"},
    {{"convert", "{dir}/two.dfm", "{dir}/replaced.txt"}, 0, ""},
    {{"convert", "{dir}/mixed.dfm", "{dir}/replaced.txt"}, 0, ""},
    {{"embed", "-o", "{dir}/x.dfm", "{dir}/bad.wav"}, 1, "wavetool embed: {dir}/bad.wav: Not a valid Wave File"},
    {{"embed", "-o", "{dir}/x.dfm", "{dir}/bad.wav", "{dir}/missing.wav"},
     2,
     "wavetool embed: {dir}/bad.wav: Not a valid Wave File"},
    // extract and play choose a component.
    {{"extract", "{dir}/two.dfm"}, 64, "wavetool extract: no output given: name it with -o OUT.wav"},
    {{"extract", "-o", "{dir}/x.wav"}, 64, "wavetool extract: no FORM given"},
    {{"extract", "{dir}/two.dfm", "-o", "{dir}/x.wav"},
     64,
     "wavetool extract: {dir}/two.dfm holds 2 TWave components; choose one with --component"},
    {{"extract", "{dir}/two.dfm", "--component=snd", "-o", "{dir}/snd.wav"}, 0, ""},
    {{"extract", "{dir}/two.dfm", "--component", "Nope", "-o", "{dir}/x.wav"},
     64,
     "wavetool extract: {dir}/two.dfm holds no TWave named Nope"},
    {{"extract", "{dir}/good.wav", "-o", "{dir}/x.wav"},
     2,
     "wavetool extract: {dir}/good.wav: Invalid stream format: not a binary form (no TPF0 signature) (at byte 4)"},
    {{"convert", "{dir}/good.wav", "{dir}/o.txt"},
     2,
     "wavetool convert: {dir}/good.wav is a sound, not a form. To put it in a form, drop a TWave and set its "
     "WaveLoadFile to {dir}/good.wav, or make a form of it with: wavetool embed {dir}/good.wav"},
    {{"convert", "{dir}/two.dfm"}, 64, "wavetool convert: IN and OUT are both needed"},
    {{"convert", "{dir}/a", "{dir}/b", "{dir}/c"}, 64, "wavetool convert: only IN and OUT, not {dir}/c"},
    {{"play"}, 64, "wavetool play: no FILE given"},
    {{"play", "--loud", "{dir}/good.wav"}, 64, "wavetool play: unknown option '--loud'"},
    {{"play", "{dir}/two.dfm", "--component"}, 64, "wavetool play: option '--component' needs a value"},
    {{"play", "{dir}/good.wav", "--component", "Wave1"},
     64,
     "wavetool play: --component is for form files; {dir}/good.wav is not one"},
};

TEST_F(WavetoolCli, EachCommandLineSaysWhatIsWrongFirstAndExitsWithItsStatus) {
  for (const auto& c : cli_cases) {
    std::vector<std::string> args;
    // The directory is not known when the table is initialized, so the placeholders are filled in
    // here.
    for (const auto& a : c.args)
      args.push_back(expand(a, dir()));
    const auto r = run_program(WAVETOOL_PATH, args);
    const std::string shown = "wavetool " + testing::PrintToString(args);
    // EXPECT rather than ASSERT, so that one failing case does not hide those after it; the
    // command line is printed to tell them apart.
    EXPECT_EQ(r.exit_code, c.status) << shown << "\n" << r.err;
    EXPECT_EQ(first_line(r.err), expand(c.first_err_line, dir())) << shown;
    if (c.status == 64) {
      // One line of what is wrong, then where to look: never the whole help.
      const auto prefix = first_line(r.err).substr(0, first_line(r.err).find(':'));
      // The prefix is what stands before the first colon. From "wavetool embed: no WAV file given"
      // it is "wavetool embed", so the second line must be "Try 'wavetool embed --help'." and
      // nothing may follow it. At the top level the prefix is just "wavetool".
      EXPECT_EQ(r.err.substr(r.err.find('\n') + 1), "Try '" + prefix + " --help'.\n") << shown;
      EXPECT_EQ(r.out, "") << shown;
    }
  }
  // These two names occur only in commands that fail or that name another output later, so neither
  // file may have appeared.
  EXPECT_FALSE(std::filesystem::exists(dir() + "/x.dfm"));
  EXPECT_FALSE(std::filesystem::exists(dir() + "/x.wav"));
  // Nested was built from good.wav, so it must come out byte for byte although another image in
  // the same form is bad.
  EXPECT_EQ(read_file(dir() + "/nested.wav"), read_file(s_good->path()));
  // Asked for as "snd" while the component is Snd: the lookup ignores case.
  EXPECT_EQ(read_file(dir() + "/snd.wav"), read_file(dir() + "/stereo.wav"));
  // Here the first --component named a wave that does not exist; only the last one counted.
  EXPECT_EQ(read_file(dir() + "/snd2.wav"), read_file(dir() + "/stereo.wav"));
  EXPECT_TRUE(std::filesystem::exists(dir() + "/y.dfm"));
  // The second conversion has to have replaced the first one's text completely, so the file must
  // equal what the same conversion writes to stdout.
  EXPECT_EQ(read_file(dir() + "/replaced.txt"),
            to_bytes(run_program(WAVETOOL_PATH, {"convert", dir() + "/mixed.dfm", "-"}).out));
  // The refused extract must not have put a regular file in the link's place.
  EXPECT_TRUE(std::filesystem::is_symlink(dir() + "/sym.dfm"));
  expect_inputs_untouched();
}

// An argument may be NAME=FILE, and this path has an equals sign of its own. With the directory in
// front, the part before the sign is a path and no name, so the whole argument is taken as a file
// and its component gets the automatic name Wave1.
TEST_F(WavetoolCli, NameOfAFileHoldingAnEqualsSignIsGivenWithItsDirectory) {
  std::filesystem::copy_file(s_good->path(), dir() + "/a=b.wav");
  const auto r = run_program(WAVETOOL_PATH, {"embed", "-o", dir() + "/eq.dfm", dir() + "/a=b.wav"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(run_program(WAVETOOL_PATH, {"info", dir() + "/eq.dfm"}).out.find("[Wave1]\n"), std::string::npos);
}

TEST_F(WavetoolCli, EmbedWithoutOutputWritesForm1DotDfmButNeverOverAnExistingOne) {
  // Wanted only for its directory, where no Form1.dfm exists yet.
  temp_file scratch(to_bytes(""), "unused");
  // The third field is the directory the program runs in, which is where Form1.dfm lands when no
  // output is named.
  const run_options here{{}, {}, scratch.dir()};
  const auto first = run_program(WAVETOOL_PATH, {"embed", s_good->path()}, here);
  ASSERT_EQ(first.exit_code, 0) << first.err;
  const auto written = read_file(scratch.dir() + "/Form1.dfm");
  // A different sound from the first run, so that overwriting the form would change its bytes and
  // show in the last check.
  const auto again = run_program(WAVETOOL_PATH, {"embed", dir() + "/stereo.wav"}, here);
  EXPECT_EQ(again.exit_code, 64);
  EXPECT_EQ(first_line(again.err), "wavetool embed: Form1.dfm exists; name the output with -o to replace it");
  EXPECT_EQ(read_file(scratch.dir() + "/Form1.dfm"), written);
}

TEST_F(WavetoolCli, AutomaticNamesSkipTheGivenOnesWithCaseIgnored) {
  const auto form = dir() + "/auto.dfm";
  const auto good = s_good->path();
  // The given name comes after the first unnamed file, yet that file must already avoid it. Wave1
  // is taken by wave1, so the unnamed files become Wave2 and Wave3.
  const auto r = run_program(WAVETOOL_PATH, {"embed", good, "wave1=" + good, good, "-o", form});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto info = run_program(WAVETOOL_PATH, {"info", form});
  std::vector<std::string> names;
  // Collects what stands between each pair of brackets. With a single file there is no file
  // heading, so the brackets are those of the component headings.
  for (std::size_t at = info.out.find('['); at != std::string::npos; at = info.out.find('[', at + 1))
    names.push_back(info.out.substr(at + 1, info.out.find(']', at) - at - 1));
  EXPECT_EQ(names, (std::vector<std::string>{"Wave2", "wave1", "Wave3"}));
}

TEST_F(WavetoolCli, InfoOfSeveralFilesHeadsEachBlockWithItsFile) {
  const auto good = s_good->path(), two = dir() + "/two.dfm", bad = dir() + "/bad.wav";
  const auto r = run_program(WAVETOOL_PATH, {"info", good, bad, two});
  EXPECT_EQ(r.exit_code, 1);
  // The duration is the data size over the bytes per second: 10 / 8000 = 0.00125, and for the
  // stereo block below 40 / 176400 = 0.000227 after rounding.
  const std::string mono = "AvgBytesPerSecond = 8000\nBitsPerSample = 8\nBlockAlign = 1\nChannels = 1\n"
                           "HasWaveData = True\nSamplesPerSecond = 8000\nWaveSize = 10\nWaveLoadFile = ''\nLoop = False\nVolume = 100\n"
                           "Encoding = PCM\nDuration = 0.00125\n";
  const std::string stereo = "AvgBytesPerSecond = 176400\nBitsPerSample = 16\nBlockAlign = 4\nChannels = 2\n"
                             "HasWaveData = True\nSamplesPerSecond = 44100\nWaveSize = 40\nWaveLoadFile = ''\nLoop = False\nVolume = 100\n"
                             "Encoding = PCM\nDuration = 0.000227\n";
  // A form's waves have their places, a lone file none.
  const auto placed = [](std::string block, const std::string& left) {
    // The two lines go in just before Encoding. The block is taken by value, so mono and stereo
    // themselves stay as they are. In this form the second wave lies 48 to the right of the first,
    // at 64 instead of 16.
    return block.insert(block.find("Encoding"), "Left = " + left + "\nTop = 16\n");
  };
  // The file that fails has no block and no heading.
  EXPECT_EQ(r.out, good + ":\n" + mono + "\n" + two + ":\n[Wave1]\n" + placed(mono, "16") + "\n[Snd]\n" +
                       placed(stereo, "64"));
}

// Looks for a bracket at the start of a line only, so one inside a value is not taken for a
// heading. A heading on the very first line has no newline before it; the caller puts one in front
// of the output. The 2 skips the newline and the bracket.
std::vector<std::string> block_names(const std::string& out) {
  std::vector<std::string> names;
  for (std::size_t at = out.find("\n["); at != std::string::npos; at = out.find("\n[", at + 1))
    names.push_back(out.substr(at + 2, out.find(']', at) - at - 2));
  return names;
}

TEST_F(WavetoolCli, InfoListsEveryTWaveOfAFormWithABadImageAndBlamesOnlyThatOne) {
  for (const char* form : {"/mixed.dfm", "/mixed.txt"}) {
    const auto r = run_program(WAVETOOL_PATH, {"info", dir() + form});
    EXPECT_EQ(r.exit_code, 1);
    // The whole of stderr is compared, so a second complaint, about a good wave or the form, would
    // fail the test.
    EXPECT_EQ(r.err, "wavetool info: " + dir() + form + ": Bad: Not a valid Wave File\n");
    EXPECT_EQ(block_names("\n" + r.out), (std::vector<std::string>{"First", "Bad", "Last", "Nested"}));
    // The component with the bad image still gets its block, with the format fields at zero as for
    // a wave without data.
    EXPECT_NE(r.out.find("[Bad]\nAvgBytesPerSecond = 0\n"), std::string::npos) << r.out;
  }
}

TEST_F(WavetoolCli, DashReadsStdinOnceAndWritesStdout) {
  const auto good = read_file(s_good->path());
  // Built with an explicit size because the file holds zero bytes, at which a plain C string would
  // end.
  const std::string good_text(reinterpret_cast<const char*>(good.data()), good.size());

  const auto alone = run_program(WAVETOOL_PATH, {"info", s_good->path()}).out;
  // Stdin can be read to its end only once, so the second "-" has to show what the first one read.
  // It is headed "-" like any other file name.
  const auto info = run_program(WAVETOOL_PATH, {"info", "-", "-"}, good_text);
  EXPECT_EQ(info.exit_code, 0) << info.err;
  EXPECT_EQ(info.out, "-:\n" + alone + "\n-:\n" + alone);

  // From here each command gets the output of the one before it as its input: the wave becomes a
  // binary form, the form becomes text, and the wave is extracted from the text. The result must
  // equal the first input byte for byte, so a loss at any stage shows at the end.
  const auto form = run_program(WAVETOOL_PATH, {"embed", "-o", "-", "-"}, good_text);
  EXPECT_EQ(form.exit_code, 0) << form.err;
  const auto text = run_program(WAVETOOL_PATH, {"convert", "-", "-"}, form.out);
  EXPECT_EQ(text.exit_code, 0) << text.err;
  // No name was given for the wave read from stdin, so it is called Wave1.
  EXPECT_TRUE(text.out.starts_with("object Form1: TForm\n  object Wave1: TWave\n")) << text.out;
  const auto back = run_program(WAVETOOL_PATH, {"extract", "-", "-o", "-"}, text.out);
  EXPECT_EQ(back.exit_code, 0) << back.err;
  EXPECT_EQ(back.out, good_text);
}

// Asking for help is a success: status 0, the text on stdout and nothing on stderr, unlike the
// hint that a wrong command line gets.
TEST_F(WavetoolCli, HelpGoesToStdoutForEveryCommand) {
  for (const char* command : {"info", "embed", "extract", "convert", "play"}) {
    const auto r = run_program(WAVETOOL_PATH, {command, "--help"});
    EXPECT_EQ(r.exit_code, 0) << command;
    EXPECT_TRUE(r.out.starts_with(std::string("Usage: wavetool ") + command)) << r.out;
    EXPECT_EQ(r.err, "") << command;
  }
}

// Needs none of the fixture's files, hence a plain TEST.
TEST(ProgramVersion, BothProgramsPrintTheirNameAndTheProjectVersion) {
  for (const auto& [program, name] :
       {std::pair{WAVETOOL_PATH, "wavetool"}, std::pair{FORMDESIGNER_PATH, "formdesigner"}}) {
    const auto r = run_program(program, {"--version"});
    EXPECT_EQ(r.exit_code, 0) << name;
    EXPECT_EQ(r.out, std::string(name) + " " + PROJECT_VERSION + "\n");
    EXPECT_EQ(r.err, "");
  }
}

// On Linux a write to /dev/full fails as on a full disk. A program that ignored the result of its
// writes would exit with 0 here although its output was lost.
TEST_F(WavetoolCli, AFailedWriteToStdoutIsAnError) {
  // The last line is compared, not the first: info on mixed.dfm also complains about the bad
  // image.
  struct stdout_case {
    std::vector<std::string> args;
    std::string last_err_line;
  };
  const std::string full = "No space left on device";
  const stdout_case cases[] = {
      {{"info", s_good->path()}, "wavetool info: write error: " + full},
      {{"info", dir() + "/mixed.dfm"}, "wavetool info: write error: " + full},
      {{"--help"}, "wavetool: write error: " + full},
      {{"--version"}, "wavetool: write error: " + full},
      {{"embed", "--help"}, "wavetool embed: write error: " + full},
      // Images and forms go out whole through the file writer, which names stdout "-";
      // its failure reads as stdout's own.
      {{"extract", dir() + "/two.dfm", "--component", "Snd", "-o", "-"},
       "wavetool extract: write error: " + full},
      {{"convert", dir() + "/two.dfm", "-"}, "wavetool convert: write error: " + full},
  };
  for (const auto& c : cases) {
    // The second field of run_options names the file that stdout is sent to.
    const auto r = run_program(WAVETOOL_PATH, c.args, run_options{{}, "/dev/full", {}});
    // For mixed.dfm the failed write outranks the bad image, which alone would give 1.
    EXPECT_EQ(r.exit_code, 2) << testing::PrintToString(c.args);
    EXPECT_TRUE(r.err.ends_with(c.last_err_line + "\n")) << r.err;
  }
}

} // namespace
