// The tests' stand-in for which file a library load opens: a table of replacements.
#include "dynamic_library.h"

#include <map>
#include <mutex>

namespace winmm {
namespace {

std::mutex replacements_lock;
std::map<std::string, std::string, std::less<>> replacements;

} // namespace

std::string library_file_to_open(const char* soname) {
  std::lock_guard g(replacements_lock);
  auto it = replacements.find(soname);
  return it == replacements.end() ? soname : it->second;
}

void replace_library_for_tests(const std::string& soname, const std::string& replacement) {
  std::lock_guard g(replacements_lock);
  replacements[soname] = replacement;
}

} // namespace winmm
