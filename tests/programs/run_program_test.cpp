// The helper that runs the programs under test.
#include "run_program.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// More input than a pipe holds, to a program that never reads it: the write fails, and
// the test goes on to see the program's own exit.
TEST(RunProgram, AProgramThatEndsBeforeReadingItsInputIsNoFailure) {
  const auto r = test_support::run_program("/bin/true", {}, std::string(1 << 20, 'x'));
  EXPECT_EQ(r.exit_code, 0);
}

// The test ignores SIGPIPE for itself; the program still gets the default, as from a shell.
TEST(RunProgram, TheProgramKeepsTheDefaultSigpipe) {
  const auto r =
      test_support::run_program("/bin/sh", {"-c", "grep SigIgn /proc/self/status"}, std::string(1 << 20, 'x'));
  ASSERT_EQ(r.exit_code, 0);
  const auto mask = std::stoull(r.out.substr(r.out.find(':') + 1), nullptr, 16);
  EXPECT_EQ(mask & (1ULL << (13 - 1)), 0U) << r.out; // SIGPIPE is 13
}

} // namespace
