// Component names on a form.
#include "ComponentNames.h"

#include "Component.h"
#include "FormLimits.h"
#include "SysUtils.h"

#include <cstdlib>

namespace vcl {

// Decides which names and places components can take on a form. One test that ignores case,
// covering the owner and its direct children, serves both the automatic names and the check of
// names given by hand. The owner is only read, so a caller has to apply the name or place it gets.
bool component_name_taken(const TComponent& Owner, std::string_view Name, const TComponent* Except) {
  if (&Owner != Except && SameText(Name, Owner.Name()))
    return true;
  for (int i = 0; i < Owner.ComponentCount(); ++i)
    if (Owner.Components(i) != Except && SameText(Name, Owner.Components(i)->Name()))
      return true;
  return false;
}

// Only a leading capital T is dropped, and a class named just T keeps it. With Wave1 and Wave3 in
// use, TWave gives Wave2: gaps are filled.
std::string new_component_name(const TComponent& Owner, std::string_view ClassName) {
  std::string base(ClassName.size() > 1 && ClassName[0] == 'T' ? ClassName.substr(1) : ClassName);
  for (int n = 1;; ++n)
    if (auto name = base + std::to_string(n); !component_name_taken(Owner, name))
      return name;
}

std::string component_name_problem(const TComponent& Owner, std::string_view Name, const TComponent* Renamed) {
  const std::string quoted = "\"" + std::string(Name) + "\"";
  if (Name.empty())
    return "a component name cannot be empty: components are found by their names";
  if (Name.size() > max_component_name_length)
    return "a component name has at most " + std::to_string(max_component_name_length) + " characters; this one has " +
           std::to_string(Name.size());
  if (!IsValidIdent(Name))
    return quoted + " is not a valid component name: it must be an identifier (letters, digits and _, not "
                    "starting with a digit)";
  // Tested before component_name_taken, which covers the owner too, so that this case gets its own
  // message.
  if (&Owner != Renamed && SameText(Name, Owner.Name()))
    return quoted + " is the name of the form itself";
  if (component_name_taken(Owner, Name, Renamed))
    return "a component named " + quoted + " already exists (names ignore case)";
  return {};
}

std::int32_t free_design_place(const TComponent& Owner) {
  constexpr int grid = design_grid_pitch;
  constexpr int origin = 16;
  constexpr int columns = 12;
  for (int n = 0;; ++n) {
    const int left = origin + grid * (n % columns);
    const int top = origin + grid * (n / columns);
    bool taken = false;
    for (int i = 0; i < Owner.ComponentCount() && !taken; ++i) {
      const auto* c = Owner.Components(i);
      // Near means less than one pitch on both axes: a component at 40,16 blocks 16,16 and 64,16,
      // each 24 away, while one at 64,16 leaves 16,16 free.
      taken = std::abs(c->DesignLeft() - left) < grid && std::abs(c->DesignTop() - top) < grid;
    }
    // Ends the search at top 65488, taken or not, so that top still fits its 16 bits.
    if (!taken || top > 65535 - grid)
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(left) | (static_cast<std::uint32_t>(top) << 16));
  }
}

} // namespace vcl
