// The component palette.
#include "Palette.h"

#include "ClassRegistry.h"
#include "Component.h"
#include "Exceptions.h"

#include <algorithm>
#include <mutex>

namespace vcl {

namespace {
// Keeps one shared list of named pages of component classes, guarded by a mutex that each access
// to the list takes. Registration checks the classes, hands them to the class registry and then
// files them under a page. The queries read the same list, one copying it out, the other searching
// it.
struct palette {
  std::mutex lock;
  std::vector<TPalettePage> pages;
};
palette& the_palette() {
  static palette p;
  return p;
}

bool on_palette(const std::vector<TPalettePage>& pages, TClass c) noexcept {
  return std::any_of(pages.begin(), pages.end(), [&](const TPalettePage& p) {
    return std::find(p.Classes.begin(), p.Classes.end(), c) != p.Classes.end();
  });
}
} // namespace

void RegisterComponents(std::string_view Page, std::initializer_list<TClass> ComponentClasses) {
  if (Page.empty())
    throw EComponentError("A palette page needs a name");
  for (TClass c : ComponentClasses)
    if (!c || !c->InheritsFrom(&TComponent::StaticClass) || !c->Create)
      throw EComponentError("Cannot register " + std::string(c ? c->ClassName : "a null class") +
                            " on the palette: it is not a component class that can be created");
  for (TClass c : ComponentClasses)
    RegisterClass(c);
  auto& p = the_palette();
  std::lock_guard g(p.lock);
  auto page = std::find_if(p.pages.begin(), p.pages.end(), [&](const TPalettePage& pg) { return pg.Name == Page; });
  if (page == p.pages.end())
    page = p.pages.insert(p.pages.end(), TPalettePage{std::string(Page), {}});
  // on_palette looks through all pages, this one included, so a class listed twice is added once
  // and one already on another page does not move. A page just made can therefore stay empty.
  for (TClass c : ComponentClasses)
    if (!on_palette(p.pages, c))
      page->Classes.push_back(c);
}

std::vector<TPalettePage> GetPalettePages() {
  auto& p = the_palette();
  std::lock_guard g(p.lock);
  return p.pages;
}

TClass FindPaletteClass(std::string_view ClassName) noexcept {
  auto& p = the_palette();
  std::lock_guard g(p.lock);
  for (const auto& page : p.pages)
    for (TClass c : page.Classes)
      if (c->ClassName == ClassName)
        return c;
  return nullptr;
}

} // namespace vcl
