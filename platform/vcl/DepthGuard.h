// One level more of a recursion that reads outside bytes, counted so that hostile input
// cannot exhaust the stack. Internal to the runtime; not installed.
#pragma once

namespace vcl {

// Counts one level on depth for its lifetime. Past limit it calls fail(), which reports
// the input as too deep (by throwing); the count is undone on every way out.
class depth_guard {
public:
  template <class Fail> depth_guard(int& depth, int limit, Fail&& fail) : m_depth(++depth) {
    if (m_depth > limit) {
      try {
        fail();
      } catch (...) {
        --m_depth;
        throw;
      }
    }
  }
  ~depth_guard() { --m_depth; }
  depth_guard(const depth_guard&) = delete;
  depth_guard& operator=(const depth_guard&) = delete;

private:
  int& m_depth;
};

} // namespace vcl
