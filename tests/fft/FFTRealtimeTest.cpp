// Once sized, the FFT objects must not allocate: count every heap allocation
// made by transforms, windows, rescaling and magnitudes.
#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "support/CountingAllocator.h"

#include "FFTOracle.h"
#include "fft/FFTRealSD.h"
#include "fft/FFTRealSingle.h"

namespace {
std::atomic<bool> gCounting{false};
} // namespace

bool ShouldCountAllocation() {
  return gCounting.load(std::memory_order_relaxed);
}

namespace {

// Every routine family: the 1-, 2-, 4- and 8-point ones, the plain general
// one, the vector sets (short tiles, long tiles, staged from 2^14) and an
// odd order.
const int32_t kLengths[] = {1, 2, 4, 8, 16, 64, 128, 1024, 1 << 15, 1 << 17};

TEST(FFTRealtime, SizedObjectsDoNotAllocate) {
  for (int32_t n : kLengths) {
    TFFTRealSingle single(n);
    TFFTRealSD sd(n);
    single.SetWindowMode(TWindowMode::wmHanning);
    sd.SetWindowMode(TWindowMode::wmFlatTop);
    TSingleArray x = FFTOracle::RandomBlock<float>(n, 1), F(n), y(n);
    TDoubleArray wide(n), magnitude(n / 2 + 1);
    gAllocations = 0;
    gCounting = true;
    single.MultiplyByWindow(x);
    single.ForwardTransform(F, x);
    single.InverseTransform(F, y);
    single.RescaleByLength(y);
    sd.MultiplyByWindow(x);
    sd.ForwardTransform(wide, x);
    sd.SpectrumToMagnitudeDB(wide, magnitude);
    sd.InverseTransform(wide, y);
    sd.RescaleByLength(y);
    gCounting = false;
    EXPECT_EQ(gAllocations.load(), 0) << "N=" << n;
  }
}

// A repeated length is no change: no table, buffer or routine is touched.
TEST(FFTRealtime, SettingTheSameLengthDoesNotAllocate) {
  TFFTRealSingle single(4096);
  TFFTRealSD sd(4096);
  gAllocations = 0;
  gCounting = true;
  single.SetFFTLength(4096);
  sd.SetFFTLength(4096);
  gCounting = false;
  EXPECT_EQ(gAllocations.load(), 0);
  // A real change does allocate, which shows that the count is live.
  gCounting = true;
  single.SetFFTLength(8192);
  gCounting = false;
  EXPECT_GT(gAllocations.load(), 0);
}

} // namespace
