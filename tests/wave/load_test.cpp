// Loading from files: by call and through WaveLoadFile, its failures, and the
// designer's notice.
#include <Wave.h>

#include "wav_builder.h"

#include <vcl/Dialogs.h>
#include <vcl/Memory.h>
#include <vcl/Streams.h>
#include <vcl/TypInfo.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace {

using namespace test_support;

// The fields run tag, channels, rate, byte rate, block align and bits; the byte rate follows from
// the others, 11025 samples of 2 bytes making 22050.
const format mono{1, 1, 11025, 22050, 2, 16};

// Every test here gets a valid wave file on disk and a message handler that records text in place
// of showing it. Tests that expect silence check that the record is still empty.
class LoadTest : public testing::Test {
protected:
  void SetUp() override {
    // The handler captures this fixture, so the one it replaces is kept and put back in TearDown,
    // before messages is destroyed.
    previous = SetShowMessageHandler([this](const std::string& m) { messages.push_back(m); });
  }
  void TearDown() override { SetShowMessageHandler(std::move(previous)); }

  void load_valid(TWave& w) { w.LoadFromFile(valid.path()); }

  std::vector<std::string> messages;
  TShowMessageHandler previous;
  // Twenty bytes of samples, which is where the 20 expected of WaveSize in the tests comes from.
  temp_file valid{pcm_wav(mono, pattern(20))};
};

TEST_F(LoadTest, WaveLoadFileLoadsAndStillReadsEmpty) {
  TWave wave(nullptr);
  SetStrProp(wave, "WaveLoadFile", valid.path());
  EXPECT_TRUE(wave.HasWaveData());
  EXPECT_EQ(wave.WaveSize(), 20);
  // The property works as a command: assigning it loads the file, but the name is not kept, so
  // reading it back gives an empty string.
  EXPECT_EQ(GetStrProp(wave, "WaveLoadFile"), "");
  EXPECT_TRUE(messages.empty()) << "a running application is told nothing";
}

TEST_F(LoadTest, DesignerIsToldTheNameAsAssigned) {
  TComponent form(nullptr);
  // The flag is set on the form before the component is created with that form as owner; the
  // assertion below makes sure the component carries it, since otherwise no notice would be due.
  form.SetDesigning(true);
  auto* wave = new TWave(&form);
  ASSERT_TRUE(wave->ComponentState().Contains(csDesigning));
  // The extra "/./" names the same file in another spelling, so the comparison fails if the notice
  // quotes a normalized path instead of the assigned text.
  std::string name = valid.dir() + "/./test.wav";
  wave->SetWaveFile(name);
  EXPECT_EQ(messages, std::vector<std::string>{"Wave Data loaded from File " + name});
}

TEST_F(LoadTest, DesignerIsToldNothingWhenTheLoadFails) {
  TComponent form(nullptr);
  form.SetDesigning(true);
  auto* wave = new TWave(&form);
  temp_file junk(to_bytes("junk"));
  // The notice belongs to a finished load: the exception leaves SetWaveFile before anything is
  // shown.
  EXPECT_THROW(wave->SetWaveFile(junk.path()), EWave);
  EXPECT_TRUE(messages.empty());
}

TEST_F(LoadTest, EmptyNameLeavesAHeldSoundAlone) {
  TWave wave(nullptr);
  load_valid(wave);
  wave.SetWaveFile("");
  EXPECT_TRUE(wave.HasWaveData());
  EXPECT_EQ(wave.WaveSize(), 20);
}

struct unopenable_case {
  const char* name;
  // Left empty for the directory case, where the test puts in the directory of the fixture's own
  // file, known only at run time.
  std::string path;
  // A fragment looked for anywhere in the message, not the whole text.
  const char* reason;
};

class UnopenableTest : public LoadTest, public testing::WithParamInterface<unopenable_case> {};

TEST_P(UnopenableTest, RaisesTheFileErrorAndLeavesTheComponentEmpty) {
  TWave wave(nullptr);
  // Starting from a loaded sound makes the final checks meaningful: the failed load has to drop
  // the old image, not merely leave an empty component empty.
  load_valid(wave);
  auto path = GetParam().path.empty() ? valid.dir() : GetParam().path;
  try {
    wave.LoadFromFile(path);
    FAIL() << "no error raised";
  } catch (const EFOpenError& e) {
    EXPECT_NE(e.Message().find(path), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find(GetParam().reason), std::string::npos) << e.Message();
  }
  EXPECT_FALSE(wave.HasWaveData());
  EXPECT_TRUE(wave.Image().empty());
  EXPECT_EQ(wave.WaveSize(), 0);
}

// A plain open for reading succeeds on /dev/null, so that case passes only if the kind of file is
// checked as well.
INSTANTIATE_TEST_SUITE_P(Files, UnopenableTest,
                         testing::Values(unopenable_case{"Missing", "/nonexistent/dir/x.wav", "No such file"},
                                         unopenable_case{"Directory", "", "directory"},
                                         unopenable_case{"Device", "/dev/null", "not a regular file"}),
                         [](const auto& p) { return std::string(p.param.name); });

// Opening a FIFO for reading normally blocks until some process opens it for writing. None does
// here, so a loader that opened it that way would hang the test instead of failing it.
TEST_F(LoadTest, FifoIsRefusedWithoutWaitingForAWriter) {
  temp_file dir(bytes{});
  auto fifo = dir.dir() + "/pipe.wav";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << errno;
  TWave wave(nullptr);
  EXPECT_THROW(wave.LoadFromFile(fifo), EFOpenError);
}

// A file of zero bytes raises EWave with the component's own message, unlike the paths above,
// which raise EFOpenError. The sound held before is gone all the same.
TEST_F(LoadTest, EmptyFileFailsToOpenAndStaysEmpty) {
  temp_file empty(bytes{});
  TWave wave(nullptr);
  load_valid(wave);
  try {
    wave.LoadFromFile(empty.path());
    FAIL();
  } catch (const EWave& e) {
    EXPECT_EQ(e.Message(), "Could not open Wave File");
  }
  EXPECT_TRUE(wave.Image().empty());
}

TEST_F(LoadTest, NonWaveFileKeepsItsBytesUnparsed) {
  auto junk = to_bytes("MThd\0\0\0\6 a MIDI file, say");
  temp_file file(junk);
  TWave wave(nullptr);
  try {
    wave.LoadFromFile(file.path());
    FAIL();
  } catch (const EWave& e) {
    EXPECT_EQ(e.Message(), "Not a valid Wave File");
  }
  EXPECT_FALSE(wave.HasWaveData());
  // Only the parse failed, not the read, so the image holds the whole file although HasWaveData is
  // false.
  EXPECT_EQ(bytes(wave.Image().begin(), wave.Image().end()), junk);
}

TEST_F(LoadTest, FailedAllocationLeavesNoCountBehind) {
  TWave wave(nullptr);
  load_valid(wave);
  // A hook that returns true makes the allocation fail. It is put back before the remaining checks
  // so that they run with normal allocation.
  auto old = SetAllocFailureHook([](std::size_t) { return true; });
  EXPECT_THROW(wave.LoadFromFile(valid.path()), EOutOfMemory);
  SetAllocFailureHook(old);
  EXPECT_TRUE(wave.Image().empty());
  EXPECT_EQ(wave.WaveSize(), 0);
  EXPECT_EQ(wave.Channels(), 0);
}

TEST_F(LoadTest, FileOfTwoGigabytesIsRefusedBeforeAnyAllocation) {
  temp_file big(bytes{});
  // The file is extended without writing data. 0x80000000 is 2147483648 bytes, one more than a
  // signed 32-bit integer can hold.
  ASSERT_EQ(truncate(big.path().c_str(), 0x80000000LL), 0);
  static int allocations;
  allocations = 0;
  // Only requests of at least the file's size are counted, and each is also made to fail, so a
  // loader that did try would not really take two gigabytes. Smaller allocations pass untouched.
  // The counter is static so the lambda can reach it without a capture, and is reset above for
  // repeated runs.
  auto old = SetAllocFailureHook([](std::size_t n) { return n >= 0x80000000u && ++allocations; });
  TWave wave(nullptr);
  try {
    wave.LoadFromFile(big.path());
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_NE(e.Message().find("too large"), std::string::npos) << e.Message();
  }
  SetAllocFailureHook(old);
  EXPECT_EQ(allocations, 0);
  EXPECT_TRUE(wave.Image().empty());
}

} // namespace

namespace {

TEST(LoadFromStream, TakesTheRestOfTheStream) {
  auto image = test_support::pcm_wav({1, 1, 8000, 8000, 1, 8}, test_support::pattern(3));
  auto framed = test_support::to_bytes("skip");
  test_support::append(framed, image);
  TCustomMemoryStream stream(framed);
  // Position 4 is just past "skip". Loading from the start of the stream would put those four
  // bytes ahead of RIFF, and the comparison with image would fail.
  stream.SetPosition(4);
  TWave wave(nullptr);
  wave.LoadFromStream(stream);
  EXPECT_TRUE(wave.HasWaveData());
  EXPECT_EQ(test_support::bytes(wave.Image().begin(), wave.Image().end()), image);
}

} // namespace
