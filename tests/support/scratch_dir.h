// A fresh directory for one test, removed with everything in it afterwards; and a
// change of the current directory that undoes itself.
#pragma once

#include <filesystem>
#include <string>

namespace test_support {

class scratch_dir {
public:
  scratch_dir();
  ~scratch_dir();
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;

  const std::string& str() const noexcept { return m_path; }
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }
  // Creates an empty file, or one holding text, and returns its path.
  std::string file(const std::string& name, const std::string& text = "x") const;

private:
  std::string m_path;
};

class current_dir_change {
public:
  explicit current_dir_change(const std::string& dir);
  ~current_dir_change();
  current_dir_change(const current_dir_change&) = delete;
  current_dir_change& operator=(const current_dir_change&) = delete;

private:
  std::filesystem::path m_old;
};

} // namespace test_support
