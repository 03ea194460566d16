#include "cli/DecayPictureOutput.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "signal/JsonText.h"

void WriteDecayPictureCsv(std::ostream& Out, const TDecayPicture& Picture) {
  Out << "time_ms,frequency_hz,level_db\n";
  char line[96];
  for (std::size_t i = 0; i < Picture.TimeMs.size(); ++i)
    for (std::size_t j = 0; j < Picture.FrequencyHz.size(); ++j) {
      const double level = Picture.Levels[i][j];
      if (std::isnan(level)) continue;
      std::snprintf(line, sizeof line, "%.6g,%.6g,%.3f\n", Picture.TimeMs[i],
                    Picture.FrequencyHz[j], level);
      Out << line;
    }
}

namespace {
void WriteArray(std::ostream& Out, const TDoubleArray& Values) {
  Out << '[';
  for (std::size_t i = 0; i < Values.size(); ++i)
    Out << (i ? "," : "") << JsonNumber(Values[i], "%.8g");
  Out << ']';
}
} // namespace

void WriteDecayPictureJson(std::ostream& Out, const TDecayPictureSource& Source,
                           const TDecayPicture& Picture) {
  Out << "{\"file\":" << JsonString(Source.FileName) << ",\"channel\":" << Source.Channel
      << ",\"kind\":" << JsonString(Source.Kind) << ",\"rate\":" << JsonNumber(Picture.Rate)
      << ",\"onset_ms\":" << JsonNumber(static_cast<double>(Picture.Onset) * 1000 / Picture.Rate)
      << ",\"decay_span_ms\":" << JsonNumber(Picture.SpanSeconds * 1000);
  for (const auto& [key, value] : Source.Settings)
    Out << ',' << JsonString(key) << ':' << JsonNumber(value);
  if (!Source.Smoothing.empty()) Out << ",\"smoothing\":" << JsonString(Source.Smoothing);
  Out << ",\"time_ms\":";
  WriteArray(Out, Picture.TimeMs);
  Out << ",\"frequency_hz\":";
  WriteArray(Out, Picture.FrequencyHz);
  Out << ",\"level_db\":[";
  for (std::size_t i = 0; i < Picture.Levels.size(); ++i) {
    Out << (i ? ",\n[" : "\n[");
    const TDoubleArray& row = Picture.Levels[i];
    for (std::size_t j = 0; j < row.size(); ++j)
      Out << (j ? "," : "")
          << (std::isnan(row[j]) ? JsonFigure(std::nullopt) : JsonFixed(row[j], 3));
    Out << ']';
  }
  Out << "]}\n";
}
