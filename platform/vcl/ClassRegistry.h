// The class registry: how a form reader finds a class by the name stored in a form.
#pragma once

#include "TypInfo.h"

#include <string_view>

#include <WaveExport.h>

namespace vcl {

// Registering the same class twice is harmless; a different class under a taken name
// raises EFilerError.
WAVE_EXPORT void RegisterClass(TClass AClass);
WAVE_EXPORT void UnRegisterClass(TClass AClass) noexcept;
// Null when no class of that name is registered.
WAVE_EXPORT TClass GetClass(std::string_view ClassName) noexcept;
// Raises EClassNotFound naming the class.
WAVE_EXPORT TClass FindClass(std::string_view ClassName);

} // namespace vcl

#ifndef WAVE_NO_GLOBAL_NAMES
using vcl::RegisterClass;
using vcl::UnRegisterClass;
using vcl::GetClass;
using vcl::FindClass;
#endif
