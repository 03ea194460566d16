// The work area is placed per transform: 64-byte aligned, 2176 bytes (mod
// 4 KiB) past the line of the block read, inside its storage; and where the
// caller's blocks lie changes no result.
#include "fft/WorkArea.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "FFTOracle.h"
#include "fft/FFTRealSD.h"
#include "fft/FFTRealSingle.h"

namespace {

uintptr_t Address(const void* p) {
  return reinterpret_cast<uintptr_t>(p);
}

TEST(WorkArea, AlignedAndOffTheSourceWithinItsStorage) {
  std::vector<std::byte> source(3 * 4096);
  for (std::size_t bytes : {std::size_t{64}, std::size_t{3 * 4096 + 12}, std::size_t{1} << 20}) {
    TWorkArea area;
    area.Resize(bytes);
    for (std::size_t offset = 0; offset < 2 * 4096; offset += 4) {
      const std::byte* from = source.data() + offset;
      std::byte* work = area.Beside(from);
      ASSERT_EQ(Address(work) % 64, 0u) << bytes << " " << offset;
      ASSERT_EQ((Address(work) - (Address(from) & ~uintptr_t{63})) % 4096, 2176u)
          << bytes << " " << offset;
      // Beyond the storage, AddressSanitizer stops here.
      std::memset(work, 0x5a, bytes);
    }
  }
}

// Spectrum and signal of blocks at every float offset within a cache line
// against those of the first.
template <typename FFT, typename Spectrum>
void ExpectTheSameResultsAtEveryOffset(int32_t N) {
  FFT fft(N);
  const auto x = FFTOracle::RandomBlock<float>(N, 61);
  const auto F = FFTOracle::RandomBlock<Spectrum>(N, 62);
  std::vector<float> time(N + 16), signal(N + 16), firstSignal;
  std::vector<Spectrum> frequency(N + 16), spectrum(N + 16), firstSpectrum;
  for (int32_t offset = 0; offset < 16; ++offset) {
    std::copy(x.begin(), x.end(), time.begin() + offset);
    std::copy(F.begin(), F.end(), frequency.begin() + (15 - offset));
    const std::span<Spectrum> out(spectrum.data() + (15 - offset), N);
    const std::span<float> back(signal.data() + offset, N);
    fft.ForwardTransform(out, std::span<const float>(time.data() + offset, N));
    fft.InverseTransform(std::span<const Spectrum>(frequency.data() + (15 - offset), N), back);
    if (offset == 0) {
      firstSpectrum.assign(out.begin(), out.end());
      firstSignal.assign(back.begin(), back.end());
      continue;
    }
    EXPECT_EQ(std::memcmp(out.data(), firstSpectrum.data(), N * sizeof(Spectrum)), 0)
        << "forward N=" << N << " offset " << offset;
    EXPECT_EQ(std::memcmp(back.data(), firstSignal.data(), N * sizeof(float)), 0)
        << "inverse N=" << N << " offset " << offset;
  }
}

// Short and long tiles, staged and not.
const int32_t kLengths[] = {256, 4096, 1 << 16};

TEST(WorkArea, SingleResultsDoNotDependOnWhereTheBlocksLie) {
  for (int32_t n : kLengths)
    ExpectTheSameResultsAtEveryOffset<TFFTRealSingle, float>(n);
}

TEST(WorkArea, SDResultsDoNotDependOnWhereTheBlocksLie) {
  for (int32_t n : kLengths)
    ExpectTheSameResultsAtEveryOffset<TFFTRealSD, double>(n);
}

} // namespace
