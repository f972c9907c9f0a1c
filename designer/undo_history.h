// The steps that can be undone and redone, and whether one of them is the saved state.
#pragma once

#include "undo_step.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace designer::detail {

class undo_history {
public:
  explicit undo_history(std::size_t memory_limit) noexcept : m_memory_limit(memory_limit) {}

  // A new step: what was undone can no longer be redone, and the oldest steps go once
  // the history's snapshots hold more than the memory limit (the latest stays).
  void record(step s);
  // Forgets every step; the form as it is counts as saved.
  void clear() noexcept;

  bool can_undo() const noexcept { return !m_done.empty(); }
  bool can_redo() const noexcept { return !m_undone.empty(); }
  // The step undo (backwards) or redo would apply; there must be one.
  const step& next(bool backwards) const { return backwards ? m_done.back() : m_undone.back(); }
  // Moves that step to the other side, once it has been applied.
  void turn(bool backwards);

  // The form as it is now matches its file.
  void mark_saved() noexcept { m_saved_depth = m_done.size(); }
  // The saved state can no longer come back by undo or redo (a recovered form).
  void forget_saved() noexcept { m_saved_depth.reset(); }
  bool at_saved() const noexcept { return m_saved_depth && *m_saved_depth == m_done.size(); }

private:
  std::size_t bytes() const;

  std::size_t m_memory_limit;
  std::vector<step> m_done;
  std::vector<step> m_undone;
  // m_done.size() when the form matched its file; none when that state cannot come back.
  std::optional<std::size_t> m_saved_depth = 0;
};

} // namespace designer::detail
