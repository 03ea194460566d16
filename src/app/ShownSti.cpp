#include "app/ShownSti.h"

#include <algorithm>
#include <exception>

#include "analysis/SpeechTransmission.h"
#include "analysis/StipaAnalysis.h"
#include "analysis/StipaSignal.h"
#include "figures/MtfFigure.h"
#include "measurement/RecordedLevels.h"
#include "measurement/RecordedNoiseFloor.h"

namespace {
const char* const kCorrected = ", corrected for level (masking, reception threshold)";

// File's record, and File in Read when it could be read.
std::string RecordOf(const std::string& File, std::string& Read) {
  if (File.empty()) return {};
  try {
    std::string record = RecordedComment(File);
    Read = File;
    return record;
  } catch (const std::exception&) {
    return {}; // a response whose file is gone has no record to use
  }
}
} // namespace

TShownSti ComputeShownSti(const TStiRequest& Request) {
  TShownSti shown;
  try {
    const std::string record = RecordOf(Request.RecordFile, shown.Record);
    const std::optional<TFrame> stipa =
        Request.StipaFrames ? Request.StipaFrames : RecordedStipaFrames(record);
    if (stipa) {
      // The recording's levels are not known absolutely: its noise is in it.
      const auto frames = std::min(Request.Samples.size(), static_cast<std::size_t>(*stipa));
      const TStipa result =
          AnalyzeStipa(std::span<const float>(Request.Samples).first(frames), Request.Rate);
      shown.Stipa = true;
      for (int32_t k = 0; k < kStiBands; ++k)
        shown.Hz[k].assign(kStipaModulationHz[k].begin(), kStipaModulationHz[k].end());
      shown.Levels = "the noise in the recording, uncorrected for level";
      shown.Figures = result.Figures;
      return shown;
    }
    std::string why;
    const std::optional<TStiBandValues> noise = RecordedNoiseBandsOf(record, why);
    TStiLevels levels;
    const std::string speech = "speech 60 dB(A) (the default)";
    if (noise) {
      levels.SpeechDb = SpeechBandLevels(kWindowSpeechDbA);
      levels.NoiseDb = noise;
      shown.Levels = speech + ", noise the result's own noise floor (its record)" + kCorrected;
    } else {
      shown.Levels = "no noise known, uncorrected for level" + (why.empty() ? "" : "; " + why);
    }
    shown.Hz = EveryModulationHz();
    shown.Figures = AnalyzeSpeechTransmission(Request.Samples, Request.Rate, levels).Figures;
  } catch (const std::exception& error) {
    shown.Error = error.what();
  }
  return shown;
}
