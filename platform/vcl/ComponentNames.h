// Names for components on a form: the automatic ones and the checks a name given by hand must pass;
// and the place a new component takes when none is given.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <WaveExport.h>

namespace vcl {

class TComponent;

// Wave1, Wave2, ...: the class name without its T and the first number that neither
// the owner nor any component it owns uses, case ignored.
WAVE_EXPORT std::string new_component_name(const TComponent& Owner, std::string_view ClassName);

// The one rule for a name on a form. Why Name cannot name a component of Owner (or, with
// Renamed the component that is to take it, Owner itself included), or empty when it can:
// it must be an identifier, not empty, short enough for a form file to store, and unlike
// the names of Owner and of every component it owns, case ignored (Renamed's own name
// aside: a change of case is no clash).
WAVE_EXPORT std::string component_name_problem(const TComponent& Owner, std::string_view Name,
                                               const TComponent* Renamed = nullptr);
// Whether the name is taken on Owner (by Owner itself or one of its components, case
// ignored), by another than Except.
WAVE_EXPORT bool component_name_taken(const TComponent& Owner, std::string_view Name,
                                      const TComponent* Except = nullptr);

// The pitch of the grid that free_design_place chooses from, in pixels.
inline constexpr int design_grid_pitch = 48;

// Where a component newly added to Owner goes when no place is given, as a DesignInfo
// (left in the low 16 bits, top in the high 16): the first place on the grid from 16,16,
// twelve to a row, that no component of Owner sits near; so new ones lie side by side,
// not on top of each other.
WAVE_EXPORT std::int32_t free_design_place(const TComponent& Owner);

} // namespace vcl

#ifndef WAVE_NO_GLOBAL_NAMES
using vcl::new_component_name;
using vcl::component_name_problem;
using vcl::component_name_taken;
using vcl::design_grid_pitch;
using vcl::free_design_place;
#endif
