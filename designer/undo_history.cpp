// The undo history and its memory limit.
#include "undo_history.h"

#include <set>

namespace designer::detail {

void undo_history::record(step s) {
  m_done.push_back(std::move(s));
  m_undone.clear();
  if (m_saved_depth && *m_saved_depth >= m_done.size())
    m_saved_depth.reset();
  while (m_done.size() > 1 && bytes() > m_memory_limit) {
    m_done.erase(m_done.begin());
    if (m_saved_depth && *m_saved_depth == 0)
      m_saved_depth.reset();
    else if (m_saved_depth)
      --*m_saved_depth;
  }
}

void undo_history::clear() noexcept {
  m_done.clear();
  m_undone.clear();
  m_saved_depth = 0;
}

void undo_history::turn(bool backwards) {
  auto& from = backwards ? m_done : m_undone;
  auto& to = backwards ? m_undone : m_done;
  to.push_back(std::move(from.back()));
  from.pop_back();
}

std::size_t undo_history::bytes() const {
  std::set<const std::string*> counted;
  std::size_t total = 0;
  const auto count = [&](const snapshot& b) {
    if (b && counted.insert(b.get()).second)
      total += b->size();
  };
  for (const auto& s : m_done)
    for (const auto& p : s.parts) {
      count(p.form_before);
      count(p.form_after);
      for (const auto& r : p.replaced) {
        if (r.before)
          count(r.before->bytes);
        if (r.after)
          count(r.after->bytes);
      }
    }
  return total;
}

} // namespace designer::detail
