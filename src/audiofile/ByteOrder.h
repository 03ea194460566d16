#pragma once
// Byte-order helpers the formats share: loads and stores of little- and
// big-endian integers from byte buffers (alignment-free), the reversals of
// 16-, 32- and 80-bit values, and the 80-bit extended float of AIFF.
#include <array>
#include <cstdint>
#include <cstring>

inline uint32_t Flip32(uint32_t Value) {
  return __builtin_bswap32(Value);
}
inline uint16_t Swap16(uint16_t Value) {
  return __builtin_bswap16(Value);
}
void Flip80(uint8_t (&Value)[10]);

inline uint16_t LoadLE16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t LoadLE32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t LoadBE16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] << 8 | p[1]);
}
inline uint32_t LoadBE32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
inline void StoreLE16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void StoreLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    p[i] = uint8_t(v >> (8 * i));
}
inline void StoreBE16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}
inline void StoreBE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    p[i] = uint8_t(v >> (24 - 8 * i));
}

// A size or count for a 32-bit header field, saturated: a writer that went
// past 4 GiB leaves the largest value the field holds, never a wrapped one.
inline uint32_t SizeField32(int64_t Value) {
  return Value <= 0 ? 0 : Value >= int64_t{UINT32_MAX} ? UINT32_MAX : static_cast<uint32_t>(Value);
}

// The 80-bit IEEE extended value of an AIFF "COMM" chunk, big-endian. The
// conversion is our own so it does not depend on long double's width;
// values beyond double's range become ±infinity, NaNs stay NaN.
double ExtendedToDouble(const uint8_t (&BigEndian)[10]);
void DoubleToExtended(double Value, uint8_t (&BigEndian)[10]);
