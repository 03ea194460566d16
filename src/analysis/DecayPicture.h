#pragma once
// What the waterfall and the spectrogram compute: levels over time and
// frequency, with the span of the response their defaults are taken from.
// Any thread; no state.
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "signal/Frames.h"
#include "signal/SampleArrays.h"

// Levels[i][j] at TimeMs[i] and FrequencyHz[j]; NaN where a point is left
// out (a waterfall slice too short to hold that frequency).
struct TDecayPicture {
  TDoubleArray TimeMs; // from the response's onset (ImpulseOnset.h)
  TDoubleArray FrequencyHz;
  std::vector<TDoubleArray> Levels; // dB
  TFrame Onset = 0;                 // samples from the file's first
  double Rate = 0;
  double SpanSeconds = 0; // DecaySpanSeconds, the defaults' measure
};

// How long the response lasts after its onset, in seconds: twice the time
// its remaining energy (Schroeder's backward integral) takes to fall 30 dB,
// so about where it has fallen 60 dB; at least 5 ms (a loudspeaker's few
// milliseconds need room for their lowest frequencies) and at most what
// the response holds. A room gives hundreds of milliseconds.
double DecaySpanSeconds(std::span<const float> Response, double Rate, TFrame Onset);

inline constexpr double kShortestDecaySpan = 0.005; // s

// Where both pictures put their points, and how many threads fill them.
struct TDecayGrid {
  std::optional<double> From, To; // Hz; 20 Hz and half the rate unset
  int32_t PointsPerOctave = 48;   // 1 ... 1000
  int32_t Threads = 0;            // 0: one per usable core
};

// The picture's rate, onset and frequencies, the response and the grid
// checked: throws as CheckDecayResponse and DecayFrequencies.
TDecayPicture StartDecayPicture(std::span<const float> Response, double Rate,
                                const TDecayGrid& Grid);

// Throws EResponseInputError for an empty or silent response or one with a
// sample that is not finite, EResponseSettingsError for a bad rate.
void CheckDecayResponse(std::span<const float> Response, double Rate);

// The logarithmic axis from From (20 Hz unset) to To (half the rate
// unset). Throws EResponseSettingsError for a range outside 0 ... Rate/2,
// upside down, or points per octave outside 1 ... 1000.
TDoubleArray DecayFrequencies(std::optional<double> From, std::optional<double> To,
                              int32_t PointsPerOctave, double Rate);

// For each row 0 ... Rows - 1 on up to Threads threads: Fill(row, block)
// writes the row's time block (TransformLength samples, zeroed before),
// then Use(row, power) reads the power of its bins 0 ... N/2.
void TransformRows(int64_t Rows, int32_t Threads, int32_t TransformLength,
                   const std::function<void(int64_t, std::span<float>)>& Fill,
                   const std::function<void(int64_t, std::span<const double>)>& Use);

// The least power of two of at least Samples (and at least 2).
int32_t TransformLengthFor(double Samples);
