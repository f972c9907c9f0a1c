// The component palette: the pages of component classes a designer offers to drop.
#pragma once

#include "TypInfo.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <WaveExport.h>

namespace vcl {

struct WAVE_EXPORT TPalettePage {
  std::string Name;
  std::vector<TClass> Classes;
};

// Puts each class on the page (made when new) and registers it for streaming. Every
// class must be a component class with a constructor, else EComponentError and nothing
// is registered. A class already on the palette stays where it is.
WAVE_EXPORT void RegisterComponents(std::string_view Page, std::initializer_list<TClass> ComponentClasses);
// The pages in the order they were made, each with its classes in registration order.
WAVE_EXPORT std::vector<TPalettePage> GetPalettePages();
// The class of that name on any page; null when the palette has none.
WAVE_EXPORT TClass FindPaletteClass(std::string_view ClassName) noexcept;

} // namespace vcl

#ifndef WAVE_NO_GLOBAL_NAMES
using vcl::TPalettePage;
using vcl::RegisterComponents;
using vcl::GetPalettePages;
using vcl::FindPaletteClass;
#endif
