// Two threads size and run transforms at once while the shared tables grow:
// every growth must leave the tables that sized objects read in place.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "FFTOracle.h"
#include "fft/FFTRealSingle.h"
#include "fft/FFTTables.h"

namespace {

// Round trip of a random block; a table moved or freed under a running
// transform shows up as a large error (or as a fault under AddressSanitizer).
double RoundTripError(TFFTRealSingle& fft, const TSingleArray& x, TSingleArray& F,
                      TSingleArray& y) {
  fft.ForwardTransform(F, x);
  fft.InverseTransform(F, y);
  fft.RescaleByLength(y);
  double worst = 0;
  for (int32_t i = 0; i < fft.FFTLength(); ++i)
    worst = std::max(worst, std::abs(static_cast<double>(y[i]) - x[i]));
  return worst;
}

// One thread keeps a sized object transforming while it also changes the
// length of a second object through lengths that grow the tables.
void Hammer(const std::vector<int32_t>& Lengths, int32_t SteadyLength, std::atomic<int>& Failures,
            std::atomic<bool>& Go) {
  TFFTRealSingle steady(SteadyLength);
  const TSingleArray x = FFTOracle::RandomBlock<float>(1 << 21, SteadyLength);
  TSingleArray F(x.size()), y(x.size());
  TFFTRealSingle moving(2);
  while (!Go.load())
    std::this_thread::yield();
  for (int round = 0; round < 3; ++round) {
    for (int32_t length : Lengths) {
      moving.SetFFTLength(length);
      if (RoundTripError(moving, x, F, y) > 1e-5) ++Failures;
      for (int i = 0; i < 4; ++i)
        if (RoundTripError(steady, x, F, y) > 1e-5) ++Failures;
    }
  }
}

TEST(FFTTables, TwoThreadsSizeAndTransformWhileTablesGrow) {
  std::atomic<int> failures{0};
  std::atomic<bool> go{false};
  // Both threads ask for lengths beyond the start-up cache, in different
  // orders, so appends and cosine growth race with the other's transforms.
  std::thread a(Hammer, std::vector<int32_t>{1 << 16, 64, 1 << 18, 1 << 20, 512, 1 << 21}, 1 << 14,
                std::ref(failures), std::ref(go));
  std::thread b(Hammer, std::vector<int32_t>{1 << 17, 1 << 19, 128, 1 << 21, 1 << 16, 1 << 20},
                1 << 15, std::ref(failures), std::ref(go));
  go = true;
  a.join();
  b.join();
  EXPECT_EQ(failures.load(), 0);
  const auto lengths = TFFTTables::Instance().CachedLengths();
  for (int32_t length = 2; length <= (1 << 21); length *= 2)
    EXPECT_EQ(std::count(lengths.begin(), lengths.end(), length), 1) << length;
}

} // namespace
