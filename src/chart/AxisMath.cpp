#include "chart/AxisMath.h"

#include <cmath>
#include <numbers>

#include "chart/Rounding.h"
#include "signal/NumberFormat.h"

namespace {
// A grid walk ends at the far edge; this bounds it for absurd steps (a step
// of a billionth of the span) so that a rebuild cannot hang.
constexpr int kMaxGridLines = 1 << 16;

double Pow10(int64_t Exponent) {
  return std::pow(10.0, static_cast<double>(Exponent));
}
} // namespace

TLogMapping TLogMapping::From(double Lower, double Upper) {
  TLogMapping m;
  m.C = 1.0 / std::log2(Upper / Lower);
  m.K = std::numbers::ln2 / m.C;
  m.O = m.C * std::log2(Upper) - 1.0;
  return m;
}

double TLogMapping::FrequencyToPosition(float Frequency) const {
  return C * std::log2(static_cast<double>(Frequency)) - O;
}

double TLogMapping::PositionToFrequency(float Position) const {
  return std::exp2((static_cast<double>(Position) + O) * K / std::numbers::ln2);
}

TFrame TimeSpan(TFrame Lower, TFrame Upper) {
  if (Upper >= Lower) return Upper - Lower;
  return static_cast<uint32_t>(static_cast<uint64_t>(Upper) - static_cast<uint64_t>(Lower));
}

TFrame AutomaticTimeStep(TFrame SampleCount, double SamplesPerPixel) {
  if (SampleCount <= 0) return 1;
  const double n = static_cast<double>(SampleCount);
  const int64_t decade = Round(std::log10(n) - 0.5);
  const int64_t p = decade <= 0 ? 0 : Round(Pow10(decade - 1));
  double step;
  if (p == 0) {
    step = SamplesPerPixel;
  } else {
    step = static_cast<double>(p) * static_cast<double>(Round(Pow10(-decade) * n));
    while (step < SamplesPerPixel && step > 0)
      step *= 2;
  }
  const TFrame result = Round(step);
  return result <= 0 ? 1 : result;
}

double AutomaticValueStep(double Lower, double Upper, TYAxisStyle Style, bool MFGranularity,
                          double PixelsPerUnit, double FontPointSize) {
  const double range = Upper - Lower;
  if (range == 0 || !std::isfinite(range)) return 0.1;
  if (Style == TYAxisStyle::yasLinear2) {
    const int64_t a = Round(std::log2(std::fabs(range)) - 0.5);
    const double scale = std::exp2(static_cast<double>(-a));
    return std::exp2(static_cast<double>(a - 3)) * static_cast<double>(Round(scale * range));
  }
  int64_t a = Round(std::log10(std::fabs(range)) - 0.5);
  int64_t b = Round(static_cast<float>(Pow10(-a) * range));
  if (MFGranularity) {
    if (b == 3) {
      b = 2;
    } else if (b == 4 || b == 6 || b == 7) {
      b = 5;
    } else if (b == 8 || b == 9) {
      b = 1;
      ++a;
    }
  }
  double step = Pow10(a - 1) * static_cast<double>(b);
  if (PixelsPerUnit > 0 && step > 0)
    for (int i = 0; i < 64 && step * PixelsPerUnit < 1.1 * FontPointSize; ++i)
      step *= 2;
  return step;
}

std::vector<TGridPosition> TimeGridPositions(TFrame TimeGranularity, TFrame SampleCount,
                                             float TimeZeroPosition, bool ForLabels) {
  std::vector<TGridPosition> result;
  if (SampleCount <= 0 || TimeGranularity <= 0) return result;
  const double s = static_cast<double>(TimeGranularity) / static_cast<double>(SampleCount);
  const double zero = TimeZeroPosition;
  double p = s * static_cast<double>(Round(-zero / s + 0.5)) + zero;
  if (!ForLabels && p < 0) return result;
  for (int i = 0; p < 1 && i < kMaxGridLines; ++i, p += s)
    result.push_back({p, p == 0});
  return result;
}

TFrame TimeGridSample(double Position, float TimeZeroPosition, TFrame SampleCount) {
  return Round((Position - TimeZeroPosition) * static_cast<double>(SampleCount));
}

std::vector<TGridPosition> ValueGridPositions(double ValueGranularity, double ValueSpan,
                                              double ZeroFraction) {
  std::vector<TGridPosition> result;
  if (ValueSpan == 0 || !(ValueGranularity > 0)) return result;
  const double a = ValueGranularity / ValueSpan;
  if (!(a > 0) || !std::isfinite(a)) return result;
  double g = a * static_cast<double>(Round(-ZeroFraction / a + 0.5)) + ZeroFraction;
  for (int i = 0; g < 1 && i < kMaxGridLines; ++i, g += a)
    result.push_back({g, std::fabs(g - ZeroFraction) < 0.1 * a});
  return result;
}

std::vector<TGridPosition> LogGridFrequencies(double Lower, double Upper) {
  std::vector<TGridPosition> result;
  if (!(Lower > 0) || !std::isfinite(Upper)) return result;
  const int64_t e = Round(std::log10(Lower) - 0.5);
  double d = Pow10(e);
  double f = d * static_cast<double>(Round(Pow10(-e) * Lower + 0.5));
  if (f >= 10 * d) d *= 10;
  for (int i = 0; f < Upper && i < kMaxGridLines; ++i) {
    result.push_back({f, f < 2 * d});
    f += d;
    if (f >= 10 * d) d *= 10;
  }
  return result;
}

std::vector<double> LogLabelFrequencies(double Lower, double Upper) {
  std::vector<double> result;
  if (!(Lower > 0) || !std::isfinite(Upper)) return result;
  int64_t e = Round(std::log10(Lower) - 0.5);
  int64_t a = Round(Pow10(-e) * Lower + 0.5);
  if (a == 3 || a == 4) {
    a = 5;
  } else if (a >= 6 && a <= 10) {
    a = 1;
    ++e;
  }
  double d = Pow10(e);
  double f = static_cast<double>(a) * d;
  if (f >= 10 * d) d *= 10;
  for (int i = 0; f < Upper && i < kMaxGridLines; ++i) {
    result.push_back(f);
    if (f < 2 * d)
      f += d;
    else if (f < 5 * d)
      f += 3 * d;
    else
      f += 5 * d;
    if (f >= 10 * d) d *= 10;
  }
  return result;
}

std::string SampleText(TFrame Sample) {
  if (Sample <= 1000) return std::to_string(Sample);
  if (Sample < 1000001) return FloatToStrGeneral(static_cast<double>(Sample) * 0.001, 4) + "k";
  return FloatToStrGeneral(static_cast<double>(Sample) * 1e-6, 4) + "M";
}

std::string FrequencyLabelText(double Frequency, const std::string& Unit) {
  if (Frequency >= 1000) return FloatToStrGeneral(Frequency * 0.001, 8) + "k" + Unit;
  return FloatToStrGeneral(Frequency, 8) + Unit;
}

TValueLabel ValueLabelText(double Value, double Tolerance, const std::string& Unit) {
  if (std::fabs(Value) < Tolerance) return {"0" + Unit, true};
  const std::string number = FloatToStrGeneral(Value, 8);
  return {(Value > 0 ? "+" + number : number) + Unit, false};
}

std::string WidestValueLabel(double ValueGranularity, double ValueLower, double ValueUpper,
                             const std::string& Unit) {
  double s = ValueGranularity;
  if (s > 1) {
    const double v = std::fabs(ValueLower) >= std::fabs(ValueUpper) ? ValueLower : ValueUpper;
    // A range of zero width at zero has no magnitude to show; keep the step.
    if (v != 0) s = Pow10(Round(std::log10(std::fabs(v)) - 0.5));
  }
  return "+" + FloatToStrGeneral(s, 15) + Unit;
}
