#pragma once
// The arithmetic of the chart axes as plain functions: the logarithmic
// frequency mapping, the automatic grid steps, the grid positions and the
// label texts. The axes and the painter call these; nothing here knows of a
// chart or a bitmap. Any thread.
#include <cstdint>
#include <string>
#include <vector>

#include "chart/ChartTypes.h"
#include "signal/Frames.h"

// Position 0 at Lower, 1 at Upper, logarithmic in between. Both mappings take
// their argument as a 32-bit float, as the painter and the mouse pass it.
struct TLogMapping {
  double C = 0; // 1 / log2(Upper / Lower)
  double K = 0; // ln 2 / C
  double O = 0; // C * log2(Upper) - 1

  static TLogMapping From(double Lower, double Upper);
  double FrequencyToPosition(float Frequency) const;
  double PositionToFrequency(float Position) const;
};

// The samples from Lower to Upper, the span of a time range. An upper end
// below the lower one gives what the axis has always made of it, the 32-bit
// unsigned difference 2^32 - (Lower - Upper) (modulo 2^32): a span that
// shows next to nothing, and that puts a marker left of the view farther
// than any column.
TFrame TimeSpan(TFrame Lower, TFrame Upper);

// The automatic time step for SampleCount samples at SamplesPerPixel: a
// round number near a tenth of the span, doubled until a step covers at
// least a pixel. Never 0.
TFrame AutomaticTimeStep(TFrame SampleCount, double SamplesPerPixel);

// The automatic value step for the range Lower ... Upper. The decimal styles
// double the step until it is at least 1.1 x FontPointSize pixels high
// (only while PixelsPerUnit > 0); MFGranularity keeps it at 1, 2 or 5 x 10^k.
double AutomaticValueStep(double Lower, double Upper, TYAxisStyle Style, bool MFGranularity,
                          double PixelsPerUnit, double FontPointSize);

// A grid line or label position, normalised to the plot (0 at the left or top
// edge, 1 at the right or bottom edge), and whether it is drawn emphasised.
struct TGridPosition {
  double Position;
  bool Dark;
};

// Positions of the time grid (WithLabels false: only when the first one is
// not left of the plot) or of its labels (every position while p < 1).
// Nothing when SampleCount or TimeGranularity is not positive.
std::vector<TGridPosition> TimeGridPositions(TFrame TimeGranularity, TFrame SampleCount,
                                             float TimeZeroPosition, bool ForLabels);
// The sample index a time grid position stands for.
TFrame TimeGridSample(double Position, float TimeZeroPosition, TFrame SampleCount);

// Rows of the value grid from the top edge down; the zero line is dark.
// Nothing for a zero span or a step that is not positive.
std::vector<TGridPosition> ValueGridPositions(double ValueGranularity, double ValueSpan,
                                              double ZeroFraction);

// Frequencies of the logarithmic grid: 1 ... 9 x 10^k below Upper, the
// decades (1 x 10^k) dark.
std::vector<TGridPosition> LogGridFrequencies(double Lower, double Upper);
// Frequencies of the logarithmic labels: 1, 2 and 5 x 10^k below Upper.
std::vector<double> LogLabelFrequencies(double Lower, double Upper);

// "800", "1.6k", "2M": a sample index as the time axis labels it.
std::string SampleText(TFrame Sample);
// "20Hz", "1kHz", "2.5kHz": a frequency label with its unit.
std::string FrequencyLabelText(double Frequency, const std::string& Unit);

// The label of a value grid line. A value within Tolerance of zero reads
// "0" (IsZero true), never a tiny number in scientific form; positive values
// carry a "+".
struct TValueLabel {
  std::string Text;
  bool IsZero;
};
TValueLabel ValueLabelText(double Value, double Tolerance, const std::string& Unit);

// The text the layout measures to reserve room for the value labels.
std::string WidestValueLabel(double ValueGranularity, double ValueLower, double ValueUpper,
                             const std::string& Unit);
