// Loading design packages.
#include "package_loader.h"

#include "package_search.h"

#include <dlfcn.h>
#include <link.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace designer {
namespace {

// The runtime the host itself is built on: always present.
constexpr const char* host_runtime = "vcl30";

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// dlsym also searches what a library depends on: a symbol counts only when this very
// library defines it.
bool defined_in(void* handle, const void* symbol) {
  // The loader's own record of the handle gives the library's file name, and dladdr gives the name
  // of the file that holds the symbol's address; equal names mean the symbol is not from a
  // dependency. A null symbol stops the chain before either call, so dlsym's result can be passed
  // in untested.
  link_map* map = nullptr;
  Dl_info where{};
  return symbol && dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && dladdr(symbol, &where) != 0 &&
         where.dli_fname && map->l_name && std::strcmp(where.dli_fname, map->l_name) == 0;
}

} // namespace

void loaded_package::library_closer::operator()(void* handle) const noexcept { dlclose(handle); }

loaded_package::loaded_package(std::string path, std::unique_ptr<void, library_closer> handle,
                               const TPackageInfo* info)
    : m_path(std::move(path)), m_handle(std::move(handle)), m_info(info) {}

// m_initialized is still false for a package that load refused or whose Initialize threw, so
// Finalize runs only after an Initialize that completed. The handle is a member and is closed
// after this body, so entry_point can still look the symbol up.
loaded_package::~loaded_package() {
  if (!m_initialized)
    return;
  try {
    if (auto finalize = entry_point(PackageFinalizeSymbol))
      finalize();
  } catch (...) {
    // A package that fails to finalize is let go all the same.
  }
}

std::unique_ptr<loaded_package> loaded_package::load(const std::string& path,
                                                     std::span<const std::unique_ptr<loaded_package>> loaded) {
  // Tried before dlopen so that a missing or unreadable file is reported with the system's reason,
  // not as something that is not a package.
  if (!std::ifstream(path, std::ios::binary))
    throw package_error("cannot open package " + quoted(path) + ": " + std::strerror(errno));
  // A bare name would send the loader searching the system's library paths; the user
  // named this file.
  std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  // Never unmapped while the process runs: the classes, palette entries and editors
  // that the package registers, and the components made from them, point into it.
  std::unique_ptr<void, library_closer> handle(dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
  if (!handle) {
    // dlerror clears its message as it returns it, so it is called once and the result kept.
    const char* why = dlerror();
    throw package_error(quoted(path) + " is not a package: " + (why ? why : "it cannot be loaded"));
  }
  auto* info = static_cast<const TPackageInfo*>(dlsym(handle.get(), PackageInfoSymbol));
  // The order matters: memcmp reads through info only once defined_in has ruled out null, and the
  // signature and version are settled before any field whose meaning depends on them.
  if (!defined_in(handle.get(), info) || std::memcmp(info->Signature, PackageSignature, sizeof PackageSignature) != 0)
    throw package_error(quoted(path) + " is not a package: it carries no package information");
  if (info->Version != PackageInfoVersion)
    throw package_error(quoted(path) + " is a package of another format (version " +
                        std::to_string(info->Version) + "; this designer reads version " +
                        std::to_string(PackageInfoVersion) + ")");
  if (!info->Name || !*info->Name)
    throw package_error(quoted(path) + " is not a package: its manifest has no name");
  std::string name = info->Name;
  if (info->Kind != TPackageKind::DesignOnly)
    throw package_error("package " + name + " (" + quoted(path) +
                        ") is not a design-only package; the designer loads only design-only packages");
  // Naming one file twice also ends here: dlopen hands back the library already open, whose
  // manifest bears the same name.
  for (auto& p : loaded)
    if (name == p->info().Name)
      throw package_error("package " + name + " is already loaded (from " + quoted(p->path()) + ")");
  // Requires ends with a null pointer, and a null array means no requirements. Only packages
  // loaded earlier count, so if A requires B, the order A, B is refused and B, A is accepted.
  for (auto req = info->Requires; req && *req; ++req) {
    bool present = std::strcmp(*req, host_runtime) == 0;
    for (auto& p : loaded)
      present = present || std::strcmp(*req, p->info().Name) == 0;
    if (!present)
      throw package_error("package " + name + " requires package " + *req + ", which is not loaded");
  }
  // The handle belongs to pkg from here on. A throw below destroys pkg, which closes the library
  // without finalizing it.
  std::unique_ptr<loaded_package> pkg(new loaded_package(path, std::move(handle), info));
  // All three are checked before any is called, which is why register_package can call what
  // entry_point returns without a null test.
  for (auto sym : {PackageInitializeSymbol, PackageRegisterSymbol, PackageFinalizeSymbol})
    if (!defined_in(pkg->m_handle.get(), reinterpret_cast<const void*>(pkg->entry_point(sym))))
      throw package_error(quoted(path) + " is not a package: it has no " + sym + " entry point");
  return pkg;
}

TPackageProc loaded_package::entry_point(const char* name) const {
  return reinterpret_cast<TPackageProc>(dlsym(m_handle.get(), name));
}

void loaded_package::register_package() {
  entry_point(PackageInitializeSymbol)();
  // Set between the two calls: when Register throws, the destructor still finalizes what
  // Initialize set up.
  m_initialized = true;
  entry_point(PackageRegisterSymbol)();
}

package_list load_design_packages(const std::vector<std::string>& paths, const char* program) {
  auto to_load = paths;
  if (to_load.empty()) {
    const auto dir = installed_package_dir();
    to_load = packages_in(dir);
    if (to_load.empty())
      std::fprintf(stderr, "%s: no design packages in %s; load one with --package PATH\n", program,
                   dir.empty() ? "the installation's package directory" : dir.c_str());
  }
  package_list packages;
  for (const auto& path : to_load) {
    // Each package is registered before the next is loaded, so its requirements are already in
    // place. If one is refused, the exception destroys the list and thereby finalizes those
    // registered before it.
    packages.push_back(loaded_package::load(path, packages));
    packages.back()->register_package();
  }
  return packages;
}

} // namespace designer
