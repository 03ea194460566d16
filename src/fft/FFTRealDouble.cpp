#include "fft/FFTRealDouble.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "fft/FFTTables.h"
#include "fft/RealFFTRoutines.h"

using namespace RealFFTRoutines;

TFFTRealDouble::TFFTRealDouble(int32_t Length) : FLength(Length), FOrder(0) {
  if (Length < 1 || Length > (int32_t{1} << 30) || (Length & (Length - 1)) != 0)
    throw std::invalid_argument("FFT length " + std::to_string(Length) +
                                " is not a power of two from 1 to 1073741824; "
                                "pad the block to the next power of two");
  while ((int32_t{1} << FOrder) < Length)
    ++FOrder;
  const auto tables = TFFTTables::Instance().Prepare<double>(Length, FOrder);
  FBitReversal = tables.BitReversal->LUT.data();
  FCosines = tables.Cosines;
  SetLength(FWork, Length);
}

void TFFTRealDouble::CheckBlocks(std::size_t First, std::size_t Second) const {
  const auto length = static_cast<std::size_t>(FLength);
  if (First < length || Second < length)
    throw std::invalid_argument("FFT block of " + std::to_string(std::min(First, Second)) +
                                " entries is shorter than the FFT length " +
                                std::to_string(FLength) + "; size blocks to the FFT length");
}

void TFFTRealDouble::ForwardTransform(std::span<double> FrequencyBlock,
                                      std::span<const double> TimeBlock) {
  CheckBlocks(FrequencyBlock.size(), TimeBlock.size());
  double* F = FrequencyBlock.data();
  const double* x = TimeBlock.data();
  switch (FOrder) {
  case 0:
    return Forward1<double>(F, x);
  case 1:
    return Forward2<double>(F, x);
  case 2:
    return Forward4<double>(F, x);
  case 3:
    return Forward8<double>(F, x, FWork.data());
  default:
    if (FOrder % 2 != 0)
      return ForwardGeneral<true, double>(F, x, FWork.data(), FBitReversal, FCosines, FLength,
                                          FOrder);
    return ForwardGeneral<false, double>(F, x, FWork.data(), FBitReversal, FCosines, FLength,
                                         FOrder);
  }
}

void TFFTRealDouble::InverseTransform(std::span<const double> FrequencyBlock,
                                      std::span<double> TimeBlock) {
  CheckBlocks(FrequencyBlock.size(), TimeBlock.size());
  const double* F = FrequencyBlock.data();
  double* x = TimeBlock.data();
  switch (FOrder) {
  case 0:
    return Inverse1<double>(x, F);
  case 1:
    return Inverse2<double>(x, F);
  case 2:
    return Inverse4<double>(x, F);
  case 3:
    return Inverse8<double>(x, F, FWork.data());
  default:
    return InverseGeneral<double>(x, F, FWork.data(), FBitReversal, FCosines, FLength, FOrder);
  }
}
