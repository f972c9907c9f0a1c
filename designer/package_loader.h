// Design packages in the host: loading, checking the manifest, calling the entry points.
#pragma once

#include <vcl/Package.h>

#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace designer {

// A file that is not a usable design package; the message says why.
class package_error : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class loaded_package {
public:
  // Loads the library at path and checks its manifest: a package, design-only, whose
  // required packages are vcl30 or among those already loaded. Nothing of the package
  // runs but the loader's own start-up of its code.
  static std::unique_ptr<loaded_package> load(const std::string& path,
                                              std::span<const std::unique_ptr<loaded_package>> loaded);
  loaded_package(const loaded_package&) = delete;
  loaded_package& operator=(const loaded_package&) = delete;
  // Finalizes the package when it was initialized, then lets it go. Its code stays
  // mapped until the process ends, so nothing it registered ever dangles.
  ~loaded_package();

  // Initialize, then Register: the package puts its components and editors in place.
  void register_package();

  const TPackageInfo& info() const noexcept { return *m_info; }
  const std::string& path() const noexcept { return m_path; }

private:
  struct library_closer {
    void operator()(void* handle) const noexcept;
  };
  loaded_package(std::string path, std::unique_ptr<void, library_closer> handle, const TPackageInfo* info);
  TPackageProc entry_point(const char* name) const;

  std::string m_path;
  std::unique_ptr<void, library_closer> m_handle;
  const TPackageInfo* m_info;
  bool m_initialized = false;
};

using package_list = std::vector<std::unique_ptr<loaded_package>>;

// A designer's start: loads and registers the packages at paths in order or, when none is
// named, the installed ones, saying on stderr (after program's name) where it looked when
// it finds none, so that an empty palette never goes unexplained. Raises what a refused
// package raises.
package_list load_design_packages(const std::vector<std::string>& paths, const char* program);

} // namespace designer
