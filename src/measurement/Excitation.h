#pragma once
// The excitation, one module for the window and the command line: the
// types, their captions, and the one generator entry.
#include <cstdint>
#include <optional>
#include <string>

#include "signal/Domain.h"
#include "signal/Frames.h"
#include "signal/SweepParameters.h"

// The window's "Type:" list, in its order. The synchronized sweep and STIPA
// came later and are appended, so that a stored index keeps its meaning.
enum class TExcitationType : uint8_t {
  etLogSweep,
  etLinearSweep,
  etMLSNoise,
  etRandomNoise,
  etFile,
  etSyncSweep,
  etStipa
};

inline constexpr int kExcitationTypeCount = 7;

// The list's captions: "Log. Sweep", "Lin. Sweep", "MLS Noise",
// "Random Noise", "File", "Sync. Sweep", "STIPA".
const char* ExcitationTypeCaption(TExcitationType Type);

// The STIPA signal's length when none is asked for: 18 s at SampleRate.
inline constexpr double kStipaDefaultSeconds = 18;
TFrame StipaLength(double SampleRate);

// The longest excitation, in samples, generated or read from a file.
inline constexpr TFrame kMaximumExcitationLength = TFrame{1} << 24;
// "File" without a file plays a unit impulse of this many samples.
inline constexpr TFrame kImpulseExcitationLength = 64;

// True for the logarithmic sweeps, whose harmonic responses the
// deconvolution separates.
inline bool IsLogarithmicSweep(TExcitationType Type) {
  return Type == TExcitationType::etLogSweep || Type == TExcitationType::etSyncSweep;
}

// The samples Type plays for a chosen Size: Size itself, but for the
// synchronized sweep the nearest length whose start frequency times its rate
// constant is whole (signal/SyncSweep.h), within kMaximumExcitationLength.
TFrame ExcitationLength(TExcitationType Type, TFrame Size, double SampleRate);

// What the harmonic separation needs of the log or sync sweep of Length
// samples that GenerateExcitation made at SampleRate; none for the other
// types. A sync sweep counts as synchronized only at a synchronized length.
std::optional<TSweepParameters> ExcitationSweep(TExcitationType Type, TFrame Length,
                                                double SampleRate);

// Fills channel 0 of SweepTime. Sweeps, "MLS Noise" and "Random Noise": Size
// samples (1 ... kMaximumExcitationLength; ExcitationLength for the
// synchronized sweep); the sweeps run from 20 Hz (the fraction 20 /
// SampleRate, as a 32-bit float) to half the rate; the noises
// draw from the shared random generator, so generate after the host has
// created its buffers (which re-seeds it). "STIPA": the STIPA test signal
// (analysis/StipaSignal.h) of Size samples at SampleRate, its seed fixed,
// to be recorded rather than deconvolved. "File": the first channel of
// FileName, at most kMaximumExcitationLength frames (its rate is the front
// ends' to check against the device's: DeviceRate.h);
// a name that names no existing file gives the unit impulse.
//
// Returns true when the samples came from the file. Throws the reader's
// error (naming the file) or std::invalid_argument for a size out of range;
// SweepTime is then as it was.
bool GenerateExcitation(TTimeDomain& SweepTime, TExcitationType Type, TFrame Size,
                        const std::string& FileName, double SampleRate);

// The range and the fades of the log, linear and sync sweeps; the default
// is the sweeps' own, 20 Hz to half the rate without fades.
struct TSweepRange {
  double FromHz = kSweepStartHz;
  std::optional<double> ToHz; // none: half the rate
  double FadeInMs = 0, FadeOutMs = 0;
  bool operator==(const TSweepRange&) const = default;
};
// What the messages call the four settings: the command line's options by
// default, the window's fields there.
struct TSweepRangeNames {
  std::string From = "--sweep-from", To = "--sweep-to";
  std::string FadeIn = "--fade-in", FadeOut = "--fade-out";
};
// Empty when Range suits a sweep of Length samples at SampleRate: 1 Hz <=
// from < to <= half the rate, fades of 0 ms or more that fit the sweep;
// otherwise what is wrong and what to do, naming the settings as Names says.
std::string SweepRangeProblem(const TSweepRange& Range, double SampleRate, TFrame Length,
                              const TSweepRangeNames& Names = {});
// The same as the three above for a sweep over Range; the other types
// ignore it. The fades are half-cosine, over the sweep's first and last
// samples.
TFrame ExcitationLength(TExcitationType Type, TFrame Size, double SampleRate,
                        const TSweepRange& Range);
std::optional<TSweepParameters> ExcitationSweep(TExcitationType Type, TFrame Length,
                                                double SampleRate, const TSweepRange& Range);
bool GenerateExcitation(TTimeDomain& SweepTime, TExcitationType Type, TFrame Size,
                        const std::string& FileName, double SampleRate, const TSweepRange& Range);
