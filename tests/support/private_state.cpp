// One directory per variable, each private to the user, as XDG_RUNTIME_DIR must be.
#include "private_state.h"

#include <cstdlib>
#include <stdexcept>

#include <sys/stat.h>

namespace test_support {

private_state::private_state() {
  const struct {
    const char* variable;
    const char* dir;
  } places[] = {{"HOME", "home"},          {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
                {"XDG_STATE_HOME", "state"}, {"XDG_CACHE_HOME", "cache"}, {"XDG_RUNTIME_DIR", "runtime"}};
  for (const auto& p : places) {
    const std::string dir = m_dir / p.dir;
    if (::mkdir(dir.c_str(), 0700) != 0 || ::setenv(p.variable, dir.c_str(), 1) != 0)
      throw std::runtime_error("cannot make the private directory " + dir);
  }
}

} // namespace test_support
