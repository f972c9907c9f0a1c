// wavetool info for scripts: --json read back by a JSON parser, and -f FIELD.
#include "form_builder.h"
#include "run_program.h"
#include "scratch_dir.h"
#include "wav_builder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>

namespace {

using namespace test_support;
using nlohmann::json;

// Checks the two ways wavetool info serves scripts: --json, whose output goes through a real JSON
// parser, and -f, which prints bare values. SetUp writes one small file for each condition, such
// as a cut data chunk, a zero sample rate or a form with a broken image, and leaves one path
// without a file. Tests pass these paths in a chosen order and look up the results by position, so
// arguments and expectations have to change together.
program_result wavetool(const std::vector<std::string>& args) { return run_program(WAVETOOL_PATH, args); }

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before wavetool is started on it.
void write(const std::string& path, const bytes& b) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

class WavetoolInfoForScripts : public testing::Test {
protected:
  void SetUp() override {
    write(stereo, pcm_wav({1, 2, 44100, 176400, 4, 16}, pattern(40)));
    // The data chunk claims 100 bytes and 10 follow, which keeps WaveSize and WaveSizeHeld apart.
    write(cut, riff("WAVE", {fmt_chunk({}), chunk_declaring("data", 100, pattern(10))}));
    write(no_rate, pcm_wav({1, 1, 0, 0, 1, 8}, pattern(10)));
    write(text, to_bytes("not a wave"));
    write(placed, test_data("forms/wave_at_16_24.dfm"));
    // Stands in the form as the image of component Bad, which still gets its object, with its name
    // and fields, when the image is refused.
    const bytes bad = to_bytes("no RIFF here");
    form mixed;
    mixed.signature().header("TForm", "Form1").end();
    mixed.header("TWave", "Bad").name("WaveData").binary(wave_data(static_cast<std::int32_t>(bad.size()), bad)).end().end();
    mixed.end().end();
    write(mixed_form, mixed);
  }
  // Declared before the paths, whose initialisers use it.
  scratch_dir dir;
  const std::string stereo = dir / "stereo.wav", cut = dir / "cut.wav", no_rate = dir / "norate.wav",
                    text = dir / "text.wav", placed = dir / "placed.dfm", mixed_form = dir / "mixed.dfm",
                    missing = dir / "missing.wav";
};

TEST_F(WavetoolInfoForScripts, JsonIsOneArrayWithAnObjectPerFileOrComponent) {
  // The order of the arguments fixes the indices used below. In the other tests missing gives exit
  // code 2, and text and mixed_form give 1, so the call as a whole reports the highest.
  auto r = wavetool({"info", "--json", stereo, placed, cut, no_rate, text, missing, mixed_form});
  EXPECT_EQ(r.exit_code, 2) << r.err;
  // accept turns bad JSON into a test failure that shows the output, where parse would throw.
  ASSERT_TRUE(json::accept(r.out)) << r.out;
  const auto doc = json::parse(r.out);
  ASSERT_TRUE(doc.is_array());
  ASSERT_EQ(doc.size(), 7u) << r.out;

  const auto& s = doc[0];
  EXPECT_EQ(s["file"], stereo);
  EXPECT_FALSE(s.contains("component"));
  EXPECT_EQ(s["AvgBytesPerSecond"], 176400);
  EXPECT_EQ(s["Channels"], 2);
  EXPECT_EQ(s["SamplesPerSecond"], 44100);
  EXPECT_EQ(s["WaveSize"], 40);
  EXPECT_EQ(s["HasWaveData"], true);
  EXPECT_EQ(s["Loop"], false);
  EXPECT_EQ(s["Volume"], 100);
  EXPECT_EQ(s["WaveLoadFile"], "");
  EXPECT_EQ(s["Encoding"], "PCM");
  EXPECT_DOUBLE_EQ(s["Duration"].get<double>(), 0.000227);
  // JSON has WaveSizeHeld even when it equals WaveSize; the plain listing of such a file leaves it
  // out.
  EXPECT_EQ(s["WaveSizeHeld"], 40);
  EXPECT_EQ(s["warnings"], json::array());
  EXPECT_TRUE(s["error"].is_null());

  const auto& p = doc[1];
  EXPECT_EQ(p["file"], placed);
  EXPECT_EQ(p["component"], "Wave1");
  EXPECT_EQ(p["Left"], 16);
  EXPECT_EQ(p["Top"], 24);

  EXPECT_EQ(doc[2]["WaveSize"], 100);
  EXPECT_EQ(doc[2]["WaveSizeHeld"], 10);
  EXPECT_EQ(doc[2]["warnings"], json::array({"data chunk claims 100 bytes, file holds 10"}));

  // An unknown duration is null rather than 0, and the reason goes into a key of its own.
  EXPECT_TRUE(doc[3]["Duration"].is_null());
  EXPECT_EQ(doc[3]["DurationUnknown"], "the sample rate is 0");

  // A file that failed has its reason and no fields; a component whose image failed keeps them.
  EXPECT_EQ(doc[4], json({{"file", text}, {"warnings", json::array()}, {"error", "Not a valid Wave File"}}));
  EXPECT_EQ(doc[5], json({{"file", missing}, {"warnings", json::array()}, {"error", "No such file or directory"}}));
  EXPECT_EQ(doc[6]["component"], "Bad");
  EXPECT_EQ(doc[6]["error"], "Not a valid Wave File");
  EXPECT_EQ(doc[6]["HasWaveData"], false);

  // The reasons still reach stderr, as without --json.
  EXPECT_NE(r.err.find("wavetool info: " + missing + ": No such file or directory\n"), std::string::npos) << r.err;
}

TEST_F(WavetoolInfoForScripts, JsonOfAFailedFileOrAFormWithoutTWaveStillHasItsObject) {
  auto r = wavetool({"info", "--json", missing});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(json::parse(r.out).size(), 1u);
  // A form without a TWave is no failure: exit code 0, a null error and the reason as a warning.
  write(dir / "empty.dfm", to_bytes("object Form1: TForm\nend\n"));
  r = wavetool({"info", "--json", dir / "empty.dfm"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The / binds tighter than +, so the path is complete before it is pasted between the raw
  // strings. It is pasted unescaped, which works as long as the scratch path has no quote or
  // backslash.
  EXPECT_EQ(json::parse(r.out), json::parse(R"([{"file": ")" + dir / "empty.dfm" +
                                            R"(", "warnings": ["holds no TWave"], "error": null}])"));
}

// File names hold any byte but NUL and '/'; the document must stay valid JSON all the same.
TEST_F(WavetoolInfoForScripts, JsonEscapesEveryFileName) {
  struct name_case {
    const char* label;
    std::string name;
    std::string as_parsed; // what the parser must give back
  };
  // Each byte that is not part of valid UTF-8 becomes one U+FFFD, the bytes EF BF BD: E9 gives
  // one, the cut E2 99 gives two, and the surrogate ED A0 80 gives three. Valid sequences and
  // control bytes come back unchanged.
  const name_case cases[] = {
      {"quote and backslash", "a \"b\" \\c.wav", "a \"b\" \\c.wav"},
      {"control bytes", "tab\tnew\nline\x01\x1f\x7f.wav", "tab\tnew\nline\x01\x1f\x7f.wav"},
      {"UTF-8", "ch\xc3\xa4nson \xe2\x99\xab \xf0\x9f\x8e\xb5.wav", "ch\xc3\xa4nson \xe2\x99\xab \xf0\x9f\x8e\xb5.wav"},
      {"Latin-1 byte", "caf\xe9.wav", "caf\xef\xbf\xbd.wav"},
      {"cut sequence and surrogate", "x\xe2\x99 \xed\xa0\x80.wav", "x\xef\xbf\xbd\xef\xbf\xbd \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd.wav"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto path = dir / c.name;
    write(path, pcm_wav({}, pattern(8)));
    auto r = wavetool({"info", "--json", path});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    ASSERT_TRUE(json::accept(r.out)) << r.out;
    EXPECT_EQ(json::parse(r.out)[0]["file"], dir / c.as_parsed);
  }
}

TEST_F(WavetoolInfoForScripts, FieldPrintsOneValueALine) {
  struct field_case {
    std::vector<std::string> args;
    int exit_code;
    std::string out;
  };
  // Field names match without regard to case. A blank value still takes its line, so WaveLoadFile
  // gives a lone newline without the quotes of the full listing. A file that fails gives no line,
  // so output lines and arguments need not pair up.
  const field_case cases[] = {
      {{"-f", "SamplesPerSecond", stereo}, 0, "44100\n"},
      {{"-f", "samplespersecond", stereo, no_rate}, 0, "44100\n0\n"},
      {{"--field", "Duration", stereo, no_rate}, 0, "0.000227\nunknown (the sample rate is 0)\n"},
      {{"--field=Encoding", stereo, placed}, 0, "PCM\nPCM\n"},
      {{"-f", "Left", stereo, placed}, 0, "0\n16\n"},
      {{"-f", "WaveSizeHeld", cut}, 0, "10\n"},
      {{"-f", "WaveLoadFile", stereo}, 0, "\n"},
      {{"-f", "Loop", stereo}, 0, "False\n"},
      // A file that fails prints nothing; a component whose image is no RIFF file has no encoding.
      {{"-f", "Channels", text, stereo}, 1, "2\n"},
      {{"-f", "Encoding", mixed_form}, 1, "\n"},
      // The last -f given wins.
      {{"-f", "Channels", "-f", "BitsPerSample", stereo}, 0, "16\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"info"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(testing::PrintToString(args));
    auto r = wavetool(args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
}

TEST_F(WavetoolInfoForScripts, WrongFieldOrBothFormsAreUsageErrors) {
  auto r = wavetool({"info", "-f", "Colour", stereo});
  EXPECT_EQ(r.exit_code, 64);
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
            "wavetool info: unknown field 'Colour'; the fields are AvgBytesPerSecond, BitsPerSample, BlockAlign, "
            "Channels, HasWaveData, SamplesPerSecond, WaveSize, WaveLoadFile, Loop, Volume, Left, Top, Encoding, Duration, "
            "WaveSizeHeld");
  r = wavetool({"info", "--json", "-f", "Channels", stereo});
  EXPECT_EQ(r.exit_code, 64);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(wavetool({"info", "-f"}).exit_code, 64);
}

} // namespace
