// The simulated loop's convolver and its parts, against oracles computed the
// plain way: a direct convolution and complex products, in double precision.
#include <algorithm>
#include <cmath>
#include <complex>
#include <initializer_list>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "asio/drivers/LoopbackConvolver.h"
#include "asio/drivers/PartitionPlan.h"
#include "asio/drivers/SpectrumProducts.h"
#include "asio/drivers/SpectrumProductsKernels.h"

#include "LoopOracle.h"

namespace {
// Noise in the stretches [From, To), silence elsewhere.
struct TStretch {
  std::size_t From, To;
};
std::vector<float> Played(std::size_t Length, const std::vector<TStretch>& Sound, unsigned Seed) {
  const std::vector<float> noise = RandomSignal(Length, Seed);
  std::vector<float> played(Length, 0.0f);
  for (const TStretch& s : Sound)
    std::copy(noise.begin() + static_cast<std::ptrdiff_t>(s.From),
              noise.begin() + static_cast<std::ptrdiff_t>(std::min(s.To, Length)),
              played.begin() + static_cast<std::ptrdiff_t>(s.From));
  return played;
}

// What each room channel heard, a block at a time from time 0 on.
std::vector<std::vector<float>> Heard(TLoopbackConvolver& Loop, const std::vector<float>& Played,
                                      TFrame Block) {
  std::vector<std::vector<float>> heard(static_cast<std::size_t>(Loop.Channels()),
                                        std::vector<float>(Played.size(), NAN));
  const auto block = static_cast<std::size_t>(Block);
  for (std::size_t t = 0; t + block <= Played.size(); t += block) {
    for (std::size_t c = 0; c < heard.size(); ++c)
      Loop.Render(heard[c].data() + t, static_cast<TFrame>(c));
    Loop.Push(Played.data() + t);
  }
  return heard;
}

// The worst error against Expected over the whole blocks of Heard, in
// units of the largest expected sample; NaN when a sample is not a number.
double RelativeError(const std::vector<float>& Heard, const std::vector<double>& Expected,
                     TFrame Block) {
  const std::size_t covered = Heard.size() / static_cast<std::size_t>(Block) * Block;
  double error = 0, peak = 0;
  for (std::size_t t = 0; t < covered; ++t) {
    const double e = std::fabs(Heard[t] - Expected[t]);
    if (!(e <= error)) error = e;
    peak = std::max(peak, std::fabs(Expected[t]));
  }
  return error / peak;
}

// Float round-off: a few units in the last place of the loudest sample
// (the direct convolution in float comes to 1e-7 on these cases, the
// partitioned one to 3e-7; a misplaced block or partition to about 1).
constexpr double kRoundOff = 1e-6;

// The packed spectrum of TFFTRealSingle as complex bins 0 ... Length / 2.
std::vector<std::complex<double>> Unpacked(const float* F, std::size_t Length) {
  const std::size_t half = Length / 2;
  std::vector<std::complex<double>> bins(half + 1);
  bins[0] = F[0];
  bins[half] = F[half];
  for (std::size_t k = 1; k < half; ++k)
    bins[k] = {F[k], -static_cast<double>(F[half + k])};
  return bins;
}
} // namespace

TEST(LoopbackConvolver, MatchesTheDirectConvolution) {
  struct TCase {
    std::size_t Taps;
    TFrame Delay, Block, Longest;
    std::size_t Length;
    std::vector<TStretch> Sound;
  };
  const TCase cases[] = {
      // Direct: a single tap, and the longest room convolved so.
      {1, 64, 64, kLongestPartition, 4000, {{0, 1000}, {2000, 2100}}},
      {7, 1000, 32, kLongestPartition, 4000, {{0, 1000}, {2000, 2100}}},
      {kDirectTaps, 32, 32, kLongestPartition, 4000, {{0, 1000}, {2000, 2100}}},
      // Partitioned: rooms shorter than a partition, about one, longer.
      {kDirectTaps + 1, 37, 32, kLongestPartition, 4000, {{0, 1000}, {2000, 2100}}},
      {200, 256, 256, kLongestPartition, 4000, {{0, 1000}, {2000, 2100}}},
      {300, 100, 64, kLongestPartition, 4000, {{0, 1000}, {2000, 2100}}},
      {5000, 256, 256, kLongestPartition, 12000, {{0, 2000}, {4000, 6000}}},
      {3000, 2 * 4096 + 64, 4096, kLongestPartition, 20000, {{0, 4000}, {13000, 14000}}},
      // Every level of the device's partition: 32, 128, 512, 2048, 8192.
      {20000, 2 * 32 + 64, 32, kLongestPartition, 45000, {{0, 1500}, {24000, 25000}}},
      {40000, 2 * 4096 + 64, 4096, kLongestPartition, 60000, {{0, 1500}, {30000, 31000}}},
      // Uniform, and long partitions of many blocks, under continuous sound.
      {3000, 128, 128, 128, 8000, {{0, 8000}}},
      {6000, 2 * 32 + 64, 32, 512, 10000, {{0, 10000}}},
      {12000, 2 * 256 + 64, 256, kLongestPartition, 16000, {{0, 16000}}},
      // A delay far beyond the room.
      {900, 30000, 64, kLongestPartition, 34000, {{0, 3000}}},
  };
  for (const TCase& c : cases) {
    const TSingleArray room = RandomRoom(c.Taps, static_cast<unsigned>(c.Taps));
    const std::vector<float> played = Played(c.Length, c.Sound, 9);
    TLoopbackConvolver loop;
    loop.Prepare({&room, 1}, c.Delay, c.Block, c.Longest);
    const std::vector<double> expected = NaiveLoop(played, room, c.Delay, c.Length);
    for (int pass = 0; pass < 2; ++pass) { // Clear starts it over
      EXPECT_LE(RelativeError(Heard(loop, played, c.Block)[0], expected, c.Block), kRoundOff)
          << c.Taps << " taps, delay " << c.Delay << ", block " << c.Block << ", pass " << pass;
      loop.Clear();
    }
  }
}

TEST(LoopbackConvolver, EveryRoomChannelHearsTheOutputThroughItsOwnRoom) {
  // Channels of different lengths share the output's spectra; the shorter
  // ones have silent partitions at the end, one a silent stretch inside.
  TSingleArray gap = RandomRoom(9000, 3);
  std::fill(gap.begin() + 2000, gap.begin() + 7000, 0.0f);
  const std::vector<TSingleArray> rooms{
      RandomRoom(20000, 1), {0.5f}, RandomRoom(700, 2), gap, TSingleArray(20000, 0.0f)};
  constexpr TFrame kBlock = 64, kDelay = 2 * kBlock + 64;
  const std::vector<float> played = Played(41984, {{0, 3000}, {21000, 24000}}, 4);
  TLoopbackConvolver loop;
  loop.Prepare(rooms, kDelay, kBlock);
  ASSERT_EQ(loop.Channels(), 5);
  const auto heard = Heard(loop, played, kBlock);
  for (std::size_t c = 0; c + 1 < rooms.size(); ++c)
    EXPECT_LE(RelativeError(heard[c], NaiveLoop(played, rooms[c], kDelay, played.size()), kBlock),
              kRoundOff)
        << "channel " << c;
  EXPECT_THAT(heard.back(), ::testing::Each(0.0f)); // a silent room
}

TEST(LoopbackConvolver, AGainAndADelayStayExact) {
  // The direct path: what a one-tap room gives is the float product itself.
  for (const TFrame block : {32, 256, 4096}) {
    const TSingleArray room{0.37f};
    const TFrame delay = 2 * block + 17;
    const std::vector<float> played = Played(static_cast<std::size_t>(6 * block), {{0, 99999}}, 5);
    TLoopbackConvolver loop;
    loop.Prepare(room, delay, block);
    const std::vector<float> heard = Heard(loop, played, block)[0];
    for (std::size_t t = 0; t < heard.size(); ++t) {
      const float expected = t < static_cast<std::size_t>(delay) ? 0.0f : 0.37f * played[t - delay];
      ASSERT_EQ(heard[t], expected) << "block " << block << ", at " << t;
    }
  }
}

TEST(LoopbackConvolver, AnEmptyRoomHearsNothing) {
  const TSingleArray room;
  TLoopbackConvolver loop;
  loop.Prepare(room, 64, 32);
  EXPECT_THAT(Heard(loop, Played(640, {{0, 640}}, 6), 32)[0], ::testing::Each(0.0f));
}

// --- its parts -----------------------------------------------------------------------------------

TEST(PartitionPlan, CutsGrowingBlocksThatStartLateEnoughToBeSpread) {
  struct TCase {
    TFrame Taps, Buffer, Longest;
    std::vector<TPartitionLevel> Levels; // Block, Count, Start
  };
  const TCase cases[] = {
      {0, 256, kLongestPartition, {}},
      {1, 256, kLongestPartition, {{256, 1, 0}}},
      {1536, 256, kLongestPartition, {{256, 6, 0}}},
      {1537, 256, kLongestPartition, {{256, 6, 0}, {1024, 1, 1536}}},
      // 2 s at 96 kHz: 6 x 256 from 0, 6 x 1024 from 2 x 1024 - 2 x 256, ...
      {192000,
       256,
       kLongestPartition,
       {{256, 6, 0}, {1024, 6, 1536}, {4096, 6, 7680}, {16384, 10, 32256}}},
      {192000, 256, 256, {{256, 750, 0}}},
      {100000, 4096, kLongestPartition, {{4096, 6, 0}, {16384, 5, 24576}}},
      {100000, 32768, kLongestPartition, {{32768, 4, 0}}},
  };
  const auto fields = [](const TPartitionLevel& l) {
    return std::vector<TFrame>{l.Block, l.Count, l.Start};
  };
  for (const TCase& c : cases) {
    const std::vector<TPartitionLevel> plan = PlanPartitions(c.Taps, c.Buffer, c.Longest);
    ASSERT_EQ(plan.size(), c.Levels.size()) << c.Taps << " taps, buffer " << c.Buffer;
    for (std::size_t i = 0; i < plan.size(); ++i)
      EXPECT_EQ(fields(plan[i]), fields(c.Levels[i])) << c.Taps << " taps, level " << i;
  }
  // Whatever the room: the levels follow each other without a gap, cover
  // it, and each starts at least 2 Block - 2 Buffer taps in.
  for (const TFrame buffer : {32, 256, 4096})
    for (TFrame taps = 1; taps < (1 << 20); taps = taps * 3 + 1) {
      TFrame next = 0;
      for (const TPartitionLevel& l : PlanPartitions(taps, buffer)) {
        EXPECT_EQ(l.Start, next);
        EXPECT_GE(l.Start, 2 * l.Block - 2 * buffer);
        EXPECT_LE(l.Block, std::max(buffer, kLongestPartition));
        EXPECT_GE(l.Count, 1);
        next = l.Start + l.Count * l.Block;
      }
      EXPECT_GE(next, taps);
      EXPECT_LT(next - taps, std::max(buffer, kLongestPartition)) << taps << " taps";
    }
}

TEST(SpectrumProducts, AddTheComplexProductsOfPackedSpectra) {
  struct TCase {
    std::size_t Length, Count;
  };
  // Lengths below the vector width, and beyond one pass of 256 bins.
  const TCase cases[] = {{2, 1}, {4, 2}, {8, 1}, {16, 3}, {1024, 1}, {2048, 4}};
  for (const TCase& c : cases) {
    const std::vector<float> sum0 = RandomSignal(c.Length, 1);
    std::vector<std::vector<float>> x, h;
    std::vector<const float*> xs, hs;
    for (std::size_t q = 0; q < c.Count; ++q) {
      x.push_back(RandomSignal(c.Length, static_cast<unsigned>(10 + q)));
      h.push_back(RandomSignal(c.Length, static_cast<unsigned>(20 + q)));
    }
    for (std::size_t q = 0; q < c.Count; ++q) {
      xs.push_back(x[q].data());
      hs.push_back(h[q].data());
    }
    std::vector<float> sum = sum0;
    AddSpectrumProducts(sum.data(), xs.data(), hs.data(), static_cast<TFrame>(c.Count),
                        static_cast<TFrame>(c.Length));

    std::vector<std::complex<double>> expected = Unpacked(sum0.data(), c.Length);
    for (std::size_t q = 0; q < c.Count; ++q) {
      const auto a = Unpacked(x[q].data(), c.Length), b = Unpacked(h[q].data(), c.Length);
      for (std::size_t k = 0; k < expected.size(); ++k)
        expected[k] += a[k] * b[k];
    }
    const auto actual = Unpacked(sum.data(), c.Length);
    for (std::size_t k = 0; k < expected.size(); ++k) {
      // Each of the Count + 1 terms of a part is at most 0.5 in size.
      EXPECT_NEAR(actual[k].real(), expected[k].real(), 1e-7 * (c.Count + 1))
          << "length " << c.Length << ", bin " << k;
      EXPECT_NEAR(actual[k].imag(), expected[k].imag(), 1e-7 * (c.Count + 1))
          << "length " << c.Length << ", bin " << k;
    }
  }
}

TEST(SpectrumProducts, EveryVectorFormGivesTheSameBits) {
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2 here";
  const TFrame half = 512;
  const std::vector<float> sum0 = RandomSignal(2 * half, 1);
  const std::vector<float> x = RandomSignal(2 * half, 2), h = RandomSignal(2 * half, 3);
  // Ranges that start and end off the vector widths.
  for (const auto& [from, to] : {std::pair<TFrame, TFrame>{0, half}, {3, 29}, {5, 6}, {17, 500}}) {
    std::vector<float> sse = sum0, avx = sum0;
    AddProductsBaseline(sse.data(), x.data(), h.data(), half, from, to);
    AddProductsAvx2(avx.data(), x.data(), h.data(), half, from, to);
    EXPECT_EQ(avx, sse) << from << " ... " << to;
    EXPECT_NE(sse, sum0);
  }
#else
  GTEST_SKIP() << "one form only";
#endif
}
