// A shared library opened at run time by its soname, for the player's optional
// dependencies: a process that never plays never maps them, and a machine without
// them still loads and stores sounds.
#pragma once

#include <string>

namespace winmm {

class dynamic_library {
public:
  // Opens the library; on failure loaded() is false and error() says why.
  explicit dynamic_library(const char* soname);
  dynamic_library(const dynamic_library&) = delete;
  dynamic_library& operator=(const dynamic_library&) = delete;
  // Never closed: the libraries keep process-wide state that may outlive any of us.
  ~dynamic_library() = default;

  // Points fn at the named function; a missing one makes the whole library count as not
  // loaded, so that a table is used complete or not at all.
  template <class F>
  void bind(F*& fn, const char* name) noexcept {
    fn = reinterpret_cast<F*>(find(name));
  }
  bool loaded() const noexcept { return m_handle != nullptr; }
  const std::string& error() const noexcept { return m_error; }

private:
  void* find(const char* name) noexcept;

  std::string m_soname;
  void* m_handle = nullptr;
  std::string m_error;
};

// A library's table of functions, loaded once: bind_all(lib, table) binds each one,
// then on_load(table) runs once the whole table is there.
template <class Table>
class library_functions {
public:
  template <class Bind, class OnLoad>
  library_functions(const char* soname, Bind bind_all, OnLoad on_load) {
    dynamic_library lib(soname);
    bind_all(lib, m_table);
    if (!lib.loaded()) {
      m_error = lib.error();
      return;
    }
    on_load(m_table);
    m_loaded = true;
  }
  template <class Bind>
  library_functions(const char* soname, Bind bind_all) : library_functions(soname, bind_all, [](Table&) {}) {}

  // The table, or null with the reason in error.
  const Table* get(std::string& error) const {
    if (!m_loaded) {
      error = m_error;
      return nullptr;
    }
    return &m_table;
  }

private:
  Table m_table{};
  std::string m_error;
  bool m_loaded = false;
};

// Binds the table member named like the library's function. The name is spelt after
// macro expansion, so that a header's renaming (libmpg123's large-file names) picks the
// symbol that matches the declaration.
#define WINMM_SYMBOL_NAME(name) #name
#define WINMM_BIND(lib, table, name) (lib).bind((table).name, WINMM_SYMBOL_NAME(name))

// The file dynamic_library opens for soname.
std::string library_file_to_open(const char* soname);

// Makes later loads of soname open replacement instead; for tests that need a library
// to be missing. Call before the library is first loaded. Only in winmm_test_hooks,
// never in the shipped library.
void replace_library_for_tests(const std::string& soname, const std::string& replacement);

} // namespace winmm
