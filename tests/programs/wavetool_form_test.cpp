// wavetool embed, extract, convert and info on form files, as a user meets them.
#include "run_program.h"
#include "wav_builder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace test_support;

// Drives the built wavetool binary through its form commands and checks exit codes, messages and
// the files left on disk. The fixture makes two source waves, and in_dir puts the outputs beside
// the first. Tests chain commands: embed makes a form, then info, extract or convert reads it, so
// a step whose output later steps need is checked with ASSERT. Files are compared byte for byte,
// so a changed header fails as surely as wrong samples.
program_result wavetool(const std::vector<std::string>& args) { return run_program(WAVETOOL_PATH, args); }

class WavetoolForms : public testing::Test {
protected:
  const bytes mono = pcm_wav({}, pattern(10));
  // Ten frames: 40 bytes at a block align of 4, which is 2 channels of 16 bits, and 44100 * 4
  // gives the 176400 bytes a second.
  const bytes stereo = pcm_wav({1, 2, 44100, 176400, 4, 16}, pattern(40));
  // Members are initialised in the order they are declared, so the images must stay above the
  // files made from them.
  temp_file a{mono, "a.wav"};
  temp_file b{stereo, "b.wav"};
  std::string in_dir(const std::string& name) const { return a.dir() + "/" + name; }
};

TEST_F(WavetoolForms, EmbedThenExtractGivesBackEachFileByteForByte) {
  for (bool text : {false, true}) {
    const auto form = in_dir(text ? "f.txt" : "f.dfm");
    // The first file is given no name and is found below as Wave1; the second is named by the Snd=
    // prefix.
    std::vector<std::string> args{"embed", "-o", form, a.path(), "Snd=" + b.path()};
    if (text)
      args.push_back("--text");
    auto r = wavetool(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(wavetool({"extract", form, "--component", "Wave1", "-o", in_dir("1.wav")}).exit_code, 0);
    ASSERT_EQ(wavetool({"extract", form, "--component", "Snd", "-o", in_dir("2.wav")}).exit_code, 0);
    EXPECT_EQ(read_file(in_dir("1.wav")), mono);
    EXPECT_EQ(read_file(in_dir("2.wav")), stereo);
  }
}

// Each wave in a place of its own, where the designer would have dropped it.
TEST_F(WavetoolForms, InfoPrintsOneBlockPerWaveEachInItsOwnPlace) {
  ASSERT_EQ(wavetool({"embed", "-o", in_dir("f.dfm"), a.path(), b.path()}).exit_code, 0);
  auto r = wavetool({"info", in_dir("f.dfm")});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // Duration is data bytes over block align over rate, to six decimals: 10 / 1 / 8000 is 0.00125,
  // and 40 / 4 / 44100 is 0.000227. The second wave's Left is 48 more than the first's, with the
  // same Top.
  EXPECT_EQ(r.out, "[Wave1]\nAvgBytesPerSecond = 8000\nBitsPerSample = 8\nBlockAlign = 1\nChannels = 1\n"
                   "HasWaveData = True\nSamplesPerSecond = 8000\nWaveSize = 10\nWaveLoadFile = ''\nLoop = False\nVolume = 100\n"
                   "Left = 16\nTop = 16\nEncoding = PCM\nDuration = 0.00125\n"
                   "\n[Wave2]\nAvgBytesPerSecond = 176400\nBitsPerSample = 16\nBlockAlign = 4\nChannels = 2\n"
                   "HasWaveData = True\nSamplesPerSecond = 44100\nWaveSize = 40\nWaveLoadFile = ''\nLoop = False\nVolume = 100\n"
                   "Left = 64\nTop = 16\nEncoding = PCM\nDuration = 0.000227\n");
}

TEST_F(WavetoolForms, ConvertGoesToTextAndBackToTheSameBytes) {
  ASSERT_EQ(wavetool({"embed", "-o", in_dir("f.dfm"), a.path()}).exit_code, 0);
  ASSERT_EQ(wavetool({"convert", in_dir("f.dfm"), in_dir("f.txt")}).exit_code, 0);
  // A text form opens with the word object, so its first byte tells that convert did not just copy
  // the binary.
  EXPECT_EQ(read_file(in_dir("f.txt"))[0], std::byte{'o'});
  ASSERT_EQ(wavetool({"convert", in_dir("f.txt"), in_dir("g.dfm")}).exit_code, 0);
  EXPECT_EQ(read_file(in_dir("g.dfm")), read_file(in_dir("f.dfm")));
}

// A text form as a Windows editor saves it, with a UTF-8 byte-order mark, is a form.
TEST_F(WavetoolForms, ATextFormWithAByteOrderMarkIsReadAsOne) {
  ASSERT_EQ(wavetool({"embed", "--text", "-o", in_dir("plain.txt"), a.path()}).exit_code, 0);
  auto marked = to_bytes("\xEF\xBB\xBF");
  const auto plain = read_file(in_dir("plain.txt"));
  marked.insert(marked.end(), plain.begin(), plain.end());
  temp_file bom(marked, "bom.txt");
  auto info = wavetool({"info", bom.path()});
  EXPECT_EQ(info.exit_code, 0) << info.err;
  // The outputs must match though the files have different names, so info on a form prints no file
  // name and the mark adds nothing.
  EXPECT_EQ(info.out, wavetool({"info", in_dir("plain.txt")}).out);
  auto converted = wavetool({"convert", bom.path(), in_dir("bom.dfm")});
  ASSERT_EQ(converted.exit_code, 0) << converted.err;
  ASSERT_EQ(wavetool({"convert", in_dir("bom.dfm"), in_dir("back.txt")}).exit_code, 0);
  // Going through binary drops the mark: the text that comes back equals the form without it.
  EXPECT_EQ(read_file(in_dir("back.txt")), plain);
}

// The hand-made form with Wave1 placed at left 16, top 24, as binary and as text.
TEST_F(WavetoolForms, APlacedWaveKeepsItsPositionInEveryCommand) {
  const auto binary = test_data("forms/wave_at_16_24.dfm");
  const auto text = test_data("forms/wave_at_16_24.txt");
  temp_file dfm(binary, "placed.dfm");
  temp_file txt(text, "placed.txt");
  for (const auto* in : {&dfm, &txt}) {
    auto info = wavetool({"info", in->path()});
    EXPECT_EQ(info.exit_code, 0) << info.err;
    EXPECT_EQ(info.out, "[Wave1]\nAvgBytesPerSecond = 8000\nBitsPerSample = 8\nBlockAlign = 1\nChannels = 1\n"
                        "HasWaveData = True\nSamplesPerSecond = 8000\nWaveSize = 0\nWaveLoadFile = ''\nLoop = False\nVolume = 100\n"
                        "Left = 16\nTop = 24\nEncoding = PCM\nDuration = 0\n");
    const auto image = in_dir("image.wav");
    // No --component is needed while the form holds a single wave; RefusalsSayWhyAndLeaveNoOutput
    // has the case with two.
    ASSERT_EQ(wavetool({"extract", in->path(), "-o", image}).exit_code, 0);
    EXPECT_EQ(read_file(image), pcm_wav({}, {}));
  }
  ASSERT_EQ(wavetool({"convert", dfm.path(), in_dir("to.txt")}).exit_code, 0);
  EXPECT_EQ(read_file(in_dir("to.txt")), text);
  ASSERT_EQ(wavetool({"convert", txt.path(), in_dir("to.dfm")}).exit_code, 0);
  EXPECT_EQ(read_file(in_dir("to.dfm")), binary);
}

// The exit code tells the kinds of refusal apart: 1 for a file that is no wave, 2 for a form whose
// property is refused, 64 for a wrong command line.
TEST_F(WavetoolForms, RefusalsSayWhyAndLeaveNoOutput) {
  temp_file bad(to_bytes("not a wave"), "bad.wav");
  auto not_wave = wavetool({"embed", "-o", in_dir("x.dfm"), bad.path()});
  EXPECT_EQ(not_wave.exit_code, 1);
  EXPECT_NE(not_wave.err.find("Not a valid Wave File"), std::string::npos) << not_wave.err;
  EXPECT_FALSE(std::filesystem::exists(in_dir("x.dfm")));

  // WaveLoadFile names a wave that exists, so the refusal is for the property itself and not for a
  // missing file.
  temp_file hostile(to_bytes("object F: TForm\n  object W: TWave\n    WaveLoadFile = '" + a.path() + "'\n  end\nend\n"),
                    "hostile.txt");
  auto refused = wavetool({"info", hostile.path()});
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_NE(refused.err.find("W.WaveLoadFile"), std::string::npos) << refused.err;
  EXPECT_EQ(refused.out, "");

  ASSERT_EQ(wavetool({"embed", "-o", in_dir("two.dfm"), a.path(), b.path()}).exit_code, 0);
  auto ambiguous = wavetool({"extract", in_dir("two.dfm"), "-o", in_dir("out.wav")});
  EXPECT_EQ(ambiguous.exit_code, 64);
  EXPECT_FALSE(std::filesystem::exists(in_dir("out.wav")));
  // Two components of one name could not be told apart by --component, so a repeated name is a
  // usage error.
  EXPECT_EQ(wavetool({"embed", "-o", in_dir("dup.dfm"), "S=" + a.path(), "S=" + b.path()}).exit_code, 64);
}

TEST(WavetoolFormHelp, EverySubcommandHasHelp) {
  for (const char* cmd : {"embed", "extract", "convert"}) {
    auto r = wavetool({cmd, "--help"});
    EXPECT_EQ(r.exit_code, 0) << cmd;
    EXPECT_NE(r.out.find(std::string("Usage: wavetool ") + cmd), std::string::npos) << cmd;
    EXPECT_EQ(wavetool({cmd}).exit_code, 64) << cmd;
  }
}

} // namespace
