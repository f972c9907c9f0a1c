// wavetool play as a user meets it: the sound reaches ALSA whole, and every way it
// cannot has its message and exit code.
#include "alsa_sandbox.h"
#include "form_builder.h"
#include "run_program.h"
#include "wav_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace test_support;

// Inherited by every wavetool this test starts.
const std::string& capture_file = route_alsa(alsa_route::CaptureFile);
const format s16_stereo{1, 2, 22050, 88200, 4, 16};

program_result wavetool(const std::vector<std::string>& args) { return run_program(WAVETOOL_PATH, args); }

TEST(WavetoolPlay, PlaysTheFileToTheEndAndSaysNothing) {
  const bytes samples = pattern(4 * 5000, 3);
  temp_file file(pcm_wav(s16_stereo, samples));
  auto r = wavetool({"play", file.path()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");
  auto got = take_capture(capture_file);
  EXPECT_EQ(got.rate, 22050u);
  EXPECT_EQ(got.channels, 2u);
  EXPECT_EQ(got.samples, samples);
}

TEST(WavetoolPlay, FileTWaveRejectsIsStillPlayedAndExitsOne) {
  const bytes samples = pattern(4 * 500, 4);
  temp_file file(riff("WAVE", {chunk("data", samples), fmt_chunk(s16_stereo)}));
  auto r = wavetool({"play", file.path()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "wavetool play: " + file.path() + ": Wave data chunk not found\n");
  EXPECT_EQ(take_capture(capture_file).samples, samples);
}

TEST(WavetoolPlay, EncodingThePlayerDoesNotTakeExitsThree) {
  temp_file file(pcm_wav({0x0161, 1, 8000, 4000, 256, 4}, pattern(512)));
  auto r = wavetool({"play", file.path()});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.err, "wavetool play: " + file.path() +
                       ": nothing was played: not a playable wave image: unknown (tag 0x0161) is not an encoding "
                       "the player knows\n");
  EXPECT_EQ(take_capture(capture_file).samples.size(), 0u);
}

// A compressed file, whole, cut inside its last block, damaged in its first block, and one
// of which nothing decodes.
TEST(WavetoolPlay, CompressedFilesPlayAndDamageIsAWarningOrExitThree) {
  const bytes ima = test_data("decoders/ima_adpcm_sox_mono.wav"); // two blocks of 256 bytes, 505 frames each
  const bytes reference = test_data("decoders/ima_adpcm_sox_mono.s16");

  struct play_case {
    const char* name;
    bytes file;
    int exit_code;
    std::string err;
    bytes played;
  };
  const play_case cases[] = {
      {"whole", ima, 0, "", reference},
      {"cut", bytes(ima.begin(), ima.end() - 6), 0,
       ": warning: data chunk claims 512 bytes, file holds 506\nwavetool play: {file}: warning: the last 250 bytes of "
       "the data are less than a whole block and were skipped\n",
       bytes(reference.begin(), reference.begin() + 2 * 505)},
      {"damaged", test_data("odd_files/ima_step_index_mono.wav"), 0,
       ": warning: block 1 (a step index of 200, above 88, taken as 0) was damaged and repaired\n",
       test_data("odd_files/ima_step_index_mono.s16")},
      {"nothing decodes", pcm_wav({0x0055, 2, 44100, 16000, 1152, 0}, bytes(5000, std::byte{0x11})), 3,
       ": nothing was played: the data holds no MPEG audio frame\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temp_file file(c.file);
    auto r = wavetool({"play", file.path()});
    EXPECT_EQ(r.exit_code, c.exit_code);
    std::string err = c.err.empty() ? "" : "wavetool play: " + file.path() + c.err;
    if (const auto at = err.find("{file}"); at != std::string::npos)
      err.replace(at, 6, file.path());
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(take_capture(capture_file).samples, c.played);
  }
}

TEST(WavetoolPlay, NoSoundDeviceExitsThreeWithOneLineOfItsOwn) {
  temp_file conf(to_bytes("pcm.default { type hw card \"NoSuchCardForWaveTests\" }\n"), "asound.conf");
  temp_file file(pcm_wav(s16_stereo, pattern(400)));
  const std::string saved = std::getenv("ALSA_CONFIG_PATH");
  setenv("ALSA_CONFIG_PATH", conf.path().c_str(), 1);
  auto r = wavetool({"play", file.path()});
  setenv("ALSA_CONFIG_PATH", saved.c_str(), 1);
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.err, "wavetool play: " + file.path() +
                       ": nothing was played: cannot open the sound device \"default\": No such device\n");
}

// A cut image is warned about wherever it comes from, and what it holds plays.
TEST(WavetoolPlay, ACutImageIsWarnedAboutFromAFileOrAForm) {
  const bytes samples = pattern(4 * 50, 6);
  temp_file file(riff("WAVE", {fmt_chunk(s16_stereo), chunk_declaring("data", 4000, samples)}), "cut.wav");
  const auto form = file.dir() + "/cut.dfm";
  auto embedded = wavetool({"embed", "-o", form, file.path()});
  ASSERT_EQ(embedded.exit_code, 0) << embedded.err;
  const std::string warning = ": warning: data chunk claims 4000 bytes, file holds 200\n";
  struct cut_case {
    std::string path, where;
  };
  for (const auto& c : {cut_case{file.path(), file.path()}, cut_case{form, form + ": Wave1"}}) {
    SCOPED_TRACE(c.path);
    auto r = wavetool({"play", c.path});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "wavetool play: " + c.where + warning);
    EXPECT_EQ(take_capture(capture_file).samples, samples);
  }
}

// -D and --device name the ALSA PCM, as aplay's -D does; "default" is left alone.
TEST(WavetoolPlay, DeviceOptionChoosesTheAlsaPcm) {
  const bytes samples = pattern(4 * 900, 5);
  temp_file file(pcm_wav(s16_stereo, samples));
  const std::vector<std::vector<std::string>> lines = {{"play", "-D", first_named_device, file.path()},
                                                       {"play", file.path(), "--device", second_named_device},
                                                       {"play", "--device=" + std::string(first_named_device), file.path()}};
  for (const auto& args : lines) {
    const std::string device = args[1] == "-D" ? args[2] : args[1] == file.path() ? args[3] : first_named_device;
    SCOPED_TRACE(device);
    auto r = wavetool(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(take_capture(named_device_capture(device)).samples, samples);
    EXPECT_EQ(take_capture(capture_file).samples.size(), 0u);
  }

  auto unknown = wavetool({"play", "-D", "no_such_pcm", file.path()});
  EXPECT_EQ(unknown.exit_code, 3);
  EXPECT_EQ(unknown.err, "wavetool play: " + file.path() +
                             ": nothing was played: unknown sound device no_such_pcm (see wavetool devices)\n");
  for (const auto& wrong : std::vector<std::vector<std::string>>{{"play", "-D", first_named_device, "--device",
                                                                  second_named_device, file.path()},
                                                                 {"play", "--device=", file.path()},
                                                                 {"play", file.path(), "-D"}}) {
    auto r = wavetool(wrong);
    EXPECT_EQ(r.exit_code, 64) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// A form file made by wavetool embed, binary or text, with two components.
class WavetoolPlayForm : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override {
    std::vector<std::string> args{"embed", "-o", form_path};
    if (GetParam())
      args.push_back("--text");
    args.push_back("Low=" + low_file.path());
    args.push_back("High=" + high_file.path());
    auto r = wavetool(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }
  const bytes low = pattern(4 * 700, 21), high = pattern(4 * 900, 22);
  temp_file low_file{pcm_wav(s16_stereo, low), "low.wav"}, high_file{pcm_wav(s16_stereo, high), "high.wav"};
  const std::string form_path = low_file.dir() + "/sounds.dfm";
};

TEST_P(WavetoolPlayForm, PlaysTheFirstTWaveOrTheOneNamed) {
  auto first = wavetool({"play", form_path});
  EXPECT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(take_capture(capture_file).samples, low);
  auto named = wavetool({"play", form_path, "--component", "High"});
  EXPECT_EQ(named.exit_code, 0) << named.err;
  EXPECT_EQ(take_capture(capture_file).samples, high);
}

TEST_P(WavetoolPlayForm, UnknownComponentIsAUsageError) {
  auto r = wavetool({"play", "--component", "Middle", form_path});
  EXPECT_EQ(r.exit_code, 64);
  EXPECT_NE(r.err.find("holds no TWave named Middle"), std::string::npos) << r.err;
  EXPECT_EQ(take_capture(capture_file).samples.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Forms, WavetoolPlayForm, ::testing::Bool(),
                         [](const auto& test) { return test.param ? "Text" : "Binary"; });

// One image in the form that does not parse keeps neither the others nor itself from playing.
TEST(WavetoolPlay, AFormWithABadImagePlaysEachOfItsSounds) {
  const bytes samples = pattern(4 * 300, 5);
  const bytes good = pcm_wav(s16_stereo, samples);
  const bytes bad = riff("WAVE", {chunk("data", samples), fmt_chunk(s16_stereo)});
  form f;
  f.signature().header("TForm", "Form1").end();
  for (const auto& [name, image] : {std::pair{"Bad", &bad}, std::pair{"Good", &good}}) {
    const auto value = wave_data(static_cast<std::int32_t>(image->size()), *image);
    f.header("TWave", name).name("WaveData").binary(value).end().end();
  }
  f.end();
  temp_file file(f.data(), "mixed.dfm");

  auto r = wavetool({"play", file.path(), "--component", "good"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(take_capture(capture_file).samples, samples);
  r = wavetool({"play", file.path()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "wavetool play: " + file.path() + ": Bad: Wave data chunk not found\n");
  EXPECT_EQ(take_capture(capture_file).samples, samples);
}

TEST(WavetoolPlay, ComponentOptionNeedsAFormFile) {
  temp_file file(pcm_wav(s16_stereo, pattern(400)));
  auto r = wavetool({"play", file.path(), "--component", "Wave1"});
  EXPECT_EQ(r.exit_code, 64);
  EXPECT_NE(r.err.find("--component is for form files"), std::string::npos) << r.err;
}

TEST(WavetoolPlay, MissingFileExitsTwo) {
  auto r = wavetool({"play", "/nonexistent/sound.wav"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("/nonexistent/sound.wav"), std::string::npos) << r.err;
}

TEST(WavetoolPlay, HelpAndUsage) {
  auto help = wavetool({"play", "--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("Usage: wavetool play FILE [--component NAME]"), std::string::npos);
  EXPECT_NE(wavetool({"--help"}).out.find("  play FILE [--component NAME]"), std::string::npos);
  EXPECT_EQ(wavetool({"play"}).exit_code, 64);
  EXPECT_EQ(wavetool({"play", "a.wav", "b.wav"}).exit_code, 64);
  EXPECT_EQ(wavetool({"play", "--loud", "a.wav"}).exit_code, 64);
  EXPECT_EQ(wavetool({"play", "a.dfm", "--component"}).exit_code, 64);
}

} // namespace
