// A well-formed package that is not design-only: the designer must refuse it.
#include <vcl/Package.h>

namespace {
constexpr const char* required_packages[] = {"vcl30", nullptr};
constexpr const char* contained_units[] = {"runpkg", nullptr};
} // namespace

extern "C" {
__attribute__((visibility("default"))) extern const TPackageInfo PackageInfo;
const TPackageInfo PackageInfo = {
    {'V', 'C', 'L', 'P', 'K', 'G', '\0', '\0'}, PackageInfoVersion, TPackageKind::RunOnly, "runpkg", "Runtime only",
    required_packages, contained_units};
__attribute__((visibility("default"))) void Initialize() {}
__attribute__((visibility("default"))) void Register() {}
__attribute__((visibility("default"))) void Finalize() {}
}
