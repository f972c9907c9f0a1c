// wavetool play with several sounds: files, and the TWave components of a form, play one
// after another, and a failure among them decides the exit status without stopping the
// rest. ALSA writes into a FIFO that the test reads, so that every sound is seen, in order.
#include "alsa_sandbox.h"
#include "run_program.h"
#include "scratch_dir.h"
#include "wav_builder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace test_support;

// Inherited by every wavetool this test starts.
const std::string& fifo = route_alsa(alsa_route::CaptureFifo);
const format s16_stereo{1, 2, 8000, 32000, 4, 16};

struct in_turn_case {
  const char* name;
  std::vector<std::string> files; // a, c: sounds; b.txt: no wave; missing: no file; form: a then c
  int exit_code;
  std::vector<std::string> err_lines; // after "wavetool play: "
  bool played_twice = false;         // a and c, then a and c again
};
void PrintTo(const in_turn_case& c, std::ostream* os) { *os << c.name; }

class WavetoolPlayInTurn : public testing::TestWithParam<in_turn_case> {
protected:
  void SetUp() override {
    write(dir / "a.wav", pcm_wav(s16_stereo, first));
    write(dir / "c.wav", pcm_wav(s16_stereo, second));
    write(dir / "b.txt", to_bytes("no sound here"));
    ASSERT_EQ(run_program(WAVETOOL_PATH, {"embed", "-o", dir / "form.dfm", dir / "a.wav", dir / "c.wav"}).exit_code, 0);
  }
  static void write(const std::string& path, const bytes& b) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  std::string path(const std::string& name) const { return name == "missing" ? dir / "missing.wav" : dir / name; }
  const bytes first = pattern(4 * 400, 41), second = pattern(4 * 600, 42);
  scratch_dir dir;
};

TEST_P(WavetoolPlayInTurn, EachPlaysAfterTheOtherAndTheWorstStatusDecides) {
  const auto& c = GetParam();
  std::vector<std::string> args{"play"};
  for (const auto& f : c.files)
    args.push_back(path(f));
  fifo_reader reader(fifo);
  started_program wavetool(WAVETOOL_PATH, args);
  bytes expected = first;
  append(expected, second);
  if (c.played_twice)
    append(expected, bytes(expected));
  bytes got = reader.read_at_least(expected.size());
  append(got, reader.read_until_closed()); // anything played beyond them
  const auto r = wavetool.wait();
  EXPECT_EQ(r.exit_code, c.exit_code);
  std::string err;
  for (const auto& line : c.err_lines) {
    std::string l = line;
    if (const auto at = l.find("{dir}"); at != std::string::npos)
      l.replace(at, 5, dir.str());
    err += "wavetool play: " + l + "\n";
  }
  EXPECT_EQ(r.err, err);
  EXPECT_EQ(got, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, WavetoolPlayInTurn,
    testing::Values(in_turn_case{"TwoFiles", {"a.wav", "c.wav"}, 0, {}},
                    in_turn_case{"ATextFileBetween", {"a.wav", "b.txt", "c.wav"}, 1, {"{dir}/b.txt: Not a valid Wave File"}},
                    in_turn_case{"AMissingFileIsWorse",
                                 {"a.wav", "missing", "b.txt", "c.wav"},
                                 2,
                                 {"{dir}/missing.wav: No such file or directory", "{dir}/b.txt: Not a valid Wave File"}},
                    in_turn_case{"EachTWaveOfAForm", {"form.dfm"}, 0, {}},
                    in_turn_case{"AFormThenFiles", {"form.dfm", "a.wav", "c.wav"}, 0, {}, true}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
