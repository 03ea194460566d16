#include "cli/RoomFiguresOutput.h"

#include "analysis/RoomFigureColumns.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "cli/OutputText.h"
#include "signal/JsonText.h"

namespace {
using TColumn = TRoomFigureColumn;

} // namespace

std::vector<TRoomFigureColumn> RoomColumns(const std::vector<TAnalyzedChannel>& Channels) {
  const std::span<const TRoomFigureColumn> figures = RoomFigureColumns();
  std::vector<TRoomFigureColumn> columns(figures.begin(), figures.end());
  for (const TAnalyzedChannel& c : Channels)
    for (const TBandFigures& b : c.Analysis.Bands)
      if (b.G) {
        columns.push_back(SoundStrengthColumn());
        return columns;
      }
  return columns;
}

namespace {
const char* const kMissing = kMissingFigure;

std::string Fixed(double Value, int Decimals) {
  return FixedDecimals(Value, Decimals);
}

std::string Number(double Value, int Decimals) {
  return TrimmedNumber(Value, Decimals);
}

std::string CentreText(const TOctaveBand& Band, bool Json) {
  if (Band.Broadband()) return Json ? "null" : "";
  return Json ? JsonTrimmed(Band.CenterHz, 2) : Number(Band.CenterHz, 2);
}

const TBandFigures& Broadband(const TRoomAnalysis& Analysis) {
  return Analysis.Bands.front();
}
} // namespace

std::vector<std::string> ResponseWarnings(const std::vector<TAnalyzedChannel>& Channels) {
  std::vector<std::string> warnings;
  for (const TAnalyzedChannel& c : Channels)
    for (const std::string& warning : c.Analysis.Warnings)
      warnings.push_back(c.File + ", channel " + std::to_string(c.Channel) + ": " + warning);
  return warnings;
}

void WriteRoomTable(std::ostream& Out, const std::vector<TAnalyzedChannel>& Channels) {
  const std::vector<TRoomFigureColumn> columns = RoomColumns(Channels);
  bool first = true;
  for (const TAnalyzedChannel& c : Channels) {
    const TRoomAnalysis& a = c.Analysis;
    if (!first) Out << '\n';
    first = false;
    Out << c.File << ", channel " << c.Channel << ": " << RateText(a.Rate) << " Hz, onset "
        << Fixed(a.OnsetS(), 4) << " s";
    if (const auto& pnr = Broadband(a).Pnr.Value) Out << ", PNR " << Fixed(*pnr, 1) << " dB";
    Out << '\n';

    std::vector<std::vector<std::string>> rows{{"band"}};
    for (const TColumn& column : columns)
      rows[0].push_back(column.Heading);
    for (const TBandFigures& b : a.Bands) {
      std::vector<std::string> row{b.Band.Label};
      for (const TColumn& column : columns) {
        const TRoomFigure figure = column.Value(b);
        row.push_back(figure.Value ? Fixed(*figure.Value, column.TableDecimals) : kMissing);
      }
      rows.push_back(row);
    }
    Out << AlignedRows(rows);

    std::vector<std::string> warnings;
    for (const TBandFigures& b : a.Bands)
      for (const std::string& warning : b.Warnings)
        warnings.push_back(b.Band.Label + ": " + warning);
    warnings.insert(warnings.end(), a.Warnings.begin(), a.Warnings.end());
    if (!warnings.empty()) {
      Out << "Warnings:\n";
      for (const std::string& warning : warnings)
        Out << "  " << warning << '\n';
    }
  }
}

void WriteRoomCsv(std::ostream& Out, const std::vector<TAnalyzedChannel>& Channels,
                  const std::string& ExtraColumns) {
  const std::vector<TRoomFigureColumn> columns = RoomColumns(Channels);
  Out << "file,channel,rate,onset_s,band,center_hz";
  for (const TColumn& column : columns)
    Out << ',' << column.Key;
  Out << ",warnings" << ExtraColumns << '\n';
  const std::size_t extra =
      static_cast<std::size_t>(std::count(ExtraColumns.begin(), ExtraColumns.end(), ','));
  for (const TAnalyzedChannel& c : Channels)
    for (const TBandFigures& b : c.Analysis.Bands) {
      Out << CsvField(c.File) << ',' << c.Channel << ',' << RateText(c.Analysis.Rate) << ','
          << Number(c.Analysis.OnsetS(), 6) << ',' << CsvField(b.Band.Label) << ','
          << CentreText(b.Band, false);
      for (const TColumn& column : columns) {
        const TRoomFigure figure = column.Value(b);
        Out << ',' << (figure.Value ? Number(*figure.Value, column.Decimals) : "");
      }
      Out << ',' << CsvField(Joined(b.Warnings, "; ")) << std::string(extra, ',') << '\n';
    }
}

void WriteRoomJson(std::ostream& Out, const std::vector<TAnalyzedChannel>& Channels,
                   bool AlwaysArray) {
  const std::vector<TRoomFigureColumn> columns = RoomColumns(Channels);
  const bool array = AlwaysArray || Channels.size() != 1;
  if (array) Out << "[";
  for (std::size_t k = 0; k < Channels.size(); ++k) {
    const TAnalyzedChannel& c = Channels[k];
    const TRoomAnalysis& a = c.Analysis;
    const TRoomFigure& pnr = Broadband(a).Pnr;
    if (k) Out << ",\n ";
    Out << "{\"file\": " << JsonString(c.File) << ", \"channel\": " << c.Channel
        << ", \"rate\": " << JsonNumber(a.Rate) << ", \"onset_s\": " << JsonTrimmed(a.OnsetS(), 6)
        << ", \"pnr_db\": " << (pnr.Value ? JsonTrimmed(*pnr.Value, 2) : "null")
        << ",\n  \"bands\": [";
    for (std::size_t i = 0; i < a.Bands.size(); ++i) {
      const TBandFigures& b = a.Bands[i];
      Out << (i ? ",\n            " : "") << "{\"band\": " << JsonString(b.Band.Label)
          << ", \"center_hz\": " << CentreText(b.Band, true);
      for (const TColumn& column : columns) {
        const TRoomFigure figure = column.Value(b);
        Out << ", \"" << column.Key
            << "\": " << (figure.Value ? JsonTrimmed(*figure.Value, column.Decimals) : "null");
      }
      Out << ", \"curvature_pct\": "
          << (b.CurvaturePct.Value ? Number(*b.CurvaturePct.Value, 1) : "null");
      Out << ", \"warnings\": [";
      for (std::size_t w = 0; w < b.Warnings.size(); ++w)
        Out << (w ? ", " : "") << JsonString(b.Warnings[w]);
      Out << "]}";
    }
    Out << "]}";
  }
  Out << (array ? "]\n" : "\n");
}
