// The depth guard the reader and the text converter share: levels up to the limit pass,
// the next one fails, and the count comes back to where it was however a level ends.
#include <vcl/DepthGuard.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct too_deep : std::runtime_error {
  too_deep() : std::runtime_error("too deep") {}
};

// Recurses `levels` times under a guard; returns the deepest count seen.
int descend(int& depth, int limit, int levels) {
  vcl::depth_guard guard(depth, limit, [] { throw too_deep(); });
  return levels > 1 ? descend(depth, limit, levels - 1) : depth;
}

TEST(DepthGuard, PassesUpToTheLimitAndFailsBeyondWithTheCountRestored) {
  struct row {
    int limit, levels;
    bool fails;
  };
  for (const auto& r : {row{3, 1, false}, row{3, 3, false}, row{3, 4, true}, row{0, 1, true}, row{64, 200, true}}) {
    int depth = 0;
    if (r.fails) {
      EXPECT_THROW(descend(depth, r.limit, r.levels), too_deep) << r.limit << " " << r.levels;
    } else {
      EXPECT_EQ(descend(depth, r.limit, r.levels), r.levels);
    }
    EXPECT_EQ(depth, 0) << r.limit << " " << r.levels;
  }
}

TEST(DepthGuard, AnExceptionFromInsideALevelUndoesEveryLevel) {
  int depth = 0;
  EXPECT_THROW(([&] {
                 vcl::depth_guard outer(depth, 8, [] { throw too_deep(); });
                 vcl::depth_guard inner(depth, 8, [] { throw too_deep(); });
                 EXPECT_EQ(depth, 2);
                 throw std::logic_error("from the level's own work");
               }()),
               std::logic_error);
  EXPECT_EQ(depth, 0);
}

TEST(DepthGuard, AFailureThatReturnsLeavesTheLevelCounted) {
  int depth = 0;
  int failures = 0;
  {
    vcl::depth_guard guard(depth, 0, [&] { ++failures; });
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(depth, 1);
  }
  EXPECT_EQ(depth, 0);
}

} // namespace
