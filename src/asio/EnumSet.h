#pragma once
// A small set over an enumeration whose values are 0 ... 31, one bit each, as
// the host's sets of capabilities, options and time flags need.
#include <cstdint>
#include <initializer_list>

template <typename Enum>
class TEnumSet {
public:
  constexpr TEnumSet() = default;
  constexpr TEnumSet(std::initializer_list<Enum> Members) {
    for (Enum member : Members)
      FBits |= Bit(member);
  }
  static constexpr TEnumSet FromBits(uint32_t Bits) {
    TEnumSet set;
    set.FBits = Bits;
    return set;
  }

  constexpr uint32_t Bits() const { return FBits; }
  constexpr bool Contains(Enum Member) const { return (FBits & Bit(Member)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr void Include(Enum Member) { FBits |= Bit(Member); }
  constexpr void Exclude(Enum Member) { FBits &= ~Bit(Member); }
  constexpr bool operator==(const TEnumSet&) const = default;

private:
  static constexpr uint32_t Bit(Enum Member) {
    return uint32_t{1} << static_cast<uint32_t>(Member);
  }
  uint32_t FBits = 0;
};
