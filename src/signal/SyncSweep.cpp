#include "signal/SyncSweep.h"

#include <algorithm>
#include <cmath>

#include "signal/Generators.h"

namespace {
struct TSteps {
  double Start; // f1, cycles per sample, as the generator takes it
  double LogRatio;

  TSteps(double SampleRate, TSweepFractions Range)
      : Start(Range.Start > 0 ? Range.Start : SweepStartFraction(SampleRate)),
        LogRatio(static_cast<double>(
            std::log(static_cast<long double>(Range.Stop) / static_cast<float>(Start)))) {}

  // The length at which f1 / (k - 1) = Periods.
  TFrame Length(int64_t Periods) const {
    return std::llround(LogRatio / std::log1p(Start / static_cast<double>(Periods)));
  }
  // Periods whose length lies near Frames: 1 / ln(1 + x) = 1/x + 1/2 - ...
  int64_t Near(TFrame Frames) const {
    return std::max<int64_t>(
        1, std::llround((static_cast<double>(Frames) - LogRatio / 2) * Start / LogRatio));
  }
};
} // namespace

TFrame SyncSweepLength(TFrame Size, double SampleRate, TSweepFractions Range) {
  const TSteps steps(SampleRate, Range);
  const int64_t guess = steps.Near(Size);
  TFrame best = steps.Length(guess);
  for (int64_t m : {guess - 1, guess + 1})
    if (m >= 1 && std::llabs(steps.Length(m) - Size) < std::llabs(best - Size))
      best = steps.Length(m);
  return best;
}

TFrame SyncSweepLengthAtLeast(TFrame Minimum, double SampleRate, TSweepFractions Range) {
  const TSteps steps(SampleRate, Range);
  int64_t m = std::max<int64_t>(1, steps.Near(Minimum) - 1);
  while (steps.Length(m) < Minimum)
    ++m;
  return steps.Length(m);
}

TFrame SyncSweepLengthAtMost(TFrame Maximum, double SampleRate, TSweepFractions Range) {
  const TSteps steps(SampleRate, Range);
  int64_t m = steps.Near(Maximum) + 1;
  while (m >= 1 && steps.Length(m) > Maximum)
    --m;
  return m >= 1 ? steps.Length(m) : 0;
}

TSweepParameters SyncSweepParameters(TFrame Size, double SampleRate, TSweepFractions Range) {
  if (!(Range.Start > 0)) Range.Start = SweepStartFraction(SampleRate);
  TSweepParameters sweep =
      LogSweepParameters(SyncSweepLength(Size, SampleRate, Range), SampleRate, Range);
  sweep.Synchronized = true;
  return sweep;
}

void GenerateSyncSweep(TTimeDomainChannel& Channel, double SampleRate, TSweepFractions Range) {
  GenerateLogSweep(Channel, Range.Start > 0 ? Range.Start : SweepStartFraction(SampleRate),
                   Range.Stop);
}
