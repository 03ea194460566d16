#include "cli/StiOutput.h"

#include <cmath>

#include "analysis/RoomFigureColumns.h"
#include "cli/OutputText.h"
#include "signal/JsonText.h"

namespace {
// The ratio as shown: none without noise (no value, or no noise at all).
std::optional<double> ShownSnr(const TStiBand& Band) {
  return Band.SnrDb && std::isfinite(*Band.SnrDb) ? Band.SnrDb : std::nullopt;
}
} // namespace

void WriteStiTable(std::ostream& Out, const std::vector<TStiChannel>& Channels) {
  bool first = true;
  for (const TStiChannel& c : Channels) {
    const TStiFigures& f = c.Result.Figures;
    if (!first) Out << '\n';
    first = false;
    Out << c.File << ", channel " << c.Channel << ": " << RateText(c.Result.Rate) << " Hz, STI "
        << FixedDecimals(f.Sti, 3) << " (category " << f.Category << ")\n"
        << "  " << c.Levels << '\n';
    std::vector<std::vector<std::string>> rows{{"band", "MTI", "SNR dB"}};
    for (const TStiBand& b : f.Bands) {
      const std::optional<double> snr = ShownSnr(b);
      rows.push_back({b.Label, FixedDecimals(b.Mti, 3),
                      snr ? FixedDecimals(*snr, 1) : std::string(kMissingFigure)});
    }
    Out << AlignedRows(rows);
    if (!f.Warnings.empty()) {
      Out << "Warnings:\n";
      for (const std::string& warning : f.Warnings)
        Out << "  " << warning << '\n';
    }
  }
}

void WriteStiCsv(std::ostream& Out, const std::vector<TStiChannel>& Channels) {
  Out << "file,channel,rate,sti,category,level_corrections,noise,band,center_hz,mti,snr_db,"
         "warnings\n";
  for (const TStiChannel& c : Channels) {
    const TStiFigures& f = c.Result.Figures;
    for (const TStiBand& b : f.Bands) {
      const std::optional<double> snr = ShownSnr(b);
      Out << CsvField(c.File) << ',' << c.Channel << ',' << RateText(c.Result.Rate) << ','
          << FixedDecimals(f.Sti, 3) << ',' << CsvField(f.Category) << ','
          << (f.LevelCorrections ? "true" : "false") << ',' << StiNoiseSourceName(c.Noise) << ','
          << b.Label << ',' << TrimmedNumber(b.CenterHz, 2) << ',' << FixedDecimals(b.Mti, 3) << ','
          << (snr ? TrimmedNumber(*snr, 1) : "") << ',' << CsvField(Joined(f.Warnings, "; "))
          << '\n';
    }
  }
}

void WriteStiJson(std::ostream& Out, const std::vector<TStiChannel>& Channels) {
  const bool array = Channels.size() != 1;
  if (array) Out << "[";
  for (std::size_t k = 0; k < Channels.size(); ++k) {
    const TStiChannel& c = Channels[k];
    const TStiFigures& f = c.Result.Figures;
    if (k) Out << ",\n ";
    Out << "{\"file\": " << JsonString(c.File) << ", \"channel\": " << c.Channel
        << ", \"rate\": " << JsonNumber(c.Result.Rate) << ", \"sti\": " << JsonFixed(f.Sti, 3)
        << ", \"category\": " << JsonString(f.Category)
        << ", \"level_corrections\": " << (f.LevelCorrections ? "true" : "false")
        << ", \"noise\": " << JsonString(StiNoiseSourceName(c.Noise)) << ",\n  \"bands\": [";
    for (std::size_t i = 0; i < f.Bands.size(); ++i) {
      const TStiBand& b = f.Bands[i];
      Out << (i ? ",\n            " : "") << "{\"band\": " << JsonString(b.Label)
          << ", \"center_hz\": " << JsonTrimmed(b.CenterHz, 2)
          << ", \"mti\": " << JsonFixed(b.Mti, 4) << ", \"mtf\": [";
      for (std::size_t m = 0; m < b.Mtf.size(); ++m)
        Out << (m ? ", " : "") << JsonFixed(b.Mtf[m], 4);
      Out << "], \"snr_db\": " << JsonFigure(ShownSnr(b), "%.4g") << "}";
    }
    Out << "],\n  \"warnings\": [";
    for (std::size_t w = 0; w < f.Warnings.size(); ++w)
      Out << (w ? ", " : "") << JsonString(f.Warnings[w]);
    Out << "]}";
  }
  Out << (array ? "]\n" : "\n");
}
