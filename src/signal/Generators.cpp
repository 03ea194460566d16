#include "signal/Generators.h"

#include <cmath>
#include <utility>

#include "signal/Domain.h"
#include "signal/RandomGenerator.h"

namespace {
constexpr long double kTwoPi = 6.283185307179586477L;

TFrame WholeLength(const TTimeDomainChannel& Channel) {
  const auto* collection = Channel.Collection();
  const auto* container =
      collection ? dynamic_cast<const TTimeDomain*>(collection->Domain()) : nullptr;
  return container ? container->MaximumTime() : Length(Channel.ChannelData);
}

void Order(TFrame& First, TFrame& Last) {
  if (First > Last) std::swap(First, Last);
}
} // namespace

void GenerateNoise(TTimeDomainChannel& Channel, TFrame First, TFrame Last) {
  Order(First, Last);
  float* data = Channel.ChannelData.data();
  for (TFrame i = First; i < Last; ++i)
    data[i] = static_cast<float>(2.0 * RandomUniform() - 1.0);
}

void GenerateSignNoise(TTimeDomainChannel& Channel, TFrame First, TFrame Last) {
  Order(First, Last);
  float* data = Channel.ChannelData.data();
  for (TFrame i = First; i < Last; ++i)
    data[i] = RandomBit() ? 1.0f : -1.0f;
}

void GenerateLogSweep(TTimeDomainChannel& Channel, TFrame First, TFrame Last, float StartFrequency,
                      float StopFrequency) {
  Order(First, Last);
  const TFrame n = Last - First;
  if (n <= 0) return;
  // Per-sample growth of the angular step, derived in extended precision.
  const long double ratio = static_cast<long double>(StopFrequency) / StartFrequency;
  const double k = static_cast<double>(std::pow(2.0L, std::log2(ratio) / n));
  double omega = static_cast<double>(kTwoPi * StartFrequency);
  double phi = 0.0;
  float* data = Channel.ChannelData.data();
  for (TFrame i = First; i < Last; ++i) {
    data[i] = static_cast<float>(std::sin(phi));
    phi += omega;
    omega *= k;
    if (phi >= kTwoPi) phi = static_cast<double>(phi - kTwoPi);
  }
}

void GenerateLinearSweep(TTimeDomainChannel& Channel, TFrame First, TFrame Last,
                         float StartFrequency, float StopFrequency) {
  Order(First, Last);
  const TFrame n = Last - First;
  if (n <= 0) return;
  // A rotating phasor: (C, S) is the unit phasor of the current angular step,
  // (A, B) accumulates the phase; no sine per sample.
  const double step = static_cast<double>(kTwoPi * StartFrequency);
  const double delta =
      static_cast<double>(kTwoPi * (static_cast<long double>(StopFrequency) - StartFrequency) / n);
  double c = std::cos(step), s = std::sin(step);
  const double cd = std::cos(delta), sd = std::sin(delta);
  double a = 0.0, b = -1.0;
  float* data = Channel.ChannelData.data();
  for (TFrame i = First; i < Last; ++i) {
    const float sample = static_cast<float>(c * a - s * b);
    data[i] = sample;
    b = s * a + c * b;
    a = sample;
    const double nextC = c * cd - s * sd;
    s = s * cd + c * sd;
    c = nextC;
  }
}

void GenerateNoise(TTimeDomainChannel& Channel) {
  GenerateNoise(Channel, 0, WholeLength(Channel));
}

void GenerateSignNoise(TTimeDomainChannel& Channel) {
  GenerateSignNoise(Channel, 0, WholeLength(Channel));
}

void GenerateLinearSweep(TTimeDomainChannel& Channel, float StartFrequency, float StopFrequency) {
  GenerateLinearSweep(Channel, 0, WholeLength(Channel), StartFrequency, StopFrequency);
}

void GenerateLogSweep(TTimeDomainChannel& Channel, float StartFrequency, float StopFrequency) {
  GenerateLogSweep(Channel, 0, WholeLength(Channel), StartFrequency, StopFrequency);
}
