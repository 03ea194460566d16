// The reduction of the time views against a plain pass over the whole
// channel: each run's extremes by std::minmax_element over the run's own
// frames (runs split as k x Frames / Runs), and the levels' percentile by
// sorting every level, as the unreduced view took it.
#include <algorithm>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "figures/LevelHistogram.h"
#include "figures/PlotRanges.h"
#include "figures/SampleReduction.h"

namespace {
std::vector<float> Noise(std::size_t Count, unsigned Seed) {
  std::mt19937 random(Seed);
  std::normal_distribution<float> noise(0, 0.3f);
  std::vector<float> x(Count);
  for (float& v : x)
    v = noise(random);
  return x;
}
} // namespace

// Fed in uneven pieces out of an interleaved stereo buffer (its right
// channel): per run the least and greatest sample (or magnitude) in the
// order they occur; a channel of at most two samples per run kept whole.
TEST(SampleReduction, KeepsEachRunsExtremesInTheirOrder) {
  const struct {
    std::size_t Frames;
    int32_t Runs;
    bool Magnitudes;
  } cases[] = {{100000, 3200, false}, {100000, 3200, true}, {12345, 7, false},
               {6400, 3200, false},   {6401, 3200, true},   {1, 10, false}};
  for (const auto& c : cases) {
    const std::vector<float> x = Noise(c.Frames, static_cast<unsigned>(c.Frames));
    std::vector<float> stereo(2 * c.Frames);
    for (std::size_t i = 0; i < c.Frames; ++i)
      stereo[2 * i + 1] = x[i];
    TSampleReduction reduction(static_cast<TFrame>(c.Frames), c.Runs, c.Magnitudes);
    for (std::size_t at = 0, piece = 1; at < c.Frames; at += piece, piece = piece * 3 % 997 + 1)
      reduction.Add(stereo.data() + 2 * at + 1, std::min(piece, c.Frames - at), 2);
    float peak = 0;
    for (const float v : x)
      peak = std::max(peak, std::fabs(v));
    EXPECT_EQ(reduction.Peak(), peak);
    const TPlotSamples channel = reduction.Take(3);
    EXPECT_EQ(channel.Colour, 3);
    std::vector<float> y(x);
    if (c.Magnitudes)
      for (float& v : y)
        v = std::fabs(v);
    if (c.Frames <= 2 * static_cast<std::size_t>(c.Runs)) {
      EXPECT_EQ(channel.Span, 0) << c.Frames;
      EXPECT_EQ(channel.Samples, y) << c.Frames;
      continue;
    }
    EXPECT_EQ(channel.Span, static_cast<double>(c.Frames));
    std::vector<float> expected;
    for (int32_t k = 0; k < c.Runs; ++k) {
      const auto begin = y.begin() + static_cast<std::ptrdiff_t>(k * c.Frames / c.Runs);
      const auto end = y.begin() + static_cast<std::ptrdiff_t>((k + 1) * c.Frames / c.Runs);
      const auto [low, high] = std::minmax_element(begin, end);
      // minmax_element finds the last greatest; the first one is wanted.
      const auto first = std::find(begin, end, *high);
      expected.push_back(low < first ? *low : *first);
      expected.push_back(low < first ? *first : *low);
    }
    EXPECT_EQ(channel.Samples, expected) << c.Frames << " frames in " << c.Runs << " runs";
  }
}

// The histogram's percentiles and peak within its 0.001 dB of the sorted
// levels', silent samples left out, over a span of 200 dB.
TEST(LevelHistogram, PercentilesAsTheSortedLevelsGiveThem) {
  std::vector<float> x = Noise(50000, 7);
  for (std::size_t i = 0; i < x.size(); ++i)
    x[i] *= std::pow(10.0f, -10.0f * static_cast<float>(i % 11)) * (i % 13 == 0 ? 0.0f : 1.0f);
  TLevelHistogram histogram;
  histogram.Add(x.data(), x.size(), 1);
  std::vector<double> levels;
  for (const float v : x)
    if (v != 0) levels.push_back(20 * std::log10(std::fabs(static_cast<double>(v))));
  for (const double share : {0.0, 0.01, 0.1, 0.5, 0.99, 1.0})
    EXPECT_NEAR(histogram.Percentile(share), Percentile(levels, share), 0.001) << share;
  EXPECT_NEAR(histogram.Peak(), *std::max_element(levels.begin(), levels.end()), 0.001);
  EXPECT_EQ(TLevelHistogram().Percentile(0.5), 0);
  EXPECT_EQ(TLevelHistogram().Peak(), 0);
}
