// The undo history's limits and bookkeeping, with steps made by hand.
#include <undo_history.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using designer::design_position;
using designer::detail::part;
using designer::detail::replacement;
using designer::detail::step;
using designer::detail::step_cost;
using designer::detail::undo_history;

// The name goes into four strings: the step's text, the moved entry and the two selections. The
// cost test below counts on exactly these four.
step move_step(const std::string& name) {
  part p;
  p.type = part::kind::move;
  p.moved.emplace_back(name, design_position{1, 2}, design_position{3, 4});
  return step{"Move " + name, {p}, {name}, {name}};
}

// Before and after get buffers of their own, so edit_step(1000) holds 2000 bytes of snapshot.
step edit_step(std::size_t snapshot_bytes) {
  part p;
  replacement r;
  r.before = {{"Wave1", 0, std::make_shared<const std::string>(snapshot_bytes, 'b')}};
  r.after = {{"Wave1", 0, std::make_shared<const std::string>(snapshot_bytes, 'a')}};
  p.replaced.push_back(r);
  return step{"Set Tag", {p}, {}, {}};
}

TEST(UndoHistory, MovesAndRenamesCostWhatTheyHold) {
  const auto short_move = step_cost(move_step("W"));
  EXPECT_GT(short_move, 0u);
  EXPECT_EQ(step_cost(move_step("W" + std::string(200, 'x'))), short_move + 4 * 200)
      << "the name in the step, its text and both selections";
  part rename;
  rename.type = part::kind::rename;
  rename.old_name = std::string(100, 'o');
  rename.new_name = std::string(50, 'n');
  // 100 characters of old name and 50 of new give the floor of 150; the fixed overhead is left
  // open.
  EXPECT_GE(step_cost(step{"Rename", {rename}, {}, {}}), 150u);
  // A snapshot that serves both sides of a change counts once.
  auto shared = edit_step(1000);
  shared.parts[0].replaced[0].after->bytes = shared.parts[0].replaced[0].before->bytes;
  EXPECT_EQ(step_cost(edit_step(1000)) - step_cost(shared), 1000u);
}

TEST(UndoHistory, TheRunningTotalFollowsEveryStep) {
  // Neither limit, 2^30 bytes or 1000 steps, is reached here, so a change in the total comes from
  // the calls alone.
  undo_history h(std::size_t{1} << 30, 1000);
  const auto a = step_cost(edit_step(500)), b = step_cost(move_step("Wave2"));
  h.record(edit_step(500));
  h.record(move_step("Wave2"));
  EXPECT_EQ(h.bytes(), a + b);
  // turn(true) undoes and turn(false) redoes.
  h.turn(true);
  EXPECT_EQ(h.bytes(), a + b) << "an undone step is still held, for redo";
  EXPECT_EQ(h.redo_count(), 1u);
  // The dropped step and the new one are built alike, so the total is a + b again.
  h.record(move_step("Wave2"));
  EXPECT_EQ(h.bytes(), a + b) << "the undone step went, the new one came";
  EXPECT_EQ(h.redo_count(), 0u);
  h.clear();
  EXPECT_EQ(h.bytes(), 0u);
}

// Past either limit the oldest steps go; the latest always stays, and the saved state
// is known for as long as it can come back.
TEST(UndoHistory, TheOldestStepsGoPastEitherLimit) {
  undo_history by_count(std::size_t{1} << 30, 3);
  // Marked while the history is empty: the saved state is the one before step A.
  by_count.mark_saved();
  for (const char* name : {"A", "B", "C", "D"})
    by_count.record(move_step(name));
  EXPECT_EQ(by_count.undo_count(), 3u);
  EXPECT_EQ(by_count.next(true).text, "Move D");
  // Three undos lead back only to the state after A, since A itself was dropped when D came.
  for (int i = 0; i < 3; ++i)
    by_count.turn(true);
  EXPECT_FALSE(by_count.can_undo());
  EXPECT_FALSE(by_count.at_saved()) << "the saved state went with step A";

  const auto one = step_cost(edit_step(10'000));
  // Room for two edits and one byte more, so the move cannot stay beside both.
  undo_history by_memory(2 * one + 1, 100);
  by_memory.record(move_step("A"));
  by_memory.mark_saved();
  by_memory.record(edit_step(10'000));
  by_memory.record(edit_step(10'000));
  EXPECT_EQ(by_memory.undo_count(), 2u) << "the move went first";
  by_memory.turn(true);
  by_memory.turn(true);
  EXPECT_TRUE(by_memory.at_saved()) << "the state after the move, which was saved";
  // One redo leaves the second edit undone, so the next record discards it. The new step alone
  // exceeds the limit, which pushes out the first edit and with it the way back to the saved
  // state.
  by_memory.turn(false);
  by_memory.record(edit_step(100'000));
  EXPECT_EQ(by_memory.undo_count(), 1u) << "a step over the limit alone stays";
  EXPECT_FALSE(by_memory.at_saved());
}

} // namespace
