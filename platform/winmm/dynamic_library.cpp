#include "dynamic_library.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace winmm {
namespace {

std::mutex replacements_lock;
std::map<std::string, std::string, std::less<>> replacements;

std::string file_to_open(const char* soname) {
  std::lock_guard g(replacements_lock);
  auto it = replacements.find(soname);
  return it == replacements.end() ? soname : it->second;
}

std::string last_dl_error() {
  const char* e = dlerror();
  return e ? e : "unknown error";
}

} // namespace

void replace_library_for_tests(const std::string& soname, const std::string& replacement) {
  std::lock_guard g(replacements_lock);
  replacements[soname] = replacement;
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
