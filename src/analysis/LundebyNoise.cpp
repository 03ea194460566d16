#include "analysis/LundebyNoise.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {
double Decibels(double Energy) {
  return 10 * std::log10(Energy);
}

double FromDecibels(double Level) {
  return std::pow(10.0, Level / 10);
}

// Sums of the squared samples from the start: each smoothing and noise
// mean is then a difference of two, however often the iteration asks.
class TRunningSums {
public:
  explicit TRunningSums(std::span<const double> Energy) : FSums(Energy.size() + 1, 0.0) {
    for (std::size_t n = 0; n < Energy.size(); ++n)
      FSums[n + 1] = FSums[n] + Energy[n];
  }
  TFrame Size() const { return static_cast<TFrame>(FSums.size()) - 1; }
  // Mean of the samples From ... To - 1; 0 for none.
  double Mean(TFrame From, TFrame To) const {
    if (To <= From) return 0;
    return (FSums[static_cast<std::size_t>(To)] - FSums[static_cast<std::size_t>(From)]) /
           static_cast<double>(To - From);
  }
  std::vector<double> IntervalMeans(TFrame Interval) const {
    std::vector<double> means;
    for (TFrame start = 0; start + Interval <= Size(); start += Interval)
      means.push_back(Mean(start, start + Interval));
    return means;
  }

private:
  std::vector<double> FSums;
};

// Least squares of the intervals' levels First ... Last - 1, the noise
// taken off (as Chu does before integrating, so the line is the decay's and
// not bent towards the noise near its end), against their centre times;
// nothing for fewer than two intervals with energy left.
std::optional<TDecayLine> FitIntervals(const std::vector<double>& Means, std::size_t First,
                                       std::size_t Last, double Noise, TFrame Interval,
                                       double Rate) {
  double n = 0, st = 0, sl = 0, stt = 0, stl = 0;
  for (std::size_t i = First; i < Last; ++i) {
    if (!(Means[i] > Noise)) continue;
    const double t = (static_cast<double>(i) + 0.5) * static_cast<double>(Interval) / Rate;
    const double level = Decibels(Means[i] - Noise);
    n += 1;
    st += t;
    sl += level;
    stt += t * t;
    stl += t * level;
  }
  const double denominator = n * stt - st * st;
  if (n < 2 || !(denominator > 0)) return std::nullopt;
  TDecayLine line;
  line.SlopeDbPerS = (n * stl - st * sl) / denominator;
  line.InterceptDb = (sl - line.SlopeDbPerS * st) / n;
  return line;
}

// The first interval from From on whose mean lies at or below Energy.
std::size_t FirstAtOrBelow(const std::vector<double>& Means, std::size_t From, double Energy) {
  std::size_t i = From;
  while (i < Means.size() && Means[i] > Energy)
    ++i;
  return i;
}

// Seconds from the start to where Line meets the noise, within the response.
double CrossingTime(const TDecayLine& Line, double NoiseDb, double Duration) {
  return std::clamp((NoiseDb - Line.InterceptDb) / Line.SlopeDbPerS, 0.0, Duration);
}
} // namespace

TLundebyNoise FindNoiseAndCrossing(std::span<const double> Energy, double Rate,
                                   double InitialIntervalS, double MinIntervalS) {
  TLundebyNoise result;
  const TRunningSums sums(Energy);
  const auto size = static_cast<TFrame>(Energy.size());
  const double duration = static_cast<double>(size) / Rate;
  const auto tail =
      std::max<TFrame>(1, static_cast<TFrame>(kNoiseTailShare * static_cast<double>(size)));
  const auto noiseFrom = [&](TFrame Start) {
    return sums.Mean(std::clamp<TFrame>(Start, 0, size - tail), size);
  };

  result.Interval = std::max<TFrame>(1, std::llround(InitialIntervalS * Rate));
  result.Smoothed = sums.IntervalMeans(result.Interval);
  if (result.Smoothed.size() < 2) return result;
  result.NoiseEnergy = noiseFrom(size - tail);
  const auto firstPeak = std::max_element(result.Smoothed.begin(), result.Smoothed.end());
  const double peak = *firstPeak; // the intervals are made anew below
  // Digital silence after the decay: the noise stands in at -300 dB re the
  // peak, so the decay meets it at the response's end.
  const double floor = std::max(result.NoiseEnergy, peak * 1e-30);
  if (!(peak > floor * FromDecibels(kFirstFitMarginDb))) return result;

  const auto first = static_cast<std::size_t>(firstPeak - result.Smoothed.begin());
  const std::size_t last =
      FirstAtOrBelow(result.Smoothed, first, floor * FromDecibels(kFirstFitMarginDb));
  double noiseDb = Decibels(floor);
  const double intervalS = static_cast<double>(result.Interval) / Rate;
  if (last - first < 2) {
    // Down to the noise within one interval (a loopback's impulse, say): a
    // decay too fast to fit, falling from the peak interval's centre to
    // the noise by the next one's.
    result.Decays = true;
    const double slope = (noiseDb - Decibels(peak)) / intervalS;
    result.LateDecay = {Decibels(peak) - slope * (static_cast<double>(first) + 0.5) * intervalS,
                        slope};
    result.Crossing = std::clamp<TFrame>(
        std::llround(CrossingTime(result.LateDecay, noiseDb, duration) * Rate), 0, size);
    result.Converged = true;
    return result;
  }
  const std::optional<TDecayLine> firstFit =
      FitIntervals(result.Smoothed, first, last, result.NoiseEnergy, result.Interval, Rate);
  if (!firstFit || !(firstFit->SlopeDbPerS < 0)) return result;
  result.Decays = true;
  result.LateDecay = *firstFit;
  double crossing = CrossingTime(result.LateDecay, noiseDb, duration);

  const TFrame minInterval = std::max<TFrame>(1, std::llround(MinIntervalS * Rate));
  while (result.Iterations < kMaxLundebyIterations) {
    ++result.Iterations;
    const double secondsPer10Db = -10 / result.LateDecay.SlopeDbPerS;
    result.Interval = std::clamp<TFrame>(std::llround(secondsPer10Db / kIntervalsPer10Db * Rate),
                                         minInterval, std::max<TFrame>(minInterval, size / 4));
    result.Smoothed = sums.IntervalMeans(result.Interval);

    const double noiseStart = crossing + kNoiseMarginDb / -result.LateDecay.SlopeDbPerS;
    result.NoiseEnergy = noiseFrom(std::llround(noiseStart * Rate));
    const double noiseFloor = std::max(result.NoiseEnergy, peak * 1e-30);
    noiseDb = Decibels(noiseFloor);

    // The late fit: 20 dB, or 10, ending kLateFitFloorDb above the noise.
    const auto smoothedPeak = std::max_element(result.Smoothed.begin(), result.Smoothed.end());
    const double peakDb = Decibels(*smoothedPeak);
    const double bottomDb = noiseDb + kLateFitFloorDb;
    const double available = peakDb - bottomDb;
    const double range = available >= kLateFitRangeDb       ? kLateFitRangeDb
                         : available >= kLateFitRangeDb / 2 ? kLateFitRangeDb / 2
                                                            : available;
    const std::size_t top = FirstAtOrBelow(
        result.Smoothed, static_cast<std::size_t>(smoothedPeak - result.Smoothed.begin()),
        FromDecibels(bottomDb + range) * (1 + 1e-12));
    std::size_t bottom = FirstAtOrBelow(result.Smoothed, top + 1, FromDecibels(bottomDb));
    {
      // Nor before the first fit's line reaches that bottom: in a narrow
      // band one dip of the envelope would end the range after an interval
      // or two, and the fit over them could take any slope. (The first
      // line, over the whole decay, holds still; the last one would feed
      // each fit's range back into the next and can swing between two.)
      const double lineS = (bottomDb - firstFit->InterceptDb) / firstFit->SlopeDbPerS;
      const double byLine = std::clamp(lineS * Rate / static_cast<double>(result.Interval), 0.0,
                                       static_cast<double>(result.Smoothed.size()));
      bottom = std::max(bottom, static_cast<std::size_t>(byLine));
    }
    const std::optional<TDecayLine> fit =
        FitIntervals(result.Smoothed, top, bottom, result.NoiseEnergy, result.Interval, Rate);
    if (!fit || !(fit->SlopeDbPerS < 0)) {
      // No late range left to fit (the decay ends before 20 dB above the
      // noise, or never meets it within the response): the last fit stands,
      // as the crossing cannot move any further.
      result.Converged = true;
      break;
    }
    result.LateDecay = *fit;
    const double moved = CrossingTime(result.LateDecay, noiseDb, duration);
    const bool settled = std::abs(moved - crossing) <
                         kSettledIntervals * static_cast<double>(result.Interval) / Rate;
    crossing = moved;
    if (settled) {
      result.Converged = true;
      break;
    }
  }
  crossing = CrossingTime(result.LateDecay, noiseDb, duration);
  result.Crossing = std::clamp<TFrame>(std::llround(crossing * Rate), 0, size);
  return result;
}
