// Names of the value types, for the reader's and the converters' messages.
#include "Filer.h"

namespace vcl {

namespace {
constexpr std::string_view value_type_names[] = {
    "Null",   "List",     "Int8", "Int16",   "Int32",      "Extended", "String",     "Ident",
    "False",  "True",     "Binary", "Set",   "LString",    "Nil",      "Collection", "Single",
    "Currency", "Date",   "WString", "Int64", "UTF8String", "Double"};
static_assert(std::size(value_type_names) == last_value_type + 1);
} // namespace

std::string_view ValueTypeName(std::uint8_t Type) noexcept {
  if (Type <= last_value_type)
    return value_type_names[Type];
  return "unknown type";
}

} // namespace vcl
