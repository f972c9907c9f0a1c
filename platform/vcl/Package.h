// Packages: the manifest a package library carries and the entry points a host calls.
//
// A package is a shared library that exports, with C linkage, the data symbol
// PackageInfo (readable as soon as the library is mapped, before anything of it runs)
// and the procedures Initialize, Register and Finalize, called in that order.
#pragma once

#include <cstdint>

#include <WaveExport.h>

namespace vcl {

enum class TPackageKind : std::uint32_t {
  RunAndDesign = 0, // usable by applications and by the designer
  DesignOnly = 1,   // only a designer host may load it
  RunOnly = 2       // only applications may use it
};

struct WAVE_EXPORT TPackageInfo {
  // PackageSignature: tells a package apart from any other shared library.
  char Signature[8];
  std::uint32_t Version;
  TPackageKind Kind;
  const char* Name;
  const char* Description;
  const char* const* Requires; // null-terminated lists
  const char* const* Contains;
};

inline constexpr char PackageSignature[8] = {'V', 'C', 'L', 'P', 'K', 'G', '\0', '\0'};
inline constexpr std::uint32_t PackageInfoVersion = 1;

inline constexpr const char* PackageInfoSymbol = "PackageInfo";
inline constexpr const char* PackageInitializeSymbol = "Initialize";
inline constexpr const char* PackageRegisterSymbol = "Register";
inline constexpr const char* PackageFinalizeSymbol = "Finalize";
using TPackageProc = void (*)();

} // namespace vcl

#ifndef WAVE_NO_GLOBAL_NAMES
using vcl::TPackageKind;
using vcl::TPackageInfo;
using vcl::PackageInfoVersion;
using vcl::PackageInfoSymbol;
using vcl::PackageInitializeSymbol;
using vcl::PackageRegisterSymbol;
using vcl::PackageFinalizeSymbol;
using vcl::TPackageProc;
using vcl::PackageSignature;
#endif
