// The main unit of the design-only package mirlock: its manifest and entry points.
#include "WaveComponentEditor.h"

#include <WaveEditor.h>

#include <vcl/Exceptions.h>
#include <vcl/Package.h>

namespace {
constexpr const char* required_packages[] = {"vcl30", nullptr};
constexpr const char* contained_units[] = {"mirlock", "Wave", "SysInit", nullptr};

// Neither Wave nor this unit has initialization code of its own; the count only
// enforces the order in which a host must call the entry points.
int initialize_count = 0;
} // namespace

extern "C" {

__attribute__((visibility("default"))) extern const TPackageInfo PackageInfo;
const TPackageInfo PackageInfo = {
    {PackageSignature[0], PackageSignature[1], PackageSignature[2], PackageSignature[3], PackageSignature[4],
     PackageSignature[5], PackageSignature[6], PackageSignature[7]},
    PackageInfoVersion,
    TPackageKind::DesignOnly,
    "mirlock",
    "Mirlock",
    required_packages,
    contained_units,
};

__attribute__((visibility("default"))) void Initialize() { ++initialize_count; }

__attribute__((visibility("default"))) void Register() {
  if (initialize_count == 0)
    throw EComponentError("Package mirlock: Register called before Initialize");
  Wave::Register();
  // The designer's verbs and information rows for TWave: the package's own addition.
  mirlock::RegisterWaveComponentEditor();
}

__attribute__((visibility("default"))) void Finalize() {
  if (initialize_count > 0)
    --initialize_count;
}

} // extern "C"
