// The undo history and its limits.
#include "undo_history.h"

namespace designer::detail {

std::size_t step_cost(const step& s) noexcept {
  const auto names = [](const std::vector<std::string>& v) {
    std::size_t n = v.size() * sizeof(std::string);
    for (const auto& name : v)
      n += name.size();
    return n;
  };
  const auto bytes = [](const snapshot& b) { return b ? b->size() : std::size_t{0}; };
  std::size_t total = sizeof(step) + s.text.size() + names(s.selection_before) + names(s.selection_after);
  for (const auto& p : s.parts) {
    total += sizeof(part) + p.old_name.size() + p.new_name.size() + bytes(p.form_before) + bytes(p.form_after);
    for (const auto& [name, before, after] : p.moved)
      total += sizeof(p.moved.front()) + name.size();
    for (const auto& r : p.replaced) {
      total += sizeof(replacement);
      if (r.before)
        total += r.before->name.size() + bytes(r.before->bytes);
      // One snapshot may serve both sides of a change that left the bytes alone.
      if (r.after)
        total += r.after->name.size() + (r.before && r.before->bytes == r.after->bytes ? 0 : bytes(r.after->bytes));
    }
  }
  return total;
}

void undo_history::record(step s) {
  // m_bytes covers both sides, so the undone steps' costs come off before they are dropped.
  for (const auto& e : m_undone)
    m_bytes -= e.cost;
  m_undone.clear();
  // Taken before s is moved from.
  const auto cost = step_cost(s);
  m_done.push_back({std::move(s), cost});
  m_bytes += cost;
  // Equal depth counts too: saved at 2, one undo and a new step make 2 again, but by another path.
  if (m_saved_depth && *m_saved_depth >= m_done.size())
    m_saved_depth.reset(); // the saved state was undone, and can no longer be redone
  // Trims from the oldest end, and the newest step stays even if it alone exceeds the memory
  // limit.
  while (m_done.size() > 1 && (m_bytes > m_memory_limit || m_done.size() > m_step_limit)) {
    m_bytes -= m_done.front().cost;
    m_done.pop_front();
    // The depth counts from the oldest step, so saved at 2 of 5 becomes 1 of 4. At 0 the saved
    // state lay before the dropped step and is out of reach.
    if (m_saved_depth && *m_saved_depth == 0)
      m_saved_depth.reset();
    else if (m_saved_depth)
      --*m_saved_depth;
  }
}

void undo_history::clear() noexcept {
  m_done.clear();
  m_undone.clear();
  m_bytes = 0;
  m_saved_depth = 0;
}

// The entry keeps its cost, so m_bytes stands. m_saved_depth stands too: saved at 3, an undo gives
// 2 and a redo matches again. The side moved from must not be empty.
void undo_history::turn(bool backwards) {
  auto& from = backwards ? m_done : m_undone;
  auto& to = backwards ? m_undone : m_done;
  to.push_back(std::move(from.back()));
  from.pop_back();
}

} // namespace designer::detail
