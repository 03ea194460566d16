#include "analysis/ResponseViewValues.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/DirectTransform.h"
#include "fft/FFTRealDouble.h"

namespace {
bool NeedsMinimum(TPhaseMode Phase) {
  return Phase == TPhaseMode::pmMinimum || Phase == TPhaseMode::pmExcess;
}

double RadiansPerBin(const TResponseSpectrum& Spectrum) {
  return 2 * std::numbers::pi / Spectrum.TransformLength;
}

// d|H|^2 / d bin = 2 |H|^2 sigma d omega / d bin.
TDoubleArray PowerSlope(const TResponseSpectrum& Spectrum) {
  TDoubleArray slope(Spectrum.Power.size());
  for (std::size_t k = 0; k < slope.size(); ++k)
    slope[k] = 2 * Spectrum.Power[k] * Spectrum.LogMagnitudeSlope[k] * RadiansPerBin(Spectrum);
  return slope;
}

// Own, minimum or excess from the response's own values and the minimum-phase ones.
double OfMode(TPhaseMode Mode, double Own, double Minimum) {
  if (!NeedsMinimum(Mode)) return Own;
  return Mode == TPhaseMode::pmMinimum ? Minimum : Own - Minimum;
}
} // namespace

TViewBand ViewBandAt(const TResponseSpectrum& Spectrum, const TSmoothing& Smoothing,
                     double Frequency) {
  const double width = Spectrum.BinWidth(), last = Spectrum.Bins() - 1;
  const double centre = std::clamp(Frequency / width, 0.0, last);
  if (Smoothing.Mode == TSmoothingMode::smNone) {
    const bool onBin = std::abs(centre - std::round(centre)) < 1e-9;
    return {onBin ? TViewBand::bkBin : TViewBand::bkDirect, centre, centre, centre};
  }
  const TFrequencyBand band = SmoothingBand(Smoothing, Frequency);
  const double from = std::clamp(band.Low / width, 0.0, last);
  const double to = std::clamp(band.High / width, 0.0, last);
  return {to - from < kDirectBandBins ? TViewBand::bkDirect : TViewBand::bkMean, centre, from, to};
}

TViewValues::TViewValues(const TResponseSpectrum& Spectrum, const TResponseView& View,
                         std::span<const TViewBand> Bands)
    : FSpectrum(Spectrum),
      FResidualDelay(static_cast<double>(Spectrum.PeakSample) - Spectrum.RemovedDelay),
      FPowerSlope(PowerSlope(Spectrum)), FPower(Spectrum.Power, FPowerSlope) {
  const bool phase = View.Phase != TPhaseMode::pmNone;
  const bool delays = View.GroupDelay || (phase && View.UnwrapPhase);
  const bool own = View.Phase != TPhaseMode::pmMinimum;
  const bool means = std::any_of(Bands.begin(), Bands.end(),
                                 [](const TViewBand& b) { return b.Kind == TViewBand::bkMean; });
  const bool directBands = std::any_of(Bands.begin(), Bands.end(), [](const TViewBand& b) {
    return b.Kind == TViewBand::bkDirect && b.To > b.From;
  });
  if (directBands) BuildCorrelations();
  if (means && phase && own) {
    // The residual delay out: e^(+j omega r), whole turns dropped first.
    const int32_t N = Spectrum.TransformLength;
    FOwnResponse.resize(Spectrum.Response.size());
    for (std::size_t k = 0; k < FOwnResponse.size(); ++k)
      FOwnResponse[k] =
          Spectrum.Response[k] *
          std::polar(1.0, 2 * std::numbers::pi * std::fmod(k * FResidualDelay, N) / N);
    FOwnSlope = ResponseSlope(FOwnResponse, Spectrum.GroupDelay, FResidualDelay);
    FOwn.emplace(FOwnResponse, FOwnSlope);
  }
  if (means && delays && own) {
    FOwnWeighted = Weighted(Spectrum.GroupDelay);
    FOwnWeightedSlope.resize(FOwnWeighted.size());
    for (std::size_t k = 0; k < FOwnWeightedSlope.size(); ++k)
      FOwnWeightedSlope[k] = Spectrum.WeightedDelaySlope[k] * Radians();
    FWeightedDelay.emplace(FOwnWeighted, FOwnWeightedSlope);
  }
  if (!NeedsMinimum(View.Phase) || !(means || directBands)) return;
  const TMinimumPhase& m = *Spectrum.Minimum;
  if (phase) {
    FMinimumResponse.resize(Spectrum.Power.size());
    for (std::size_t k = 0; k < FMinimumResponse.size(); ++k)
      FMinimumResponse[k] = std::polar(std::sqrt(Spectrum.Power[k]), m.Phase[k]);
    FMinimumSlope = ResponseSlope(FMinimumResponse, m.GroupDelay, 0);
    FMinimum.emplace(FMinimumResponse, FMinimumSlope);
  }
  if (delays) {
    // d (tau |H|^2) / d bin = (|H|^2 d tau / d omega) d omega / d bin + tau d|H|^2 / d bin.
    FMinimumWeighted = Weighted(m.GroupDelay);
    FMinimumWeightedSlope.resize(FMinimumWeighted.size());
    for (std::size_t k = 0; k < FMinimumWeightedSlope.size(); ++k)
      FMinimumWeightedSlope[k] =
          Spectrum.Power[k] * m.GroupDelaySlope[k] * Radians() + m.GroupDelay[k] * FPowerSlope[k];
    FWeightedMinimumDelay.emplace(FMinimumWeighted, FMinimumWeightedSlope);
  }
}

TViewValues::TPoint TViewValues::At(TPhaseMode Mode, const TViewBand& Band, bool Phase,
                                    bool Delay) const {
  switch (Band.Kind) {
  case TViewBand::bkBin:
    return BinPoint(Mode, Nearest(Band.Centre));
  case TViewBand::bkDirect:
    return Band.To > Band.From ? DirectBand(Mode, Band, Phase, Delay) : DirectPoint(Mode, Band);
  case TViewBand::bkMean:
    return MeanBand(Mode, Band, Phase, Delay);
  }
  return {};
}

double TViewValues::BinPhase(TPhaseMode Mode, const TViewBand& Band) const {
  return BinPoint(Mode, Nearest(Band.Centre)).Phase;
}

double TViewValues::Radians() const {
  return RadiansPerBin(FSpectrum);
}

std::size_t TViewValues::Nearest(double Centre) const {
  const double last = static_cast<double>(FSpectrum.Bins() - 1);
  return static_cast<std::size_t>(std::floor(std::clamp(Centre, 0.0, last) + 0.5));
}

TViewValues::TPoint TViewValues::BinPoint(TPhaseMode Mode, std::size_t Bin) const {
  const bool minimum = NeedsMinimum(Mode);
  const double minimumPhase = minimum ? FSpectrum.Minimum->Phase[Bin] : 0;
  const double minimumDelay = minimum ? FSpectrum.Minimum->GroupDelay[Bin] : 0;
  return {FSpectrum.Power[Bin], OfMode(Mode, FSpectrum.UnwrappedPhase[Bin], minimumPhase),
          OfMode(Mode, FSpectrum.GroupDelay[Bin], minimumDelay)};
}

// The transforms of h (its peak as the time origin) and of the minimum-phase
// impulse at the point: the level, angle and group delay Re(Hn / H) there.
TViewValues::TPoint TViewValues::DirectPoint(TPhaseMode Mode, const TViewBand& Band) const {
  const double omega = Band.Centre * Radians();
  const double origin = static_cast<double>(FSpectrum.PeakSample);
  const TDirectSums own = DirectTransformMean(FSpectrum.Samples, -origin, omega, 0);
  TPoint point;
  point.Power = std::norm(own.Value);
  if (point.Power <= 0) return point;
  const double ownPhase = std::arg(own.Value) - omega * FResidualDelay;
  const double ownDelay = (own.Weighted / own.Value).real() + FResidualDelay;
  double minimumPhase = 0, minimumDelay = 0;
  if (NeedsMinimum(Mode)) {
    const TDirectSums m = DirectTransformMean(FSpectrum.Minimum->Impulse, 0, omega, 0);
    minimumPhase = std::arg(m.Value);
    minimumDelay = std::norm(m.Value) > 0 ? (m.Weighted / m.Value).real() : 0;
  }
  point.Phase = OfMode(Mode, ownPhase, minimumPhase);
  point.GroupDelay = OfMode(Mode, ownDelay, minimumDelay);
  return point;
}

// Means of |H|^2 and GroupDelay |H|^2 from their lags, of H from h; the
// minimum-phase response's from its bins, to fourth order.
TViewValues::TPoint TViewValues::DirectBand(TPhaseMode Mode, const TViewBand& Band, bool Phase,
                                            bool Delay) const {
  const double centre = (Band.From + Band.To) / 2 * Radians();
  const double width = (Band.To - Band.From) * Radians();
  const double firstLag = -static_cast<double>(FSpectrum.Samples.size() - 1);
  const bool own = Mode != TPhaseMode::pmMinimum;
  TPoint point;
  point.Power =
      std::max(0.0, DirectTransformMean(FAutocorrelation, firstLag, centre, width).Value.real());
  if (Delay && point.Power > 0) {
    const double ownWeighted =
        own ? DirectTransformMean(FDelayCorrelation, firstLag, centre, width).Value.real() : 0;
    const double minimumWeighted =
        NeedsMinimum(Mode) ? FWeightedMinimumDelay->Mean(Band.From, Band.To) : 0;
    point.GroupDelay = OfMode(Mode, ownWeighted, minimumWeighted) / point.Power;
  }
  if (Phase) {
    const double origin = static_cast<double>(FSpectrum.PeakSample);
    const double ownPhase =
        own ? std::arg(DirectTransformMean(FSpectrum.Samples, -origin, centre, width).Value) -
                  Band.Centre * Radians() * FResidualDelay
            : 0;
    const double minimumPhase =
        NeedsMinimum(Mode) ? std::arg(FMinimum->Mean(Band.From, Band.To)) : 0;
    point.Phase = OfMode(Mode, ownPhase, minimumPhase);
  }
  return point;
}

TViewValues::TPoint TViewValues::MeanBand(TPhaseMode Mode, const TViewBand& Band, bool Phase,
                                          bool Delay) const {
  const bool own = Mode != TPhaseMode::pmMinimum, minimum = NeedsMinimum(Mode);
  TPoint point;
  point.Power = std::max(0.0, FPower.Mean(Band.From, Band.To));
  if (Delay && point.Power > 0) {
    const double ownWeighted = own ? FWeightedDelay->Mean(Band.From, Band.To) : 0;
    const double minimumWeighted = minimum ? FWeightedMinimumDelay->Mean(Band.From, Band.To) : 0;
    point.GroupDelay = OfMode(Mode, ownWeighted, minimumWeighted) / point.Power;
  }
  if (Phase) {
    const double ownPhase =
        own ? std::arg(FOwn->Mean(Band.From, Band.To)) - Band.Centre * Radians() * FResidualDelay
            : 0;
    const double minimumPhase = minimum ? std::arg(FMinimum->Mean(Band.From, Band.To)) : 0;
    point.Phase = OfMode(Mode, ownPhase, minimumPhase);
  }
  return point;
}

// dH / d bin = H (sigma - j (tau - Less)) d omega / d bin, for a response with
// the magnitude of the spectrum and group delay Delay less Less.
TViewValues::TComplexArray TViewValues::ResponseSlope(const TComplexArray& Response,
                                                      const TDoubleArray& Delay,
                                                      double Less) const {
  TComplexArray slope(Response.size());
  for (std::size_t k = 0; k < slope.size(); ++k)
    slope[k] = Response[k] *
               std::complex<double>(FSpectrum.LogMagnitudeSlope[k], -(Delay[k] - Less)) * Radians();
  return slope;
}

// tau_k |H_k|^2.
TDoubleArray TViewValues::Weighted(const TDoubleArray& Delay) const {
  TDoubleArray weighted(Delay.size());
  for (std::size_t k = 0; k < Delay.size(); ++k)
    weighted[k] = Delay[k] * FSpectrum.Power[k];
  return weighted;
}

// |H|^2 is the transform of the autocorrelation of h, GroupDelay |H|^2 the
// real part of that of the cross-correlation of (n - d) h[n] with h: both
// reach lags up to L - 1 only, so the transform length (at least 2 L) holds
// them without folding.
void TViewValues::BuildCorrelations() {
  const int32_t N = FSpectrum.TransformLength, half = N / 2;
  const auto lags = static_cast<std::ptrdiff_t>(FSpectrum.Samples.size()) - 1;
  TFFTRealDouble fft(N);
  TDoubleArray packed(N, 0.0), time(N);
  const auto unpack = [&](TDoubleArray& Out) {
    fft.InverseTransform(packed, time);
    Out.resize(static_cast<std::size_t>(2 * lags + 1));
    for (std::ptrdiff_t i = 0; i <= 2 * lags; ++i)
      Out[static_cast<std::size_t>(i)] = time[static_cast<std::size_t>((i - lags + N) % N)] / N;
  };
  for (int32_t k = 0; k <= half; ++k)
    packed[k] = FSpectrum.Power[k];
  unpack(FAutocorrelation);
  // Hn' H* = |H|^2 (GroupDelay + j sigma); packed imaginary parts are negated.
  for (int32_t k = 0; k <= half; ++k) {
    packed[k] = FSpectrum.Power[k] * FSpectrum.GroupDelay[k];
    if (k > 0 && k < half) packed[half + k] = -FSpectrum.Power[k] * FSpectrum.LogMagnitudeSlope[k];
  }
  unpack(FDelayCorrelation);
}
