// wavetool info as a user meets it: output, messages and exit codes.
#include "run_program.h"
#include "wav_builder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace test_support;

// Runs wavetool info, and at the end embed, on files built in memory, and compares output,
// messages and exit codes. Two table-driven suites do most of the work. The first varies the
// format chunk and looks at the Encoding and Duration lines; the second varies how whole the file
// is and how its bytes arrive, by path, by named FIFO or by inherited pipe, and compares stdout
// and stderr exactly. For the pipes a second thread writes while wavetool reads, and it has to be
// joined before the test ends.
program_result wavetool(const std::vector<std::string>& args) { return run_program(WAVETOOL_PATH, args); }

TEST(WavetoolInfo, PrintsThePublishedPropertiesInOrder) {
  temp_file file(pcm_wav({1, 2, 44100, 176400, 4, 16}, pattern(12)));
  auto r = wavetool({"info", file.path()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // Three frames: 12 bytes / 4 / 44100 is 0.000068. A plain wave file gets no Left or Top lines,
  // which the blocks for components in a form have.
  EXPECT_EQ(r.out, "AvgBytesPerSecond = 176400\nBitsPerSample = 16\nBlockAlign = 4\nChannels = 2\n"
                   "HasWaveData = True\nSamplesPerSecond = 44100\nWaveSize = 12\nWaveLoadFile = ''\nLoop = False\nVolume = 100\n"
                   "Encoding = PCM\nDuration = 0.000068\n");
  EXPECT_EQ(r.err, "");
}


TEST(WavetoolInfo, UnreadableFileExitsTwoAndSaysWhy) {
  auto r = wavetool({"info", "/nonexistent/sound.wav"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("/nonexistent/sound.wav"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST(Wavetool, HelpAndUsageErrors) {
  auto help = wavetool({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("Usage: wavetool"), std::string::npos);
  auto info_help = wavetool({"info", "--help"});
  EXPECT_EQ(info_help.exit_code, 0);
  EXPECT_NE(info_help.out.find("Usage: wavetool info"), std::string::npos);
  EXPECT_EQ(wavetool({}).exit_code, 64);
  EXPECT_EQ(wavetool({"bogus"}).exit_code, 64);
  EXPECT_EQ(wavetool({"info"}).exit_code, 64);
}

} // namespace

namespace {

struct encoding_case {
  // Also becomes the end of the test's name, so it must be unique and hold only letters, digits
  // and underscores.
  const char* label;
  bytes file;
  std::string tail; // the lines after the published properties
};

// The first extra word is the count of extension bytes after it: {2, 505} is 2 bytes holding 505
// samples a block, and {22} announces the 22 bytes passed as more.
bytes format_with(const format& f, std::initializer_list<std::uint16_t> extra_words, const bytes& more = {}) {
  bytes body = fmt_body(f);
  for (auto w : extra_words)
    put_u16(body, w);
  append(body, more);
  return chunk("fmt ", body);
}

bytes fact(std::uint32_t samples) {
  bytes b;
  put_u32(b, samples);
  return chunk("fact", b);
}

// The sub-format GUID of WAVE_FORMAT_EXTENSIBLE for PCM: the tag, then the fixed tail.
bytes pcm_subformat() {
  // 2 + 4 + 4 + 12 bytes make the 22 that the extensible case declares; changing a field's width
  // here means changing that count too.
  bytes b;
  put_u16(b, 16);         // valid bits
  put_u32(b, 3);          // front left and right
  put_u32(b, 1);          // PCM
  for (int v : {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
    b.push_back(static_cast<std::byte>(v));
  return b;
}

class WavetoolInfoEncoding : public testing::TestWithParam<encoding_case> {};

TEST_P(WavetoolInfoEncoding, ComesFromTheImageAndTheDurationFromTheDataItHolds) {
  temp_file file(GetParam().file);
  auto r = wavetool({"info", file.path()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string last_property = "Loop = False\nVolume = 100\n";
  const auto tail = r.out.substr(r.out.find(last_property) + last_property.size());
  EXPECT_EQ(tail, GetParam().tail);
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, WavetoolInfoEncoding,
    testing::Values(
        encoding_case{"MuLaw", riff("WAVE", {fmt_chunk({7, 1, 8000, 8000, 1, 8}), chunk("data", pattern(80))}),
                      "Encoding = µ-law\nDuration = 0.01\n"},
        encoding_case{"ImaAdpcmFromFact",
                      riff("WAVE", {format_with({0x11, 1, 8000, 4055, 256, 4}, {2, 505}), fact(1000),
                                    chunk("data", pattern(512))}),
                      "Encoding = IMA ADPCM\nDuration = 0.125\n"},
        encoding_case{"GsmFromWholeBlocks",
                      riff("WAVE", {format_with({0x31, 1, 8000, 1625, 65, 0}, {2, 320}), chunk("data", pattern(150))}),
                      "Encoding = GSM 6.10\nDuration = 0.08\n"},
        encoding_case{"ImaWithoutBlockAlign",
                      riff("WAVE", {format_with({0x11, 1, 8000, 4055, 0, 4}, {2, 505}), chunk("data", pattern(512))}),
                      "Encoding = IMA ADPCM\nDuration = unknown (the block align is 0)\n"},
        encoding_case{"ImaBlockTooSmallForItsHeaders",
                      riff("WAVE", {format_with({0x11, 2, 8000, 4055, 6, 4}, {0}), chunk("data", pattern(512))}),
                      "Encoding = IMA ADPCM\nDuration = unknown (a block align of 6 is too small for the block "
                      "headers, and there is no fact chunk)\n"},
        encoding_case{"MpegWithoutFactHasNoDuration",
                      riff("WAVE", {format_with({0x55, 1, 44100, 16000, 1, 0}, {0}), chunk("data", pattern(100))}),
                      "Encoding = MPEG layer 3\nDuration = unknown (MPEG data says its length only in a fact chunk, "
                      "and there is none)\n"},
        encoding_case{"ExtensibleShowsItsSubformat",
                      riff("WAVE", {format_with({0xFFFE, 2, 44100, 176400, 4, 16}, {22}, pcm_subformat()),
                                    chunk("data", pattern(40))}),
                      "Encoding = PCM (extensible)\nDuration = 0.000227\n"},
        encoding_case{"UnknownTag",
                      riff("WAVE", {fmt_chunk({0x1234, 1, 8000, 8000, 1, 8}), chunk("data", pattern(8))}),
                      "Encoding = unknown (tag 0x1234)\nDuration = unknown (the encoding is not known)\n"}),
    [](const auto& test) { return std::string(test.param.label); });

// How a case's bytes reach wavetool.
enum class given_as { File, NamedFifo, ProcessSubstitution };

struct edge_case {
  const char* name;
  bytes file;
  given_as how;
  int exit_code;
  // stdout exactly, or for a PCM stereo file its properties then this tail.
  std::string out;
  std::string err; // "{}" stands for the name wavetool was given
};
// GoogleTest finds this by argument-dependent lookup and prints the name for a failing case
// instead of the struct's raw bytes.
void PrintTo(const edge_case& c, std::ostream* os) { *os << c.name; }

const format stereo{1, 2, 44100, 176400, 4, 16};

// Holds the lines for 2 channels, 16 bits and 176400 bytes a second as fixed text, so a case that
// uses it may vary just the three arguments. size is what the data chunk declares, not what the
// file holds.
std::string properties(std::int32_t rate, std::uint16_t align, std::int32_t size) {
  return "AvgBytesPerSecond = 176400\nBitsPerSample = 16\nBlockAlign = " + std::to_string(align) +
         "\nChannels = 2\nHasWaveData = True\nSamplesPerSecond = " + std::to_string(rate) +
         "\nWaveSize = " + std::to_string(size) + "\nWaveLoadFile = ''\nLoop = False\nVolume = 100\nEncoding = PCM\n";
}

// What TWave publishes of an image its parser refused.
const std::string unparsed = "AvgBytesPerSecond = 0\nBitsPerSample = 0\nBlockAlign = 0\nChannels = 0\nHasWaveData = "
                             "False\nSamplesPerSecond = 0\nWaveSize = 0\nWaveLoadFile = ''\nLoop = False\nVolume = 100\n";

// A writer for a FIFO, which gives up when no reader comes.
void feed(int fd, const bytes& b) {
  std::size_t done = 0;
  // write may take only part of what it is given, so the rest is offered again from done on.
  while (done < b.size()) {
    const auto n = write(fd, b.data() + done, b.size() - done);
    if (n <= 0)
      break;
    done += static_cast<std::size_t>(n);
  }
  // The reader sees the end of the file only once the write end is closed; for EmptyFifo this
  // close is all that happens.
  close(fd);
}

class WavetoolInfoEdge : public testing::TestWithParam<edge_case> {};

TEST_P(WavetoolInfoEdge, SaysWhatTheFileIsAndPrintsOnlyWhatItHolds) {
  const auto& c = GetParam();
  temp_file file(c.file);
  std::string name = file.path();
  std::thread writer;
  if (c.how == given_as::NamedFifo) {
    name = file.dir() + "/sound.fifo";
    // Each ASSERT in this test stands before the thread is started: returning with a joinable
    // thread would end the whole program through std::terminate.
    ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
    writer = std::thread([&] {
      // Opened once wavetool reads; without a reader the open fails and is tried again.
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      int fd = -1;
      // With O_NONBLOCK the open fails at once while nobody reads, where a plain open would block
      // for good, and the join with it, if wavetool never opened the FIFO.
      while ((fd = open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 &&
             std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (fd >= 0) {
        // Clears O_NONBLOCK again: a full pipe would otherwise make write fail, and feed would
        // stop there and cut the input short.
        fcntl(fd, F_SETFL, 0);
        feed(fd, c.file);
      }
    });
  }
  int pipe_fds[2] = {-1, -1};
  if (c.how == given_as::ProcessSubstitution) {
    // As a shell does: the read end is inherited, and named through /dev/fd.
    ASSERT_EQ(pipe(pipe_fds), 0);
    // Without the flag wavetool would inherit the write end too and, holding it open itself, never
    // reach the end of its input.
    fcntl(pipe_fds[1], F_SETFD, FD_CLOEXEC);
    name = "/dev/fd/" + std::to_string(pipe_fds[0]);
    writer = std::thread([&] { feed(pipe_fds[1], c.file); });
  }
  auto r = wavetool({"info", name});
  // Closed before the join: once the last read end is gone, a write no longer waits on a full
  // pipe, so the join cannot hang on it.
  if (pipe_fds[0] >= 0)
    close(pipe_fds[0]);
  if (writer.joinable())
    writer.join();

  EXPECT_EQ(r.exit_code, c.exit_code);
  EXPECT_EQ(r.out, c.out);
  std::string err = c.err;
  // The search goes on behind the inserted name, so a name that held {} itself would not be
  // replaced again. Rf64Cut has the mark twice.
  for (auto at = err.find("{}"); at != std::string::npos; at = err.find("{}", at + name.size()))
    err.replace(at, 2, name);
  EXPECT_EQ(r.err, err);
}

// A data chunk that claims 4000 bytes and holds 40.
const bytes cut = riff("WAVE", {fmt_chunk(stereo), chunk_declaring("data", 4000, pattern(40))});

// Durations go by the bytes held, not declared: Cut declares 4000 and holds 40, and 40 / 4 / 44100
// is 0.000227. WaveSizeHeld is printed where the two differ. Where TWave's parser refuses a file
// that the player plays, the properties are those of unparsed, but Encoding and Duration are still
// filled in, with a warning and exit code 0. Empty input and a missing data chunk exit with 1 and
// print nothing on stdout.
INSTANTIATE_TEST_SUITE_P(
    Files, WavetoolInfoEdge,
    testing::Values(
        edge_case{"Empty", {}, given_as::File, 1, "", "wavetool info: {}: the file is empty (Could not open Wave File)\n"},
        edge_case{"FailsToParse", riff("WAVE", {fmt_chunk({1, 1, 8000, 16000, 2, 16})}), given_as::File, 1, "",
                  "wavetool info: {}: Wave data chunk not found\n"},
        edge_case{"NamedFifo", pcm_wav(stereo, pattern(40)), given_as::NamedFifo, 0,
                  properties(44100, 4, 40) + "Duration = 0.000227\n", ""},
        edge_case{"ProcessSubstitution", pcm_wav(stereo, pattern(40)), given_as::ProcessSubstitution, 0,
                  properties(44100, 4, 40) + "Duration = 0.000227\n", ""},
        edge_case{"EmptyFifo", {}, given_as::NamedFifo, 1, "",
                  "wavetool info: {}: the file is empty (Could not open Wave File)\n"},
        edge_case{"Cut", cut, given_as::File, 0, properties(44100, 4, 4000) + "Duration = 0.000227\nWaveSizeHeld = 40\n",
                  "wavetool info: {}: warning: data chunk claims 4000 bytes, file holds 40\n"},
        edge_case{"CutThroughAPipe", cut, given_as::ProcessSubstitution, 0,
                  properties(44100, 4, 4000) + "Duration = 0.000227\nWaveSizeHeld = 40\n",
                  "wavetool info: {}: warning: data chunk claims 4000 bytes, file holds 40\n"},
        edge_case{"DataSizeZero", riff("WAVE", {fmt_chunk(stereo), chunk_declaring("data", 0, pattern(40))}),
                  given_as::File, 0, properties(44100, 4, 0) + "Duration = 0.000227\nWaveSizeHeld = 40\n",
                  "wavetool info: {}: warning: the data chunk declares 0 bytes, but 40 follow it; they were taken as its "
                  "data\n"},
        edge_case{"Rf64", rf64("RF64", fmt_chunk(stereo), pattern(40), 0, 40), given_as::File, 0,
                  unparsed + "Container = RF64\nEncoding = PCM\nDuration = 0.000227\n",
                  "wavetool info: {}: warning: TWave's parser refuses it (Not a valid Wave File), but the player plays "
                  "it\n"},
        edge_case{"Rf64Cut", rf64("RF64", fmt_chunk(stereo), pattern(40), 0, 6'000'000'000), given_as::File, 0,
                  unparsed + "Container = RF64\nEncoding = PCM\nDuration = 0.000227\nWaveSizeHeld = 40\n",
                  "wavetool info: {}: warning: TWave's parser refuses it (Not a valid Wave File), but the player plays "
                  "it\nwavetool info: {}: warning: data chunk claims 6000000000 bytes, file holds 40\n"},
        edge_case{"RiffSizeZero", riff_declaring(0, "WAVE", {fmt_chunk(stereo), chunk("data", pattern(40))}),
                  given_as::File, 0, unparsed + "Encoding = PCM\nDuration = 0.000227\n",
                  "wavetool info: {}: warning: TWave's parser refuses it (Wave format chunk not found), but the player "
                  "plays it\nwavetool info: {}: warning: the RIFF header declares 0 bytes, fewer than its chunks hold; "
                  "they were read to the end of the file\n"},
        edge_case{"RateZero", pcm_wav({1, 2, 0, 176400, 4, 16}, pattern(40)), given_as::File, 0,
                  properties(0, 4, 40) + "Duration = unknown (the sample rate is 0)\n", ""},
        edge_case{"BlockAlignZero", pcm_wav({1, 2, 44100, 176400, 0, 16}, pattern(40)), given_as::File, 0,
                  properties(44100, 0, 40) + "Duration = unknown (the block align is 0)\n", ""}),
    [](const auto& test) { return std::string(test.param.name); });

// embed keeps a cut file as it is, and says so as info does; an empty one is refused.
TEST(WavetoolEmbed, WarnsOfACutFileAndRefusesAnEmptyOne) {
  temp_file cut_file(cut, "cut.wav");
  const auto form = cut_file.dir() + "/form.dfm";
  auto r = wavetool({"embed", "-o", form, cut_file.path()});
  // A warning does not change the exit code; the form is written all the same.
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "wavetool embed: " + cut_file.path() + ": warning: data chunk claims 4000 bytes, file holds 40\n");
  auto extracted = wavetool({"extract", form, "-o", cut_file.dir() + "/back.wav"});
  ASSERT_EQ(extracted.exit_code, 0) << extracted.err;
  // The declared size of 4000 comes back too: embed stores the image as it came and does not
  // correct its header.
  EXPECT_EQ(read_file(cut_file.dir() + "/back.wav"), cut);

  temp_file empty(bytes{}, "empty.wav");
  r = wavetool({"embed", "-o", empty.dir() + "/form.dfm", empty.path()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "wavetool embed: " + empty.path() + ": the file is empty (Could not open Wave File)\n");
}

} // namespace
