#include "fft/BitReversedLUT.h"

TBitReversedLUT::TBitReversedLUT(int32_t Bits) : LUT(std::size_t{1} << Bits, 0) {
  // Reverse-carry counter: adding one at the top bit and carrying downwards
  // steps through the reversed indices without reversing each one.
  int32_t value = 0;
  for (std::size_t k = 1; k < LUT.size(); ++k) {
    int32_t mask = 1 << (Bits - 1);
    value ^= mask;
    while ((value & mask) == 0) {
      mask >>= 1;
      value ^= mask;
    }
    LUT[k] = value;
  }
}

TLUTListObject::TLUTListObject(int32_t Length)
    : Length(Length), BitReversedLUT(std::make_unique<TBitReversedLUT>(BitReversalBits(Length))) {}

int32_t BitReversalBits(int32_t Length) {
  if (Length <= 1) return 0;
  int32_t bits = 1;
  for (int32_t n = Length; n > 2; n /= 2)
    ++bits;
  return bits;
}
