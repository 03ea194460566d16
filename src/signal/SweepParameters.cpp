#include "signal/SweepParameters.h"

float SweepStartFraction(double SampleRate) {
  return static_cast<float>(kSweepStartHz / SampleRate);
}

double TSweepParameters::Periods() const {
  return StartFrequency / SampleRate / std::expm1(1.0 / RateConstant);
}

TSweepParameters LogSweepParameters(TFrame Length, double SampleRate) {
  return LogSweepParameters(Length, SampleRate, {SweepStartFraction(SampleRate), 0.5f});
}

TSweepFractions SweepFractions(double SampleRate, double FromHz, double ToHz) {
  return {static_cast<float>(FromHz / SampleRate), static_cast<float>(ToHz / SampleRate)};
}

TSweepFractions SweepFractionsOf(const TSweepParameters& Sweep) {
  return {static_cast<float>(Sweep.StartFrequency / Sweep.SampleRate),
          static_cast<float>(Sweep.StopFrequency / Sweep.SampleRate)};
}

TSweepParameters LogSweepParameters(TFrame Length, double SampleRate, TSweepFractions Range) {
  const float start = Range.Start;
  // The generator's ratio, from the same float fractions in extended precision.
  const long double ratio = static_cast<long double>(Range.Stop) / start;
  TSweepParameters sweep;
  sweep.SampleRate = SampleRate;
  sweep.StartFrequency = static_cast<double>(start) * SampleRate;
  sweep.StopFrequency = static_cast<double>(Range.Stop) * SampleRate;
  sweep.RateConstant = static_cast<double>(static_cast<long double>(Length) / std::log(ratio));
  sweep.Length = Length;
  return sweep;
}
