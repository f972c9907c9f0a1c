// The class registry: how a form reader finds a class by the name stored in a form.
#pragma once

#include "TypInfo.h"

#include <string_view>

// Registering the same class twice is harmless; a different class under a taken name
// raises EFilerError.
void RegisterClass(TClass AClass);
void UnRegisterClass(TClass AClass) noexcept;
// Null when no class of that name is registered.
TClass GetClass(std::string_view ClassName) noexcept;
// Raises EClassNotFound naming the class.
TClass FindClass(std::string_view ClassName);
