#include "cli/RoomAverageOutput.h"

#include "cli/OutputText.h"
#include "signal/JsonText.h"

namespace {
// The deviations keep the decay times' decimals.
constexpr int kSdTableDecimals = 3, kSdDecimals = 4;

std::string Centre(const TOctaveBand& Band, bool Json) {
  if (Band.Broadband()) return Json ? "null" : "";
  return Json ? JsonTrimmed(Band.CenterHz, 2) : TrimmedNumber(Band.CenterHz, 2);
}

std::string JsonFigure(const TRoomFigure& Figure, int Decimals) {
  return Figure.Value ? JsonTrimmed(*Figure.Value, Decimals) : "null";
}
} // namespace

void WriteRoomAverageTable(std::ostream& Out, const TRoomAverage& Average,
                           const std::vector<TAnalyzedChannel>& Channels) {
  const std::vector<TRoomFigureColumn> columns = RoomColumns(Channels);
  Out << "\naverage of " << Average.Count << " responses (T20 sd, T30 sd: ISO 3382-2)\n";
  std::vector<std::vector<std::string>> rows{{"band"}};
  for (const TRoomFigureColumn& column : columns)
    rows[0].push_back(column.Heading);
  rows[0].push_back("T20 sd");
  rows[0].push_back("T30 sd");
  std::vector<std::string> warnings;
  for (const TAveragedBand& b : Average.Bands) {
    std::vector<std::string> row{b.Mean.Band.Label};
    for (const TRoomFigureColumn& column : columns)
      row.push_back(RoomFigureCell(column, b.Mean));
    for (const TRoomFigure* sd : {&b.T20Sd, &b.T30Sd})
      row.push_back(sd->Value ? FixedDecimals(*sd->Value, kSdTableDecimals) : kMissingFigure);
    rows.push_back(row);
    if (b.Count < Average.Count)
      warnings.push_back(b.Mean.Band.Label + ": the mean of the " + std::to_string(b.Count) +
                         " responses that have this band");
    for (const std::string& warning : b.Mean.Warnings)
      warnings.push_back(b.Mean.Band.Label + ": " + warning);
  }
  Out << AlignedRows(rows);
  if (!warnings.empty()) {
    Out << "Warnings:\n";
    for (const std::string& warning : warnings)
      Out << "  " << warning << '\n';
  }
}

void WriteRoomAverageCsvRows(std::ostream& Out, const TRoomAverage& Average,
                             const std::vector<TAnalyzedChannel>& Channels) {
  const std::vector<TRoomFigureColumn> columns = RoomColumns(Channels);
  for (const TAveragedBand& b : Average.Bands) {
    Out << "average,,,," << CsvField(b.Mean.Band.Label) << ',' << Centre(b.Mean.Band, false);
    for (const TRoomFigureColumn& column : columns) {
      const TRoomFigure figure = column.Value(b.Mean);
      Out << ',' << (figure.Value ? TrimmedNumber(*figure.Value, column.Decimals) : "");
    }
    Out << ',' << CsvField(Joined(b.Mean.Warnings, "; "));
    for (const TRoomFigure* sd : {&b.T20Sd, &b.T30Sd})
      Out << ',' << (sd->Value ? TrimmedNumber(*sd->Value, kSdDecimals) : "");
    Out << ',' << b.Count << '\n';
  }
}

void WriteRoomAverageJson(std::ostream& Out, const TRoomAverage& Average,
                          const std::vector<TAnalyzedChannel>& Channels) {
  const std::vector<TRoomFigureColumn> columns = RoomColumns(Channels);
  Out << "{\"count\": " << Average.Count << ",\n  \"bands\": [";
  for (std::size_t i = 0; i < Average.Bands.size(); ++i) {
    const TAveragedBand& b = Average.Bands[i];
    Out << (i ? ",\n            " : "") << "{\"band\": " << JsonString(b.Mean.Band.Label)
        << ", \"center_hz\": " << Centre(b.Mean.Band, true);
    for (const TRoomFigureColumn& column : columns)
      Out << ", \"" << column.Key << "\": " << JsonFigure(column.Value(b.Mean), column.Decimals);
    Out << ", \"t20_sd_s\": " << JsonFigure(b.T20Sd, kSdDecimals)
        << ", \"t30_sd_s\": " << JsonFigure(b.T30Sd, kSdDecimals) << ", \"count\": " << b.Count
        << ", \"warnings\": [";
    for (std::size_t w = 0; w < b.Mean.Warnings.size(); ++w)
      Out << (w ? ", " : "") << JsonString(b.Mean.Warnings[w]);
    Out << "]}";
  }
  Out << "]}";
}
