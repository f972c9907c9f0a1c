// The limits of the binary form format, shared by the reader, the writer and the text
// converters, so that each refuses exactly what the others would.
#pragma once

#include <cstddef>
#include <string>

#include <WaveExport.h>

namespace vcl {

// Components nest by recursion; the limit keeps a hostile form from exhausting the stack.
// The root is level 0 and each child one level more; property lists and collections
// are not levels.
inline constexpr int max_component_level = 64;

inline std::string ComponentNestingError() {
  return "Components nested more than " + std::to_string(max_component_level) + " levels deep";
}

// Lists and collections inside one property's value nest on a count of their own.
inline constexpr int max_value_nesting = 64;

inline std::string ValueNestingError() {
  return "Lists and collections nested more than " + std::to_string(max_value_nesting) + " deep";
}

// A short string has one length byte; names and identifiers are short strings.
inline constexpr std::size_t max_short_string_length = 255;
inline constexpr std::size_t max_component_name_length = max_short_string_length;

// A class name's length byte must stay below the component prefix marker (0xF0), or it
// would read back as a prefix.
inline constexpr std::size_t max_class_name_length = 0xF0 - 1;

} // namespace vcl

#ifndef WAVE_NO_GLOBAL_NAMES
using vcl::max_component_level;
using vcl::ComponentNestingError;
using vcl::max_value_nesting;
using vcl::ValueNestingError;
using vcl::max_short_string_length;
using vcl::max_component_name_length;
using vcl::max_class_name_length;
#endif
