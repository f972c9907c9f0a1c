// wavetool interrupted while it writes: the temporary file goes, the old target stays,
// and wavetool ends the way the signal says.
#include "run_program.h"
#include "wav_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

using namespace test_support;

struct interrupt_case {
  int signal_number;
  int status; // as a shell reports it
  const char* label;
};

class WavetoolInterrupted : public testing::TestWithParam<interrupt_case> {};

// Blocks until a file is created in dir and returns its name; empty after timeout_ms.
std::string next_created(int inotify_fd, int timeout_ms) {
  pollfd p{inotify_fd, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) != 1)
    return {};
  alignas(inotify_event) char buf[4096];
  const auto n = read(inotify_fd, buf, sizeof buf);
  if (n <= 0)
    return {};
  const auto* event = reinterpret_cast<const inotify_event*>(buf);
  return event->len ? std::string(event->name) : std::string();
}

std::set<std::string> files_in(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.insert(e.path().filename().string());
  return names;
}

TEST_P(WavetoolInterrupted, DuringAWriteLeavesNoTemporaryFileAndTheOldTargetAsItWas) {
  const auto [signal_number, status, label] = GetParam();
  // Large enough that the text form takes a while to write.
  temp_file input(pcm_wav({1, 2, 44100, 176400, 4, 16}, pattern(16u << 20)), "big.wav");
  const std::string target = input.dir() + "/out.dfm";
  const bytes old = to_bytes("object Form1: TForm\nend\n"); // the user's old form
  // The old target, and nothing else beside the input.
  const auto stage = [&] {
    for (const auto& name : files_in(input.dir()))
      if (name != "big.wav")
        std::filesystem::remove(input.dir() + "/" + name);
    temp_file staged(old, "staged");
    std::filesystem::copy_file(staged.path(), target);
  };

  // wavetool is stopped as soon as its temporary file appears, and the signal is sent
  // while that file is there; a machine too busy to catch it in time gets another try.
  for (int attempt = 0; attempt < 5; ++attempt) {
    stage();
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, input.dir().c_str(), IN_CREATE), 0);
    started_program wavetool(WAVETOOL_PATH, {"embed", "--text", "-o", target, input.path()});
    const auto temp = next_created(watch, 60'000);
    close(watch);
    ASSERT_FALSE(temp.empty()) << "wavetool created no temporary file";
    const bool stopped = wavetool.stop();
    if (!stopped || !std::filesystem::exists(input.dir() + "/" + temp)) {
      if (stopped)
        kill(wavetool.pid(), SIGKILL);
      wavetool.wait();
      continue;
    }
    ASSERT_EQ(kill(wavetool.pid(), signal_number), 0);
    ASSERT_EQ(kill(wavetool.pid(), SIGCONT), 0);
    const auto r = wavetool.wait();

    EXPECT_EQ(r.exit_code, status) << r.err;
    EXPECT_EQ(files_in(input.dir()), (std::set<std::string>{"big.wav", "out.dfm"}))
        << "the temporary file was " << temp;
    EXPECT_EQ(read_file(target), old);
    return;
  }
  FAIL() << "wavetool finished its write every time before it could be stopped";
}

INSTANTIATE_TEST_SUITE_P(Signals, WavetoolInterrupted,
                         testing::Values(interrupt_case{SIGINT, 130, "Interrupt"},
                                         interrupt_case{SIGTERM, 143, "Terminate"},
                                         interrupt_case{SIGHUP, 129, "Hangup"}),
                         [](const auto& test) { return std::string(test.param.label); });

} // namespace
