#include "analysis/DistortionFigures.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

#include "analysis/DistortionCentres.h"
#include "analysis/DistortionSupport.h"
#include "fft/FFTRealSingle.h"
#include "signal/SweepParameters.h"

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double Db(double Magnitude) {
  return 20.0 * std::log10(Magnitude);
}

// Appends the figures of one fundamental frequency; Harmonic(k) is |Hk(k f)|,
// asked only for k f <= Stop and where Support allows it.
template <typename THarmonic>
void AddPoint(TDistortionFigures& Figures, const TDistortionSupport& Support, double Frequency,
              double H1, double Stop, THarmonic&& Harmonic) {
  Figures.Frequencies.push_back(Frequency);
  Figures.H1Db.push_back(Db(H1));
  const bool heard = Support.H1AboveNoise(Frequency, H1);
  uint8_t gaps = dgNone;
  double sum = 0.0;
  bool any = false, whole = true;
  for (int k = 2; k <= Figures.HighestOrder(); ++k) {
    double level = kNaN;
    if (k * Frequency > Stop) {
      // Never excited.
    } else if (!Support.BelowHalfRate(k, Frequency)) {
      gaps |= dgHalfRate;
    } else if (!heard) {
      gaps |= dgH1UnderNoise;
      whole = false;
    } else if (!Support.PastSweepStart(k, Frequency)) {
      gaps |= dgSweepStart;
      whole = false;
    } else {
      const double hk = Harmonic(k);
      sum += hk * hk;
      any = true;
      level = Db(hk / H1);
    }
    Figures.HarmonicDb[static_cast<std::size_t>(k - 2)].push_back(level);
  }
  const double thd = any && whole ? std::sqrt(sum) / H1 : kNaN;
  Figures.ThdPercent.push_back(100.0 * thd);
  Figures.ThdDb.push_back(Db(thd));
  Figures.Gaps.push_back(gaps);
}

double SweepStart(double Rate) {
  return static_cast<double>(SweepStartFraction(Rate)) * Rate;
}

TDistortionFigures Empty(const THarmonicResponses& Responses) {
  TDistortionFigures figures;
  figures.HarmonicDb.resize(Responses.Harmonics.size());
  return figures;
}

// |spectrum| of Response on the bins 0 ... Length/2 of a Length-point
// transform, time 0 at index 0 (the part before it wrapped to the end).
std::vector<double> Magnitudes(const TCutResponse& Response, TFFTRealSingle& Fft) {
  const auto n = static_cast<std::size_t>(Fft.FFTLength());
  std::vector<float> block(n, 0.0f), spectrum(n);
  const auto lead = static_cast<std::size_t>(Response.Lead);
  for (std::size_t j = 0; j < Response.Samples.size(); ++j)
    block[(j + n - lead) % n] = Response.Samples[j];
  Fft.ForwardTransform(spectrum, block);
  const std::size_t h = n / 2;
  std::vector<double> magnitude(h + 1);
  magnitude[0] = std::fabs(static_cast<double>(spectrum[0]));
  magnitude[h] = std::fabs(static_cast<double>(spectrum[h]));
  for (std::size_t k = 1; k < h; ++k)
    magnitude[k] =
        std::hypot(static_cast<double>(spectrum[k]), static_cast<double>(spectrum[h + k]));
  return magnitude;
}
} // namespace

std::complex<double> ResponseAt(const TCutResponse& Response, double Frequency, double SampleRate) {
  // A rotating phasor, renormalised now and then so its length stays 1.
  const double step = -2.0 * std::numbers::pi * Frequency / SampleRate;
  const std::complex<double> rotation(std::cos(step), std::sin(step));
  const double first = step * -static_cast<double>(Response.Lead);
  std::complex<double> phasor(std::cos(first), std::sin(first));
  std::complex<double> sum = 0.0;
  for (std::size_t j = 0; j < Response.Samples.size(); ++j) {
    sum += static_cast<double>(Response.Samples[j]) * phasor;
    phasor *= rotation;
    if ((j & 1023) == 1023) phasor /= std::abs(phasor);
  }
  return sum;
}

TDistortionFigures DistortionCurves(const THarmonicResponses& Responses, double Start,
                                    double Stop) {
  Stop = std::min(Stop, Responses.SampleRate / 2);
  std::size_t longest = 2;
  for (int k = 1; k <= Responses.HighestOrder(); ++k)
    longest = std::max(longest, Responses.Response(k).Samples.size());
  TFFTRealSingle fft(static_cast<int32_t>(std::bit_ceil(longest)));
  std::vector<std::vector<double>> magnitudes;
  for (int k = 1; k <= Responses.HighestOrder(); ++k)
    magnitudes.push_back(Magnitudes(Responses.Response(k), fft));
  const double binWidth = Responses.SampleRate / fft.FFTLength();
  const std::size_t last =
      std::min(magnitudes[0].size() - 1, static_cast<std::size_t>(std::floor(Stop / binWidth)));
  const TDistortionSupport support(Responses, SweepStart(Responses.SampleRate));
  TDistortionFigures figures = Empty(Responses);
  for (auto i = static_cast<std::size_t>(std::max(1.0, std::ceil(Start / binWidth))); i <= last;
       ++i)
    AddPoint(figures, support, static_cast<double>(i) * binWidth, magnitudes[0][i], Stop,
             [&](int k) { return magnitudes[static_cast<std::size_t>(k - 1)][k * i]; });
  return figures;
}

TDistortionFigures DistortionTable(const THarmonicResponses& Responses, double Start, double Stop) {
  TDistortionFigures figures = Empty(Responses);
  const double rate = Responses.SampleRate;
  const TDistortionSupport support(Responses, SweepStart(rate));
  for (const TThirdOctaveCentre& centre : ThirdOctaveCentresWithin(Start, Stop)) {
    const double f = centre.Exact;
    AddPoint(figures, support, f, std::abs(ResponseAt(Responses.Linear, f, rate)), Stop,
             [&](int k) { return std::abs(ResponseAt(Responses.Response(k), k * f, rate)); });
    figures.Labels.push_back(centre.Label);
  }
  return figures;
}
