// Finding the installed design packages.
#include "package_search.h"

#include <algorithm>
#include <system_error>

namespace designer {

std::filesystem::path package_dir_for(const std::filesystem::path& exe) {
  return (exe.parent_path() / WAVE_PACKAGE_DIR_FROM_BIN).lexically_normal();
}

std::vector<std::string> packages_in(const std::filesystem::path& dir) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.path().extension() == ".so" && entry.is_regular_file(ec))
      found.push_back(entry.path().string());
  std::sort(found.begin(), found.end());
  return found;
}

std::filesystem::path installed_package_dir() {
  // The executable itself, with every symbolic link on the way resolved.
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec)
    return {};
  return package_dir_for(exe);
}

} // namespace designer
