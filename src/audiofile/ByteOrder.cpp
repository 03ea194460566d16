#include "audiofile/ByteOrder.h"

#include <algorithm>
#include <cmath>
#include <limits>

void Flip80(uint8_t (&Value)[10]) {
  std::reverse(std::begin(Value), std::end(Value));
}

double ExtendedToDouble(const uint8_t (&b)[10]) {
  const bool negative = b[0] & 0x80;
  const int exponent = (b[0] & 0x7F) << 8 | b[1];
  uint64_t mantissa = 0;
  for (int i = 2; i < 10; ++i)
    mantissa = mantissa << 8 | b[i];
  double magnitude;
  if (exponent == 0x7FFF) {
    magnitude = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity()
                                     : std::numeric_limits<double>::quiet_NaN();
  } else {
    // The integer bit is explicit: value = mantissa * 2^(exponent - 16383 - 63).
    magnitude = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
  }
  return negative ? -magnitude : magnitude;
}

void DoubleToExtended(double Value, uint8_t (&b)[10]) {
  std::fill(std::begin(b), std::end(b), uint8_t{0});
  const bool negative = std::signbit(Value);
  Value = std::fabs(Value);
  int exponent = 0;
  uint64_t mantissa = 0;
  if (std::isnan(Value)) {
    exponent = 0x7FFF;
    mantissa = 0xC000000000000000ull;
  } else if (std::isinf(Value)) {
    exponent = 0x7FFF;
    mantissa = 0x8000000000000000ull;
  } else if (Value != 0) {
    int e2 = 0;
    const double fraction = std::frexp(Value, &e2); // Value = fraction * 2^e2, 0.5 <= fraction < 1
    exponent = e2 - 1 + 16383;
    mantissa = static_cast<uint64_t>(std::ldexp(fraction, 64)); // exact: double has 53 bits
  }
  b[0] = static_cast<uint8_t>((negative ? 0x80 : 0) | (exponent >> 8));
  b[1] = static_cast<uint8_t>(exponent);
  for (int i = 0; i < 8; ++i)
    b[2 + i] = static_cast<uint8_t>(mantissa >> (56 - 8 * i));
}
