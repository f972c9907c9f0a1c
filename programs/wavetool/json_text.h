// JSON values as text, for output that scripts parse.
#pragma once

#include <string>
#include <string_view>

namespace wavetool {

// s as a JSON string, quotes included. Control bytes are escaped; bytes that are not
// UTF-8 (a file name can hold any) become U+FFFD, so that the document stays valid.
std::string json_string(std::string_view s);

} // namespace wavetool
