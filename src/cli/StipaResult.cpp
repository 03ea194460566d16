#include "cli/StipaResult.h"

#include <algorithm>

#include "analysis/RoomFigureColumns.h"
#include "cli/AudioFileReading.h"
#include "cli/CliErrors.h"
#include "signal/JsonText.h"

TStipa StipaOfRecording(const std::string& File, TFrame Frames) {
  const TChannelSamples samples = ReadChannel(File, 0);
  const std::size_t count = std::min(samples.Samples.size(), static_cast<std::size_t>(Frames));
  try {
    return AnalyzeStipa(std::span<const float>(samples.Samples).first(count), samples.Rate);
  } catch (const std::exception& error) {
    throw ECommandError(TCommandErrorCode::ceFailed,
                        "\"" + File +
                            "\" is saved, but its STIPA figures cannot be had: " + error.what());
  }
}

std::string StipaText(const TStipa& Stipa) {
  return "STI " + FixedDecimals(Stipa.Figures.Sti, 3) + " (category " + Stipa.Figures.Category +
         "), STIPA, uncorrected for level";
}

std::string WithStipaJson(const std::string& RecordJson, const TStipa& Stipa) {
  std::string m;
  for (const auto& pair : Stipa.Measured)
    m += std::string(m.empty() ? "" : ", ") + "[" + JsonFixed(pair[0], 4) + ", " +
         JsonFixed(pair[1], 4) + "]";
  std::string warnings;
  for (const std::string& warning : Stipa.Figures.Warnings)
    warnings += (warnings.empty() ? "" : ", ") + JsonString(warning);
  const std::string stipa = ", \"stipa\": {\"sti\": " + JsonFixed(Stipa.Figures.Sti, 3) +
                            ", \"category\": " + JsonString(Stipa.Figures.Category) +
                            ", \"level_corrections\": false, \"m\": [" + m + "], \"warnings\": [" +
                            warnings + "]}";
  const std::size_t end = RecordJson.rfind('}');
  return RecordJson.substr(0, end) + stipa + RecordJson.substr(end);
}
