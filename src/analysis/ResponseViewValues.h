#pragma once
// What one point of a frequency-response view reads from a prepared
// spectrum: the level, the phase and the group delay of a band around the
// point, or of the point itself without smoothing.
//
// Bands of a few bins or more are means over the bins, which follow the
// spectrum between them through its exact slopes (BinAverage.h). Narrower
// bands, and points off the bins without smoothing, are evaluated from the
// response's samples themselves (DirectTransform.h): levels and delays from
// the autocorrelation and the cross-correlation with n h[n], the complex
// response from h. So every width meets its definition at every frequency.
//
// A smoothed phase is the angle of the band's mean response with the
// response's own delay (to its peak) taken out first and put back at the
// point's frequency: smoothing a phase that still turns through the time of
// flight would average whole turns away.
//
// Any thread; an object allocates its arrays once and is then read only.
#include <complex>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "analysis/BinAverage.h"
#include "analysis/FrequencyResponse.h"

struct TViewBand {
  enum TKind : uint8_t {
    bkBin,    // a bin's own values
    bkDirect, // evaluated directly (From == To: the point itself)
    bkMean,   // the mean over the bins
  } Kind;
  double Centre, From, To; // bin units
};

// Bands narrower than this many bins are evaluated directly.
inline constexpr double kDirectBandBins = 8;

TViewBand ViewBandAt(const TResponseSpectrum& Spectrum, const TSmoothing& Smoothing,
                     double Frequency);

class TViewValues {
public:
  // Bands: those the view will read, so that only what they need is built.
  TViewValues(const TResponseSpectrum& Spectrum, const TResponseView& View,
              std::span<const TViewBand> Bands);

  // The arrays refer to one another.
  TViewValues(const TViewValues&) = delete;
  TViewValues& operator=(const TViewValues&) = delete;

  struct TPoint {
    double Power = 0;      // |H|^2, mean over the band
    double Phase = 0;      // radians; unwrapped for bkBin
    double GroupDelay = 0; // samples
  };
  // The values of Mode (pmNone: the response's own group delay) at Band.
  TPoint At(TPhaseMode Mode, const TViewBand& Band, bool Phase, bool Delay) const;

  // The unwrapped phase of the bin nearest the band's centre.
  double BinPhase(TPhaseMode Mode, const TViewBand& Band) const;

private:
  using TComplexArray = std::vector<std::complex<double>>;

  double Radians() const;
  std::size_t Nearest(double Centre) const;
  TPoint BinPoint(TPhaseMode Mode, std::size_t Bin) const;
  TPoint DirectPoint(TPhaseMode Mode, const TViewBand& Band) const;
  TPoint DirectBand(TPhaseMode Mode, const TViewBand& Band, bool Phase, bool Delay) const;
  TPoint MeanBand(TPhaseMode Mode, const TViewBand& Band, bool Phase, bool Delay) const;
  TComplexArray ResponseSlope(const TComplexArray& Response, const TDoubleArray& Delay,
                              double Less) const;
  TDoubleArray Weighted(const TDoubleArray& Delay) const;
  void BuildCorrelations();

  const TResponseSpectrum& FSpectrum;
  // The delay still in the spectrum's response up to its peak, samples: it
  // is taken out before a phase is smoothed and put back after.
  double FResidualDelay;
  TDoubleArray FPowerSlope;
  TBinAverage<double> FPower;
  TComplexArray FOwnResponse, FOwnSlope, FMinimumResponse, FMinimumSlope;
  TDoubleArray FOwnWeighted, FOwnWeightedSlope, FMinimumWeighted, FMinimumWeightedSlope;
  std::optional<TBinAverage<std::complex<double>>> FOwn, FMinimum;
  std::optional<TBinAverage<double>> FWeightedDelay, FWeightedMinimumDelay;
  // |H|^2 and GroupDelay |H|^2 as transforms of lags -(L - 1) ... L - 1.
  TDoubleArray FAutocorrelation, FDelayCorrelation;
};
