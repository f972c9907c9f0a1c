// Overflow-checked size arithmetic for lengths that come from outside.
#pragma once

#include <cstddef>
#include <optional>

namespace vcl {

inline std::optional<std::size_t> checked_add(std::size_t a, std::size_t b) noexcept {
  std::size_t r;
  if (__builtin_add_overflow(a, b, &r))
    return std::nullopt;
  return r;
}

inline std::optional<std::size_t> checked_mul(std::size_t a, std::size_t b) noexcept {
  std::size_t r;
  if (__builtin_mul_overflow(a, b, &r))
    return std::nullopt;
  return r;
}

} // namespace vcl
