// Small text helpers of the runtime.
#pragma once

#include <algorithm>
#include <string_view>

#include <WaveExport.h>

namespace vcl {

// Equal ignoring ASCII case, as identifiers and property names compare.
inline bool SameText(std::string_view A, std::string_view B) noexcept {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return A.size() == B.size() &&
         std::equal(A.begin(), A.end(), B.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace vcl

#ifndef WAVE_NO_GLOBAL_NAMES
using vcl::SameText;
#endif
