#include "signal/SweepParameters.h"

float SweepStartFraction(double SampleRate) {
  return static_cast<float>(kSweepStartHz / SampleRate);
}

double TSweepParameters::Periods() const {
  return StartFrequency / SampleRate / std::expm1(1.0 / RateConstant);
}

TSweepParameters LogSweepParameters(TFrame Length, double SampleRate) {
  const float start = SweepStartFraction(SampleRate);
  // The generator's ratio, from the same float fractions in extended precision.
  const long double ratio = 0.5L / start;
  TSweepParameters sweep;
  sweep.SampleRate = SampleRate;
  sweep.StartFrequency = static_cast<double>(start) * SampleRate;
  sweep.StopFrequency = 0.5 * SampleRate;
  sweep.RateConstant = static_cast<double>(static_cast<long double>(Length) / std::log(ratio));
  sweep.Length = Length;
  return sweep;
}
