#include "analysis/HarmonicWindows.h"

#include <cmath>
#include <cstdio>

#include "signal/SyncSweep.h"

namespace {
// The same sweep range at another length.
TSweepParameters Resized(const TSweepParameters& Sweep, TFrame Length) {
  TSweepParameters sweep = Sweep;
  sweep.RateConstant =
      Sweep.RateConstant * static_cast<double>(Length) / static_cast<double>(Sweep.Length);
  sweep.Length = Length;
  return sweep;
}

bool WindowTooShort(const TSweepParameters& Sweep, int Order) {
  return static_cast<double>(HarmonicWindow(Sweep, Order).Span()) <
         kShortestHarmonicWindow * Sweep.SampleRate;
}

// Samples from the window's first sample to the linear response's start.
double Reach(const TSweepParameters& Sweep, int Order) {
  const THarmonicWindow window = HarmonicWindow(Sweep, Order);
  return -window.Start + static_cast<double>(window.Before) + 1.0;
}

std::string Milliseconds(double Seconds, int Decimals = 1) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f ms", Decimals, Seconds * 1000.0);
  return text;
}

// The decimals that tell two times apart in Milliseconds (one at least,
// six at most).
int DecimalsApart(double A, double B) {
  int decimals = 1;
  while (decimals < 6 && Milliseconds(A, decimals) == Milliseconds(B, decimals))
    ++decimals;
  return decimals;
}

std::string Name(const TSweepParameters& Sweep) {
  return Sweep.Synchronized ? "sync sweep" : "sweep";
}

// The shortest sweep, of the same kind and range, whose window for Order is
// long enough.
TFrame LongEnough(const TSweepParameters& Sweep, int Order) {
  const double ratio = std::log((Order + 1.0) / (Order - 1.0));
  // Before + After >= L ratio / 2 - 2 samples.
  const double rate = 2.0 * (kShortestHarmonicWindow * Sweep.SampleRate + 2.0) / ratio;
  auto length =
      static_cast<TFrame>(std::ceil(rate * static_cast<double>(Sweep.Length) / Sweep.RateConstant));
  // The estimate is within a few samples; the floors of the window decide.
  while (WindowTooShort(Resized(Sweep, length), Order))
    ++length;
  while (length > 1 && !WindowTooShort(Resized(Sweep, length - 1), Order))
    --length;
  if (Sweep.Synchronized)
    return SyncSweepLengthAtLeast(length, Sweep.SampleRate, SweepFractionsOf(Sweep));
  return length;
}

// The longest sweep, of the same kind and range, whose window for Order
// stays clear of the linear response; 0 when there is none.
TFrame ShortEnough(const TSweepParameters& Sweep, int Order, double Room) {
  if (Room <= 0.0) return 0;
  auto length = static_cast<TFrame>(
      std::floor(Room / Reach(Sweep, Order) * static_cast<double>(Sweep.Length)));
  while (length > 0 && Reach(Resized(Sweep, length), Order) > Room)
    --length;
  while (Reach(Resized(Sweep, length + 1), Order) <= Room)
    ++length;
  if (!Sweep.Synchronized || length <= 0) return length;
  return SyncSweepLengthAtMost(length, Sweep.SampleRate, SweepFractionsOf(Sweep));
}
} // namespace

THarmonicWindow HarmonicWindow(const TSweepParameters& Sweep, int Order) {
  const double L = Sweep.RateConstant;
  THarmonicWindow window;
  window.Order = Order;
  window.Start = -Sweep.HarmonicAdvance(Order);
  window.Before = static_cast<TFrame>(std::floor(0.5 * L * std::log((Order + 1.0) / Order)));
  window.After =
      Order > 1 ? static_cast<TFrame>(std::floor(0.5 * L * std::log(Order / (Order - 1.0)))) : 0;
  return window;
}

std::string HarmonicRefusal(const TSweepParameters& Sweep, int Order, TFrame CircularLength,
                            TFrame LinearLength) {
  const std::string harmonic = "H" + std::to_string(Order);
  const std::string length = std::to_string(Sweep.Length);
  if (Sweep.Length < 1 || !(Sweep.RateConstant > 0.0) || !(Sweep.SampleRate > 0.0))
    return harmonic + " cannot be separated: the sweep (" + length +
           " samples) has no usable rate constant. Measure with a log or sync sweep.";
  if (WindowTooShort(Sweep, Order)) {
    const double seconds =
        static_cast<double>(HarmonicWindow(Sweep, Order).Span()) / Sweep.SampleRate;
    const int decimals = DecimalsApart(seconds, kShortestHarmonicWindow);
    return harmonic + " cannot be separated: its window in this " + Name(Sweep) + " of " + length +
           " samples would be " + Milliseconds(seconds, decimals) + ", shorter than the " +
           Milliseconds(kShortestHarmonicWindow, decimals) + " it needs. Use a " + Name(Sweep) +
           " of at least " + std::to_string(LongEnough(Sweep, Order)) + " samples.";
  }
  const double room = static_cast<double>(CircularLength - LinearLength);
  if (Reach(Sweep, Order) > room) {
    const TFrame shorter = ShortEnough(Sweep, Order, room);
    return harmonic + " cannot be separated: its window would reach into the linear response's " +
           std::to_string(LinearLength) + " samples in this deconvolution of " +
           std::to_string(CircularLength) + " samples. " +
           (shorter > 0 ? "Use a " + Name(Sweep) + " of at most " + std::to_string(shorter) +
                              " samples, or a longer recording."
                        : std::string("Use a longer recording, or keep less of the response."));
  }
  return {};
}

TFrame LatestArrival(const TSweepParameters& Sweep) {
  return HarmonicWindow(Sweep, 1).Before;
}

std::string ArrivalRefusal(const TSweepParameters& Sweep, TFrame Arrival) {
  const TFrame latest = LatestArrival(Sweep);
  if (Arrival <= latest) return {};
  // Before(1) = L ln 2 / 2 grows with the sweep's length.
  const double rate = 2.0 * static_cast<double>(Arrival + 1) / std::log(2.0);
  auto length =
      static_cast<TFrame>(std::ceil(rate * static_cast<double>(Sweep.Length) / Sweep.RateConstant));
  while (LatestArrival(Resized(Sweep, length)) < Arrival)
    ++length;
  if (Sweep.Synchronized)
    length = SyncSweepLengthAtLeast(length, Sweep.SampleRate, SweepFractionsOf(Sweep));
  return "The harmonics cannot be separated: the linear response arrives " +
         std::to_string(Arrival) + " samples (" +
         Milliseconds(static_cast<double>(Arrival) / Sweep.SampleRate) +
         ") after the result's start, later than the " + std::to_string(latest) + " samples (" +
         Milliseconds(static_cast<double>(latest) / Sweep.SampleRate) + ") this " + Name(Sweep) +
         " of " + std::to_string(Sweep.Length) +
         " samples allows: H2 would lie inside the result. Set the latency the device really has "
         "(the additional latency) or use a timing reference, or use a " +
         Name(Sweep) + " of at least " + std::to_string(length) + " samples.";
}

std::string HarmonicsRefusal(const TSweepParameters& Sweep, int HighestOrder, TFrame CircularLength,
                             TFrame LinearLength) {
  if (HighestOrder < 2 || HighestOrder > kHighestHarmonicOrder)
    return "The highest harmonic must be 2 to " + std::to_string(kHighestHarmonicOrder) +
           " (H2 ... H" + std::to_string(kHighestHarmonicOrder) + "), not " +
           std::to_string(HighestOrder) + ".";
  for (int order = 2; order <= HighestOrder; ++order) {
    std::string refusal = HarmonicRefusal(Sweep, order, CircularLength, LinearLength);
    if (refusal.empty()) continue;
    if (order > 2) refusal += " Or stop at H" + std::to_string(order - 1) + ".";
    return refusal;
  }
  return {};
}
