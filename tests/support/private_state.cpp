// mkdtemp for the root, one directory per variable, and XDG_RUNTIME_DIR private to the user
// as the XDG rules want it.
#include "private_state.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <sys/stat.h>

namespace test_support {

private_state::private_state() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "wave-state-XXXXXX").string();
  if (!mkdtemp(tmpl.data()))
    throw std::runtime_error("mkdtemp failed");
  m_root = tmpl;
  const struct {
    const char *variable;
    const char *dir;
  } places[] = {{"HOME", "home"},
                {"XDG_CONFIG_HOME", "config"},
                {"XDG_DATA_HOME", "data"},
                {"XDG_STATE_HOME", "state"},
                {"XDG_CACHE_HOME", "cache"},
                {"XDG_RUNTIME_DIR", "runtime"}};
  for (const auto &p : places) {
    const std::string dir = m_root + "/" + p.dir;
    if (::mkdir(dir.c_str(), 0700) != 0 || ::setenv(p.variable, dir.c_str(), 1) != 0)
      throw std::runtime_error("cannot make the private directory " + dir);
  }
}

private_state::~private_state() {
  std::error_code ec;
  std::filesystem::remove_all(m_root, ec);
}

} // namespace test_support
