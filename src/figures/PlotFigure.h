#pragma once
// What a picture of the plot command shows, without Qt: the axes' ranges and
// units, the time channels that the chart's own time renderer draws, the
// curves given as points, and the legend. The command line fills it in from
// its files (the views are there); the chart layer paints it
// (chart/figures) and the plot layer writes it as a picture. Colours are
// indexes into the figures' twelve (chart/figures/FigurePalette.h: red,
// blue, dark cyan, purple, ...), taken round again from the thirteenth on;
// a role says how a series is drawn, so that every view keeps one look.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class TPlotXAxis : uint8_t {
  xaSamples,      // time in samples, labelled as the window labels them
  xaMilliseconds, // time in milliseconds, labelled in ms or s
  xaFrequency,    // hertz, logarithmic
};

enum class TSeriesRole : uint8_t {
  srCurve,     // a file's curve: solid, in its colour
  srCompanion, // what lies behind a curve (the smoothed energy under a decay curve): faint
  srFit,       // a fitted straight line (a regression): dashed
  srLevel,     // a level and what meets it (the noise, the late decay): dotted
};

// A curve as points: X in the axis's unit, Values in the y axis's. A value
// that is not finite breaks the curve.
struct TPlotSeries {
  int32_t Colour = 0;
  TSeriesRole Role = TSeriesRole::srCurve;
  std::vector<double> X, Values;
};

// One channel for the time axis in samples, from sample 0.
// Span > 0: Samples stand for Span samples of the file, reduced evenly
// (each run's least and greatest in their order), and are drawn across them.
struct TPlotSamples {
  int32_t Colour = 0;
  std::vector<float> Samples;
  double Span = 0;
};

// A legend row; kNeutralColour draws its line in the text's colour (a key
// to the roles rather than to a file).
inline constexpr int32_t kNeutralColour = -1;
struct TPlotLegendEntry {
  std::string Text;
  int32_t Colour = kNeutralColour;
  TSeriesRole Role = TSeriesRole::srCurve;
  // A remark rather than a key to a curve: left out where the legend would
  // otherwise find no room at all.
  bool Optional = false;
};

// Levels drawn as colours over the plot (the spectrogram): Levels[i][j]
// fills the cell around Rows[i] (y axis) and Columns[j] (x axis), its
// edges halfway to the neighbours (geometrically on a frequency axis);
// Lower ... Upper runs from the map's darkest colour to its brightest, and
// a colour bar beside the plot names the levels in Unit.
struct TPlotColourMap {
  std::vector<double> Columns, Rows;
  std::vector<std::vector<double>> Levels;
  double Lower = -60, Upper = 0, Step = 10;
  std::string Unit = "dB";
};

struct TPlotFigure {
  TPlotXAxis XAxis = TPlotXAxis::xaFrequency;
  double XLower = 20, XUpper = 20000;
  double YLower = -1, YUpper = 1;
  double YStep = 0;  // the value grid's step; 0: the axis chooses
  std::string YUnit; // after every value label ("dB", "°", "ms")
  // xaSamples: the samples' rate, for labels in seconds or milliseconds; 0
  // labels the sample indexes.
  double SampleRate = 0;
  // xaSamples only: the channels, in the time view or (Power) in the power
  // view of the chart's time renderer.
  bool Power = false;
  std::vector<TPlotSamples> Samples;
  std::vector<TPlotSeries> Series;         // drawn in order, over the samples
  std::optional<TPlotColourMap> ColourMap; // under the series
  std::vector<TPlotLegendEntry> Legend;
};
