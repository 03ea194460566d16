#include "cli/StipaResult.h"

#include <algorithm>

#include "analysis/NoiseLevels.h"
#include "analysis/RoomFigureColumns.h"
#include "cli/AudioFileReading.h"
#include "cli/CliErrors.h"
#include "measurement/RecordedLevels.h"
#include "signal/JsonText.h"

TStipaResult StipaOfRecording(const std::string& File, TFrame Frames) {
  const TChannelSamples samples = ReadChannel(File, 0);
  const std::size_t count = std::min(samples.Samples.size(), static_cast<std::size_t>(Frames));
  const std::span<const float> signal = std::span<const float>(samples.Samples).first(count);
  try {
    TStipaResult result;
    const TRecordedLevels recorded = RecordedLevelsOf(RecordedComment(File));
    TStiLevels levels;
    if (recorded.InputFullScaleDbSpl) {
      result.BandLevelsDb =
          StiBandsOf(NoiseLevelsOf(signal, samples.Rate, SplOffsetDB(recorded, std::nullopt)));
      levels.SpeechDb = result.BandLevelsDb;
    }
    result.Stipa = AnalyzeStipa(signal, samples.Rate, levels);
    return result;
  } catch (const std::exception& error) {
    throw ECommandError(TCommandErrorCode::ceFailed,
                        "\"" + File +
                            "\" is saved, but its STIPA figures cannot be had: " + error.what());
  }
}

std::string StipaText(const TStipaResult& Result) {
  return "STI " + FixedDecimals(Result.Stipa.Figures.Sti, 3) + " (category " +
         Result.Stipa.Figures.Category + "), STIPA, " +
         (Result.Stipa.Figures.LevelCorrections ? "corrected for the received levels"
                                                : "uncorrected for level");
}

std::string WithStipaJson(const std::string& RecordJson, const TStipaResult& Result) {
  const TStipa& stipa = Result.Stipa;
  std::string m;
  for (const auto& pair : stipa.Measured)
    m += std::string(m.empty() ? "" : ", ") + "[" + JsonFixed(pair[0], 4) + ", " +
         JsonFixed(pair[1], 4) + "]";
  std::string levels = "null";
  if (Result.BandLevelsDb) {
    levels.clear();
    for (const double level : *Result.BandLevelsDb)
      levels += (levels.empty() ? "[" : ", ") + JsonFixed(level, 2);
    levels += "]";
  }
  std::string warnings;
  for (const std::string& warning : stipa.Figures.Warnings)
    warnings += (warnings.empty() ? "" : ", ") + JsonString(warning);
  const std::string json =
      ", \"stipa\": {\"sti\": " + JsonFixed(stipa.Figures.Sti, 3) +
      ", \"category\": " + JsonString(stipa.Figures.Category) +
      ", \"level_corrections\": " + (stipa.Figures.LevelCorrections ? "true" : "false") +
      ", \"m\": [" + m + "], \"band_levels_db\": " + levels + ", \"warnings\": [" + warnings + "]}";
  const std::size_t end = RecordJson.rfind('}');
  return RecordJson.substr(0, end) + json + RecordJson.substr(end);
}
