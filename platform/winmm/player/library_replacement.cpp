// The tests' stand-in for which file a library load opens: a table of replacements.
#include "winmm/player/dynamic_library.h"

#include <map>
#include <mutex>

namespace winmm {
namespace {

struct replacement_table {
  std::mutex lock;
  std::map<std::string, std::string, std::less<>> files;
};

// Never destroyed, like the library tables it serves: a library may be first loaded
// while the process exits.
replacement_table& replacements() {
  static auto* table = new replacement_table;
  return *table;
}

} // namespace

std::string library_file_to_open(const char* soname) {
  auto& r = replacements();
  std::lock_guard g(r.lock);
  auto it = r.files.find(soname);
  return it == r.files.end() ? soname : it->second;
}

void replace_library_for_tests(const std::string& soname, const std::string& replacement) {
  auto& r = replacements();
  std::lock_guard g(r.lock);
  r.files[soname] = replacement;
}

} // namespace winmm
