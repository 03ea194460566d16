#include "measurement/QualityGate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "analysis/RoomAcoustics.h"
#include "measurement/InputLabel.h"
#include "measurement/ResponseEnd.h"
#include "signal/NumberFormat.h"

std::string Decibels(double Value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f dB", Value);
  return text;
}

namespace {
// "1.25 s", or "533 ms" below a second.
std::string TimeText(double Seconds) {
  char text[32];
  if (Seconds >= 1.0)
    std::snprintf(text, sizeof text, "%.2f s", Seconds);
  else
    std::snprintf(text, sizeof text, "%.3g ms", Seconds * 1e3);
  return text;
}

std::string Input(const TChannelQuality& C) {
  return "Input " + InputLabel(C.Input, C.Name);
}

double MeanSquare(std::span<const float> Samples) {
  double sum = 0.0;
  for (float x : Samples)
    sum += static_cast<double>(x) * x;
  return Samples.empty() ? 0.0 : sum / static_cast<double>(Samples.size());
}

void CheckChannel(const TChannelQuality& C, TFrame ExcitationLength, double Rate, int32_t Output,
                  std::vector<TQualityWarning>& Warnings) {
  const auto advise = [&](TQualityProblem Problem, TAdvisedText Text) {
    Warnings.push_back({C.Input, Problem, Text.Rendered(), std::move(Text)});
  };
  const auto warn = [&](TQualityProblem Problem, std::string Text) {
    advise(Problem, {std::move(Text), {}, {}});
  };
  if (C.Clipped > 0)
    warn(TQualityProblem::qpClipped,
         Input(C) + " clipped " + std::to_string(C.Clipped) +
             (C.Clipped == 1 ? " time" : " times") + " from " +
             TimeText(static_cast<double>(std::max<TFrame>(C.FirstClip, 0)) / Rate) +
             ": lower the output level or the input gain.");
  const double peakDb = C.Peak > 0.0f ? 20.0 * std::log10(static_cast<double>(C.Peak))
                                      : -std::numeric_limits<double>::infinity();
  if (!(peakDb >= kSilentPeakDb)) {
    warn(TQualityProblem::qpSilent,
         Input(C) + " recorded nothing above " + FloatToStrGeneral(kSilentPeakDb, 3) + " dBFS (" +
             (C.Peak > 0.0f ? "its peak was " + Decibels(peakDb) + "FS"
                            : std::string("only digital silence")) +
             "): check that it is connected, switched on and the right one.");
    return;
  }
  if (C.Reference) return;

  if (!C.NoiseFloor.empty()) {
    const double noise = MeanSquare(C.NoiseFloor);
    const auto covered = static_cast<std::size_t>(
        std::clamp<TFrame>(ExcitationLength, 0, static_cast<TFrame>(C.Recording.size())));
    const double signal = MeanSquare(C.Recording.first(covered));
    if (noise > 0.0 && signal > 0.0) {
      const double enr = 10.0 * std::log10(signal / noise);
      if (enr < kMinimumEnrDb)
        warn(TQualityProblem::qpLowEnr,
             Input(C) + " heard the excitation only " + Decibels(enr) + " above its noise floor (" +
                 Decibels(kMinimumEnrDb) +
                 " wanted): raise the output level or lower the background noise.");
    }
  }
  if (C.Response.empty()) return;
  if (!std::isnan(C.ResponseNoise)) {
    const double end = EndEnergy(C.Response, static_cast<TFrame>(C.Response.size()), Rate);
    const double quiet = DiedAwayEnergy(C.Response, C.ResponseNoise);
    if (end > quiet)
      advise(TQualityProblem::qpUnfinished,
             {Input(C) + "'s response ends " +
                  Decibels(kFinishedMarginDb + 10.0 * std::log10(end / quiet)) +
                  " above its noise (" + Decibels(kFinishedMarginDb) +
                  " at most): it was cut before its sound had died away. ",
              {TMeasurementSetting::msMaximumLength, TSettingChange::scRaise},
              " (or set it to 0) and measure again."});
  }
  const TResponseRatios ratios = ResponseRatios(C.Response, Rate);
  if (!(ratios.PnrDb >= kMinimumPnrDb)) {
    warn(TQualityProblem::qpNoResponse,
         Input(C) + " shows no response above its noise (" +
             (std::isnan(ratios.PnrDb) ? std::string("no peak") : "PNR " + Decibels(ratios.PnrDb)) +
             ", " + Decibels(kMinimumPnrDb) + " needed): check the path from output " +
             std::to_string(Output) + " to this input.");
    return;
  }
  // An INR that cannot be computed (no decay out of the noise) fails the
  // check as a low one does; only a response without any noise passes
  // without one, and one that clearly decays out of its noise but whose
  // crossing the analysis cannot place (its own figures say so).
  const bool noiseless = ratios.PnrDb == std::numeric_limits<double>::infinity();
  const bool excused = std::isnan(ratios.InrDb) && (noiseless || ratios.InrUnsettled);
  if (!(ratios.InrDb >= kMinimumInrDb) && !excused)
    warn(TQualityProblem::qpLowInr,
         Input(C) + "'s response " +
             (std::isnan(ratios.InrDb)
                  ? std::string("shows no decay out of its noise (no INR can be computed")
                  : "stands only " + Decibels(ratios.InrDb) + " above its noise (INR") +
             "; T20 needs " + Decibels(kMinimumInrDb) +
             "): raise the output level, use a longer excitation or average more repetitions.");
}
} // namespace

const char* QualityProblemName(TQualityProblem Problem) {
  switch (Problem) {
  case TQualityProblem::qpClipped:
    return "clipped";
  case TQualityProblem::qpSilent:
    return "silent";
  case TQualityProblem::qpLowEnr:
    return "low_enr";
  case TQualityProblem::qpNoResponse:
    return "no_response";
  case TQualityProblem::qpLowInr:
    return "low_inr";
  case TQualityProblem::qpUnfinished:
    return "unfinished";
  }
  return "unknown";
}

TResponseRatios ResponseRatios(std::span<const float> Response, double SampleRate) {
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  TRoomAnalysisOptions options;
  options.Bands = TBandSet::bsBroadband;
  options.Threads = 1;
  const TRoomAnalysis analysis = AnalyzeRoom(Response, SampleRate, options);
  if (analysis.Bands.empty()) return {kNone, kNone};
  const TBandFigures& broadband = analysis.Bands.front();
  const bool sound = std::any_of(Response.begin(), Response.end(), [](float x) { return x != 0; });
  double pnr = broadband.Pnr.Value.value_or(kNone);
  // No noise at all beside a peak: as clear as a peak can be.
  if (!broadband.Pnr.Value && sound && broadband.Decay.PeakEnergy > 0 && !broadband.Decay.NoiseDb)
    pnr = std::numeric_limits<double>::infinity();
  return {pnr, broadband.Inr.Value.value_or(kNone), broadband.CrossingUnsettled};
}

std::vector<TQualityWarning> CheckQuality(std::span<const TChannelQuality> Channels,
                                          TFrame ExcitationLength, double SampleRate,
                                          int32_t Output) {
  std::vector<TQualityWarning> warnings;
  for (const TChannelQuality& channel : Channels)
    CheckChannel(channel, ExcitationLength, SampleRate, Output, warnings);
  return warnings;
}
