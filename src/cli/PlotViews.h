#pragma once
// The views of "plot": sound files read and analysed into a figure
// (figures/PlotFigure.h), one colour per file (per curve in the distortion
// view), each with its legend and its value range fitted to what is drawn.
// They throw ECommandError for a file that cannot be read or analysed and
// EUsageError for settings the analysis refuses. Main thread.
#include <string>
#include <vector>

#include "analysis/MicrophoneCalibration.h"
#include "cli/ResponseOptions.h"
#include "cli/SplOption.h"
#include "figures/PlotFigure.h"

enum class TPlotView : uint8_t {
  pvTime,
  pvPower,
  pvMagnitude,
  pvPhase,
  pvGroupDelay,
  pvDecay,
  pvDistortion,
  pvWaterfall,
  pvSpectrogram,
};

struct TPlotRequest {
  std::vector<std::string> Files;
  TPlotView View = TPlotView::pvMagnitude;
  TResponseShapeOptions Shape;    // magnitude, phase, group delay; From and To also distortion
  std::string Band = "broadband"; // decay
  int32_t Channel = 0;            // all but distortion, which reads the first
  // Time and power: the picture's width; each file is reduced to a few runs
  // per pixel column as it is read (0: kept whole).
  int32_t Columns = 0;
  // Divided out of every file read (all but distortion).
  std::optional<TMicrophoneCalibration> Calibration;
  // Magnitude, phase, group delay: the files' average drawn as one more
  // curve (power, vector or db; empty: none).
  std::string Average;
  // Magnitude: levels in dB SPL from each file's record, the axis so labelled.
  TSplOptions Spl;
};

// Time and power: the chart's time renderer over samples, the files at one rate.
TPlotFigure TimeFigure(const TPlotRequest& Request);
// Magnitude, phase and group delay: the frequency-response analysis, smoothed
// as "response --smooth" smooths; every bin without smoothing.
TPlotFigure ResponseFigure(const TPlotRequest& Request);
// The decay of one band: Schroeder's curve, the smoothed energy under it, the
// regression lines, the noise level and the late decay that meets it.
TPlotFigure DecayFigure(const TPlotRequest& Request);
// The harmonics in dB re H1 and the THD against the fundamental frequency.
TPlotFigure DistortionFigure(const TPlotRequest& Request);

// One file's waterfall, slices stacked in a 3-D look (figures/WaterfallFigure.h).
TPlotFigure WaterfallFigure(const TPlotRequest& Request);
// One file's spectrogram as a colour map with a colour bar (figures/SpectrogramFigure.h).
TPlotFigure SpectrogramFigure(const TPlotRequest& Request);

// The band of the decay view: "broadband", an octave label ("1k") or a
// third-octave one ("1.25k"); throws EUsageError for others, listing them.
struct TDecayBand {
  int32_t Fraction = 0; // 0 broadband, 1 octave, 3 third octave
  std::string Label;
};
TDecayBand DecayBandFrom(const std::string& Text);
