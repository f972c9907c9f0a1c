// The main of every test program. The private state is made before any other static
// object of the program, so a test that points one variable elsewhere at start-up keeps
// its choice, and it outlives them all.
#include "private_state.h"

#include <gtest/gtest.h>

namespace {

__attribute__((init_priority(101))) const test_support::private_state state;

} // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
