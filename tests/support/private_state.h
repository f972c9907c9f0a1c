// A private HOME and XDG directories for a test process and every program it starts, so
// that no test reads or writes the state of the user who runs it.
#pragma once

#include <string>

namespace test_support {

class private_state {
public:
  // Makes a fresh directory with home, config, data, state, cache and runtime inside
  // and points HOME and the XDG variables at them.
  private_state();
  // Removes the directory with everything in it.
  ~private_state();
  private_state(const private_state &) = delete;
  private_state &operator=(const private_state &) = delete;

  const std::string &root() const noexcept { return m_root; }

private:
  std::string m_root;
};

} // namespace test_support
