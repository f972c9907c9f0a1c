// The platform's small sets over an enumeration: bit n stands for the element of ordinal n.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include <WaveExport.h>

namespace vcl {

// Keeps membership in one unsigned integer, so a set copies and compares as a plain value and
// passes through ToBits and FromBits unchanged. Including a present element or excluding an absent
// one has no effect.
template <class E, class Bits = std::uint8_t>
class TSet {
  static_assert(std::is_enum_v<E>);

public:
  constexpr TSet() noexcept = default;
  constexpr TSet(std::initializer_list<E> items) noexcept {
    for (E e : items)
      Include(e);
  }
  static constexpr TSet FromBits(Bits b) noexcept {
    TSet s;
    s.m_bits = b;
    return s;
  }

  constexpr bool Contains(E e) const noexcept { return (m_bits & bit(e)) != 0; }
  constexpr void Include(E e) noexcept { m_bits = static_cast<Bits>(m_bits | bit(e)); }
  constexpr void Exclude(E e) noexcept { m_bits = static_cast<Bits>(m_bits & ~bit(e)); }
  constexpr Bits ToBits() const noexcept { return m_bits; }
  constexpr bool Empty() const noexcept { return m_bits == 0; }
  friend constexpr bool operator==(TSet, TSet) noexcept = default;

private:
  // Ordinals must be below the width of Bits. With the default eight bits, ordinal 3 gives 8, but
  // ordinal 8 gives 256, which the cast cuts to 0.
  static constexpr Bits bit(E e) noexcept { return static_cast<Bits>(Bits{1} << static_cast<unsigned>(e)); }
  Bits m_bits = 0;
};

} // namespace vcl

#ifndef WAVE_NO_GLOBAL_NAMES
using vcl::TSet;
#endif
