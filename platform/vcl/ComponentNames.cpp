// Component names on a form.
#include "ComponentNames.h"

#include "Component.h"
#include "FormLimits.h"
#include "SysUtils.h"

namespace vcl {

bool component_name_taken(const TComponent& Owner, std::string_view Name, const TComponent* Except) {
  if (&Owner != Except && SameText(Name, Owner.Name()))
    return true;
  for (int i = 0; i < Owner.ComponentCount(); ++i)
    if (Owner.Components(i) != Except && SameText(Name, Owner.Components(i)->Name()))
      return true;
  return false;
}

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
  if (&Owner != Renamed && SameText(Name, Owner.Name()))
    return quoted + " is the name of the form itself";
  if (component_name_taken(Owner, Name, Renamed))
    return "a component named " + quoted + " already exists (names ignore case)";
  return {};
}

} // namespace vcl
