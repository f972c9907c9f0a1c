#include "dynamic_library.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace winmm {
namespace {

struct replacement_table {
  std::mutex lock;
  std::map<std::string, std::string, std::less<>> files;
};

// Never destroyed, like the tables it serves: a library may be first loaded while the
// process exits.
replacement_table& replacements() {
  static auto* table = new replacement_table;
  return *table;
}

std::string file_to_open(const char* soname) {
  auto& r = replacements();
  std::lock_guard g(r.lock);
  auto it = r.files.find(soname);
  return it == r.files.end() ? soname : it->second;
}

std::string last_dl_error() {
  const char* e = dlerror();
  return e ? e : "unknown error";
}

} // namespace

void replace_library_for_tests(const std::string& soname, const std::string& replacement) {
  auto& r = replacements();
  std::lock_guard g(r.lock);
  r.files[soname] = replacement;
}

dynamic_library::dynamic_library(const char* soname) : m_soname(soname) {
  // Local, so two versions of a library in one process cannot capture each other's symbols.
  m_handle = dlopen(file_to_open(soname).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!m_handle)
    m_error = "cannot load " + m_soname + ": " + last_dl_error();
}

void* dynamic_library::find(const char* name) noexcept {
  if (!m_handle)
    return nullptr;
  dlerror();
  if (void* fn = dlsym(m_handle, name))
    return fn;
  try {
    m_error = "cannot load " + m_soname + ": it lacks " + name;
  } catch (...) {
  }
  m_handle = nullptr; // left mapped: see the destructor
  return nullptr;
}

} // namespace winmm
