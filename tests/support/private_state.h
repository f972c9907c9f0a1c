// A private HOME and XDG directories for a test process and every program it starts, so
// that no test reads or writes the state of the user who runs it.
#pragma once

#include "scratch_dir.h"

namespace test_support {

class private_state {
public:
  // Makes home, config, data, state, cache and runtime in a fresh directory and points
  // HOME and the XDG variables at them; the directory goes with the object.
  private_state();

  const std::string& root() const noexcept { return m_dir.str(); }

private:
  scratch_dir m_dir;
};

} // namespace test_support
