#include "winmm/player/dynamic_library.h"

#include <dlfcn.h>

namespace winmm {
namespace {

std::string last_dl_error() {
  const char* e = dlerror();
  return e ? e : "unknown error";
}

} // namespace

// Weak, so that the tests' hook (library_replacement.cpp) stands in for it; the
// shipped library holds only this one.
__attribute__((weak)) std::string library_file_to_open(const char* soname) { return soname; }

dynamic_library::dynamic_library(const char* soname) : m_soname(soname) {
  // Local, so two versions of a library in one process cannot capture each other's symbols.
  m_handle = dlopen(library_file_to_open(soname).c_str(), RTLD_NOW | RTLD_LOCAL);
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
