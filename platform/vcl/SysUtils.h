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

// Text without the blanks and control characters at either end.
inline std::string_view Trim(std::string_view S) noexcept {
  while (!S.empty() && static_cast<unsigned char>(S.front()) <= ' ')
    S.remove_prefix(1);
  while (!S.empty() && static_cast<unsigned char>(S.back()) <= ' ')
    S.remove_suffix(1);
  return S;
}

} // namespace vcl

#ifndef WAVE_NO_GLOBAL_NAMES
using vcl::SameText;
using vcl::Trim;
#endif
