// The steps that can be undone and redone, and whether one of them is the saved state.
#pragma once

#include "undo_step.h"

#include <cstddef>
#include <deque>
#include <optional>

namespace designer::detail {

// What a step holds in memory, near enough: its snapshots, names and texts.
std::size_t step_cost(const step& s) noexcept;

// Steps cost constant time to record, undo and redo: each one's cost is taken once, and
// the history keeps a running total.
class undo_history {
public:
  static constexpr std::size_t default_step_limit = 100'000;
  undo_history(std::size_t memory_limit, std::size_t step_limit) noexcept
      : m_memory_limit(memory_limit), m_step_limit(step_limit) {}

  // A new step: what was undone can no longer be redone, and the oldest steps go while
  // the history holds more than the memory limit or the step limit (the latest stays).
  void record(step s);
  // Forgets every step; the form as it is counts as saved.
  void clear() noexcept;

  bool can_undo() const noexcept { return !m_done.empty(); }
  bool can_redo() const noexcept { return !m_undone.empty(); }
  // The step undo (backwards) or redo would apply; there must be one.
  const step& next(bool backwards) const { return (backwards ? m_done : m_undone).back().s; }
  // Moves that step to the other side, once it has been applied.
  void turn(bool backwards);

  // The form as it is now matches its file.
  void mark_saved() noexcept { m_saved_depth = m_done.size(); }
  // The saved state can no longer come back by undo or redo (a recovered form).
  void forget_saved() noexcept { m_saved_depth.reset(); }
  bool at_saved() const noexcept { return m_saved_depth && *m_saved_depth == m_done.size(); }

  // What the steps on both sides cost, in all; how many can be undone and redone.
  std::size_t bytes() const noexcept { return m_bytes; }
  std::size_t undo_count() const noexcept { return m_done.size(); }
  std::size_t redo_count() const noexcept { return m_undone.size(); }

private:
  struct entry {
    step s;
    std::size_t cost;
  };

  std::size_t m_memory_limit;
  std::size_t m_step_limit;
  std::deque<entry> m_done;
  std::deque<entry> m_undone;
  std::size_t m_bytes = 0;
  // m_done.size() when the form matched its file; none when that state cannot come back.
  std::optional<std::size_t> m_saved_depth = 0;
};

} // namespace designer::detail
