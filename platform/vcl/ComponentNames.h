// Names for components on a form: the automatic ones and the checks a name given by hand must pass.
#pragma once

#include <string>
#include <string_view>

#include <WaveExport.h>

namespace vcl {

class TComponent;

// Wave1, Wave2, ...: the class name without its T and the first number that neither
// the owner nor any component it owns uses, case ignored.
WAVE_EXPORT std::string new_component_name(const TComponent& Owner, std::string_view ClassName);

// Why Name cannot name a new component of Owner, or empty when it can: it must be an
// identifier short enough for a form, not the owner's own name and unlike every owned
// component's, case ignored.
WAVE_EXPORT std::string component_name_problem(const TComponent& Owner, std::string_view Name);

} // namespace vcl

#ifndef WAVE_NO_GLOBAL_NAMES
using vcl::new_component_name;
using vcl::component_name_problem;
#endif
