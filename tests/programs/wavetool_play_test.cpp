// wavetool play as a user meets it: the sound reaches ALSA whole, and every way it
// cannot has its message and exit code.
#include "alsa_sandbox.h"
#include "form_builder.h"
#include "run_program.h"
#include "wav_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

using namespace test_support;

// Inherited by every wavetool this test starts.
const std::string& capture_file = route_alsa(alsa_route::CaptureFile);
// The byte rate and frame size follow from the rest: 2 channels of 16 bits make a 4-byte frame,
// and 22050 frames a second make 88200 bytes. Sample data for this format is therefore sized as 4
// times a frame count, so that it ends on a whole frame.
const format s16_stereo{1, 2, 22050, 88200, 4, 16};

// The child takes the environment as it stands at the call, so a test that changes a variable such
// as ALSA_CONFIG_PATH must do so before calling this and put it back afterwards.
program_result wavetool(const std::vector<std::string>& args) { return run_program(WAVETOOL_PATH, args); }

TEST(WavetoolPlay, PlaysTheFileToTheEndAndSaysNothing) {
  const bytes samples = pattern(4 * 5000, 3);
  temp_file file(pcm_wav(s16_stereo, samples));
  auto r = wavetool({"play", file.path()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");
  // The capture also carries the rate and channel count, checked here because right samples sent
  // at a wrong rate would still compare equal.
  auto got = take_capture(capture_file);
  EXPECT_EQ(got.rate, 22050u);
  EXPECT_EQ(got.channels, 2u);
  EXPECT_EQ(got.samples, samples);
}

// Images TWave's parser refuses and the player reads all the same play as a sound does,
// with a warning that says so (and the player's own warning where it read them otherwise).
TEST(WavetoolPlay, FileTWaveRefusesButThePlayerReadsPlaysWithAWarning) {
  const bytes samples = pattern(4 * 500, 4);
  struct refused_case {
    const char* name;
    bytes file;
    std::string err; // after "wavetool play: FILE: "
  };
  // The parser's own reason goes between these two halves, so each case below spells out only that
  // reason.
  const std::string refused = "warning: TWave's parser refuses it (";
  const std::string played = "), but the player plays it\n";
  // The same samples sit in every image, so one comparison serves all cases. In the last, a RIFF
  // size of 20 leaves 8 bytes once the form type (4) and the first chunk header (8) are counted,
  // so the declared end falls inside the format chunk, ahead of the data chunk. That case expects
  // two warning lines, the parser's and then the player's.
  const refused_case cases[] = {
      {"format after data", riff("WAVE", {chunk("data", samples), fmt_chunk(s16_stereo)}),
       refused + "Wave data chunk not found" + played},
      {"RF64", rf64("RF64", fmt_chunk(s16_stereo), samples, 0, samples.size()), refused + "Not a valid Wave File" + played},
      {"BW64", rf64("BW64", fmt_chunk(s16_stereo), samples, 0, samples.size()), refused + "Not a valid Wave File" + played},
      {"RIFF size 20", riff_declaring(20, "WAVE", {fmt_chunk(s16_stereo), chunk("data", samples)}),
       refused + "Wave data chunk not found" + played + "wavetool play: {file}: warning: the RIFF header declares 20 bytes, "
                 "fewer than its chunks hold; they were read to the end of the file\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temp_file file(c.file);
    auto r = wavetool({"play", file.path()});
    EXPECT_EQ(r.exit_code, 0);
    std::string err = "wavetool play: " + file.path() + ": " + c.err;
    // The path is known only once the temporary file exists, so the table holds a placeholder.
    // Just the first one is replaced, which is enough while no case has more than one.
    if (const auto at = err.find("{file}"); at != std::string::npos)
      err.replace(at, 6, file.path());
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(take_capture(capture_file).samples, samples);
  }
}

TEST(WavetoolPlay, EncodingThePlayerDoesNotTakeExitsThree) {
  // The 512 bytes fill two whole blocks of 256, so the format tag is what the player turns down,
  // not a cut or empty data chunk.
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
  const bytes reference = test_data("decoders/ima_adpcm_sox_mono.s16"); // 1010 frames, of which the fact keeps 800
  // A mono 16-bit frame takes 2 bytes, so 800 frames are the first 1600 bytes. The input must hold
  // at least n frames, since the end iterator is not checked.
  const auto first_frames = [](const bytes& mono, std::size_t n) { return bytes(mono.begin(), mono.begin() + 2 * static_cast<std::ptrdiff_t>(n)); };

  struct play_case {
    const char* name;
    bytes file;
    int exit_code;
    std::string err;
    bytes played;
  };
  // The cut takes 6 bytes off the second block: 512 - 6 = 506 in all and 506 - 256 = 250 in that
  // block. After its 4-byte header, which carries one sample, 246 bytes give 492 more, so 505 +
  // 493 = 998 frames still decode and the 800 that the fact chunk keeps are all there. In the last
  // case the repeated byte 0x11 can never form the run of set bits that starts an MPEG frame.
  const play_case cases[] = {
      {"whole", ima, 0, "", first_frames(reference, 800)},
      {"cut", bytes(ima.begin(), ima.end() - 6), 0,
       ": warning: data chunk claims 512 bytes, file holds 506\nwavetool play: {file}: warning: the last block is cut "
       "short to 250 of its 256 bytes, and what it holds plays\n",
       first_frames(reference, 800)},
      {"damaged", test_data("odd_files/ima_step_index_mono.wav"), 0,
       ": warning: block 1 (a step index of 200, above 88, taken as 0) was damaged and repaired\n",
       first_frames(test_data("odd_files/ima_step_index_mono.s16"), 800)},
      {"nothing decodes", pcm_wav({0x0055, 2, 44100, 16000, 1152, 0}, bytes(5000, std::byte{0x11})), 3,
       ": nothing was played: the data holds no MPEG audio frame\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temp_file file(c.file);
    auto r = wavetool({"play", file.path()});
    EXPECT_EQ(r.exit_code, c.exit_code);
    // An empty entry means that stderr stays empty, so the prefix is added only where a message is
    // expected. The entries begin with the colon that follows the path.
    std::string err = c.err.empty() ? "" : "wavetool play: " + file.path() + c.err;
    if (const auto at = err.find("{file}"); at != std::string::npos)
      err.replace(at, 6, file.path());
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(take_capture(capture_file).samples, c.played);
  }
}

TEST(WavetoolPlay, NoSoundDeviceExitsThreeWithOneLineOfItsOwn) {
  // This configuration makes the default PCM a hardware card that does not exist, so opening it
  // fails the same way whatever sound hardware the machine has.
  temp_file conf(to_bytes("pcm.default { type hw card \"NoSuchCardForWaveTests\" }\n"), "asound.conf");
  temp_file file(pcm_wav(s16_stereo, pattern(400)));
  // The variable must already be set at this point, because a std::string cannot be built from the
  // null pointer getenv returns for an unset one.
  const std::string saved = std::getenv("ALSA_CONFIG_PATH");
  setenv("ALSA_CONFIG_PATH", conf.path().c_str(), 1);
  // A file TWave rejects but the player takes is still said to have found no device.
  temp_file rejected(riff("WAVE", {chunk("data", pattern(400)), fmt_chunk(s16_stereo)}));
  auto r = wavetool({"play", file.path()});
  auto r_rejected = wavetool({"play", rejected.path()});
  // The old configuration comes back before any check, so the tests that follow in this process
  // reach the capture device again.
  setenv("ALSA_CONFIG_PATH", saved.c_str(), 1);
  EXPECT_EQ(r.exit_code, 3);
  const std::string no_device = ": nothing was played: cannot open the sound device \"default\": No such device\n";
  EXPECT_EQ(r.err, "wavetool play: " + file.path() + no_device);
  EXPECT_EQ(r_rejected.exit_code, 3);
  // The parser's warning is printed before the device is tried, so it comes first, and the failure
  // follows on a line with its own prefix. The exit code is that of the missing device.
  EXPECT_EQ(r_rejected.err, "wavetool play: " + rejected.path() +
                                ": warning: TWave's parser refuses it (Wave data chunk not found), but the player "
                                "plays it\nwavetool play: " +
                                rejected.path() + no_device);
}

// A cut image is warned about wherever it comes from, and what it holds plays.
TEST(WavetoolPlay, ACutImageIsWarnedAboutFromAFileOrAForm) {
  const bytes samples = pattern(4 * 50, 6);
  // The chunk header claims 4000 bytes over 50 frames of 4 bytes, which gives the 200 in the
  // warning.
  temp_file file(riff("WAVE", {fmt_chunk(s16_stereo), chunk_declaring("data", 4000, samples)}), "cut.wav");
  const auto form = file.dir() + "/cut.dfm";
  auto embedded = wavetool({"embed", "-o", form, file.path()});
  ASSERT_EQ(embedded.exit_code, 0) << embedded.err;
  const std::string warning = ": warning: data chunk claims 4000 bytes, file holds 200\n";
  struct cut_case {
    std::string path, where;
  };
  // For a form the warning names the component after the path. Wave1 is the name embed gave it, as
  // no NAME= was passed.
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
  struct device_case {
    std::vector<std::string> args;
    std::string device;
  };
  // The cases cover the short and the long option, the value as a separate word or after an equals
  // sign, and the option before or after the file.
  const device_case cases[] = {
      {{"play", "-D", first_named_device, file.path()}, first_named_device},
      {{"play", file.path(), "--device", second_named_device}, second_named_device},
      {{"play", "--device=" + std::string(first_named_device), file.path()}, first_named_device},
      // The last one given wins, under either name.
      {{"play", "-D", first_named_device, "--device", second_named_device, file.path()}, second_named_device},
      {{"play", "--device", second_named_device, file.path(), "-D", first_named_device}, first_named_device},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    auto r = wavetool(c.args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(take_capture(named_device_capture(c.device)).samples, samples);
    // Each named device has a capture of its own, so an empty default capture shows that the sound
    // went to the chosen device alone.
    EXPECT_EQ(take_capture(capture_file).samples.size(), 0u);
  }

  // A well-formed name that ALSA does not know is a playing failure (3), while an empty or absent
  // name, below, is a usage error (64).
  auto unknown = wavetool({"play", "-D", "no_such_pcm", file.path()});
  EXPECT_EQ(unknown.exit_code, 3);
  EXPECT_EQ(unknown.err, "wavetool play: " + file.path() +
                             ": nothing was played: unknown sound device no_such_pcm (see wavetool devices)\n");
  for (const auto& wrong : std::vector<std::vector<std::string>>{{"play", "--device=", file.path()},
                                                                 {"play", file.path(), "-D"}}) {
    auto r = wavetool(wrong);
    EXPECT_EQ(r.exit_code, 64) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// A form file made by wavetool embed, binary or text, with two components.
class WavetoolPlayForm : public ::testing::TestWithParam<bool> {
protected:
  // Runs before each test on a new fixture, so every test embeds its own form. The parameter picks
  // the text form when true and the binary form when false.
  void SetUp() override {
    std::vector<std::string> args{"embed", "-o", form_path};
    if (GetParam())
      args.push_back("--text");
    args.push_back("Low=" + low_file.path());
    args.push_back("High=" + high_file.path());
    auto r = wavetool(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }
  // The two sounds differ in length (2800 and 3600 bytes) and in pattern, so a capture of one
  // cannot pass for the other.
  const bytes low = pattern(4 * 700, 21), high = pattern(4 * 900, 22);
  // Members are initialized in the order they are declared: the samples must come before the files
  // built from them, and low_file before form_path, which uses its directory.
  temp_file low_file{pcm_wav(s16_stereo, low), "low.wav"}, high_file{pcm_wav(s16_stereo, high), "high.wav"};
  const std::string form_path = low_file.dir() + "/sounds.dfm";
};

// Without --component each TWave plays in turn (see wavetool_play_in_turn_test); the
// capture holds the last.
TEST_P(WavetoolPlayForm, PlaysTheOneNamed) {
  // The component was embedded as Low and is asked for as low, so this also checks that names
  // match without regard to case.
  auto named = wavetool({"play", form_path, "--component", "low"});
  EXPECT_EQ(named.exit_code, 0) << named.err;
  EXPECT_EQ(take_capture(capture_file).samples, low);
  auto all = wavetool({"play", form_path});
  EXPECT_EQ(all.exit_code, 0) << all.err;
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
  // The format chunk comes after the data chunk, the order TWave's parser refuses with the message
  // expected below.
  const bytes bad = riff("WAVE", {chunk("data", samples), fmt_chunk(s16_stereo)});
  form f;
  // In the binary form an end mark closes an object's properties and another closes its list of
  // children. This one ends the form's properties, each component in the loop writes both of its
  // own, and the one after the loop ends the form's children.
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
  // Naming the good component leaves the bad image out of the run, hence the 0 above. Playing the
  // whole form reports the bad one by component name and exits 1, whereas the same chunk order in
  // a plain file gives a warning and 0.
  r = wavetool({"play", file.path()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "wavetool play: " + file.path() + ": Bad: Wave data chunk not found\n");
  EXPECT_EQ(take_capture(capture_file).samples, samples);
}

// Neither is a wave image, and neither plays: each says so once, and they end alike.
TEST(WavetoolPlay, AnEmptyFileAndATextFileExitAlikeWithOneMessageEach) {
  struct not_a_wave_case {
    const char* name;
    bytes contents;
    std::string message;
  };
  const not_a_wave_case cases[] = {
      {"empty", {}, "the file is empty (Could not open Wave File)"},
      {"text", to_bytes("just some words\n"), "Not a valid Wave File"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temp_file file(c.contents);
    auto r = wavetool({"play", file.path()});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "wavetool play: " + file.path() + ": " + c.message + "\n");
    EXPECT_EQ(take_capture(capture_file).samples.size(), 0u);
  }
}

// The text form wavetool embed makes of the WAV file, with a property line added to its
// TWave, as a designer would store it.
bytes text_form_of(const temp_file& wav, const std::string& property_line) {
  const auto text_form = wav.dir() + "/embedded.txt";
  // A fatal ASSERT cannot be used in a function that returns a value, so a failed embed is
  // recorded here and the function goes on.
  EXPECT_EQ(wavetool({"embed", "--text", "-o", text_form, wav.path()}).exit_code, 0);
  const auto text = read_file(text_form);
  std::string t(reinterpret_cast<const char*>(text.data()), text.size());
  // The line goes in front of the first WaveData property, so it must bring its own four-space
  // indent and newline. If the text has no such property, find gives npos and insert throws
  // std::out_of_range.
  t.insert(t.find("    WaveData"), property_line);
  return to_bytes(t);
}

// A form that stores Loop = True loops unless --once says otherwise; of --loop and
// --once the last one given wins.
TEST(WavetoolPlay, OncePlaysALoopingTWaveOnce) {
  const bytes samples = pattern(4 * 300, 43);
  temp_file wav(pcm_wav(s16_stereo, samples), "loop.wav");
  temp_file looping(text_form_of(wav, "    Loop = True\n"), "looping.txt");
  const auto form = wav.dir() + "/loop.dfm";
  ASSERT_EQ(wavetool({"convert", looping.path(), form}).exit_code, 0);
  // Confirms that the conversion kept the property. Without this check, a form that had lost Loop
  // would play once anyway and the cases below would prove nothing.
  ASSERT_EQ(wavetool({"info", "-f", "Loop", form}).out, "True\n");
  for (const auto& args : std::vector<std::vector<std::string>>{{"play", "--once", form},
                                                                {"play", "--loop", form, "--once"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    auto r = wavetool(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(take_capture(capture_file).samples, samples);
  }
}

// Stereo frames of one level, left positive, right negative unless given.
bytes level_frames(std::size_t frames, std::int16_t left, std::optional<std::int16_t> right = {}) {
  bytes b;
  for (std::size_t i = 0; i < frames; ++i) {
    put_u16(b, static_cast<std::uint16_t>(left));
    // The right channel defaults to the negated left. It can be given apart because clipping is
    // not symmetric: the limits are 32767 and -32768. The cast keeps the two's complement bits, so
    // -1000 is written as 0xFC18.
    put_u16(b, static_cast<std::uint16_t>(right.value_or(static_cast<std::int16_t>(-left))));
  }
  return b;
}

// --volume scales what plays, by a factor or in decibels, times the TWave's own Volume;
// above 1 the peaks clip, from the first frame on.
TEST(WavetoolPlay, VolumeScalesTheSoundAsAFactorOrInDecibels) {
  const std::size_t frames = 2000;
  temp_file file(pcm_wav(s16_stereo, level_frames(frames, 1000)), "level.wav");
  temp_file half(text_form_of(file, "    Volume = 50\n"), "half.txt");
  struct volume_case {
    std::vector<std::string> args;
    std::int16_t level;
    std::optional<std::int16_t> right = {};
  };
  // All levels start from 1000. -6.0206 dB is a factor of 10^(-6.0206/20), about 0.5, and +20 dB
  // is 10. A factor of 40 would give 40000 and -40000, which clip at the 16-bit limits. A repeated
  // option replaces the earlier one, giving 250 and not 25. The form's Volume of 50 halves the
  // sound, so with 1.5 it comes to 1000 * 1.5 * 0.5 = 750.
  const volume_case cases[] = {
      {{"--volume", "0.5", file.path()}, 500},
      {{"-v", "2", file.path()}, 2000},
      {{"--volume=-6.0206dB", file.path()}, 500},
      {{"--volume", "+20 DB", file.path()}, 10000},
      {{"--volume", "40", file.path()}, 32767, -32768},
      {{"--volume", "0", file.path()}, 0},
      {{"--volume", "0.1", "--volume", "0.25", file.path()}, 250},
      {{half.path()}, 500},
      {{"--volume", "1.5", half.path()}, 750},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"play"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(testing::PrintToString(args));
    auto r = wavetool(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const auto got = take_capture(capture_file).samples;
    EXPECT_EQ(got, level_frames(frames, c.level, c.right));
  }
  // These include a negative factor, text after the unit, a unit with no number, a value too large
  // for a double, and nan and a hexadecimal float, which the C library's strtod would accept.
  for (const char* wrong : {"loud", "-1", "-0.5dB5", "dB", "1e999", "nan", "0x1p3", ""}) {
    SCOPED_TRACE(wrong);
    auto r = wavetool({"play", "--volume", wrong, file.path()});
    EXPECT_EQ(r.exit_code, 64);
    // Only the first line of stderr is compared, so whatever a usage error prints after it is left
    // open.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "wavetool play: option '--volume' takes a factor (0.5, 2) or "
                                                  "decibels (-6dB), not '" + std::string(wrong) + "'");
    EXPECT_EQ(take_capture(capture_file).samples.size(), 0u);
  }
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
  EXPECT_NE(help.out.find("Usage: wavetool play [--component NAME] [--loop | --once]"), std::string::npos);
  EXPECT_NE(wavetool({"--help"}).out.find("  play [--component NAME]"), std::string::npos);
  // No file, an unknown option and an option without its value are all usage errors. The test
  // creates neither a.wav nor a.dfm: the command line is judged first, or a missing file would end
  // in 2.
  EXPECT_EQ(wavetool({"play"}).exit_code, 64);
  EXPECT_EQ(wavetool({"play", "--loud", "a.wav"}).exit_code, 64);
  EXPECT_EQ(wavetool({"play", "a.dfm", "--component"}).exit_code, 64);
}

} // namespace
