// Scratch directories made with mkdtemp, so parallel tests never share one.
#include "scratch_dir.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace test_support {

scratch_dir::scratch_dir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "wave-scratch-XXXXXX").string();
  // mkdtemp writes the chosen name over the six X's, so it needs a writable buffer.
  if (!mkdtemp(tmpl.data()))
    throw std::runtime_error("mkdtemp failed");
  m_path = tmpl;
}

scratch_dir::~scratch_dir() {
  std::error_code ec;
  // The error_code overload reports failure without throwing, which a destructor must not do.
  std::filesystem::remove_all(m_path, ec);
}

std::string scratch_dir::file(const std::string& name, const std::string& text) const {
  const auto path = *this / name;
  std::ofstream out(path, std::ios::binary);
  out << text;
  // One check covers both steps: a failed open also leaves the stream in a failed state.
  if (!out)
    throw std::runtime_error("cannot write " + path);
  return path;
}

// The old directory is recorded in the initializer, before the body changes it.
current_dir_change::current_dir_change(const std::string& dir) : m_old(std::filesystem::current_path()) {
  std::filesystem::current_path(dir);
}

current_dir_change::~current_dir_change() {
  std::error_code ec;
  std::filesystem::current_path(m_old, ec);
}

} // namespace test_support
