// "distortion": harmonic distortion at third-octave centres, read from a
// result file and its harmonic files (HarmonicFiles.h).
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>

#include "analysis/DistortionFigures.h"
#include "analysis/DistortionSupport.h"
#include "analysis/HarmonicSeparation.h"
#include "analysis/HarmonicWindows.h"
#include "cli/CliCommand.h"
#include "cli/HarmonicResponseFiles.h"
#include "signal/JsonText.h"
#include "signal/SweepParameters.h"

namespace {
struct TDistortionOptions {
  std::string Result;
  std::string Format = "table";
};

// Value in printf's Format, or Absent for a value that is not a number.
std::string Number(double Value, const char* Format, const std::string& Absent) {
  if (!std::isfinite(Value)) return Absent;
  char text[32];
  std::snprintf(text, sizeof text, Format, Value);
  return text;
}

std::string JsonArray(const std::vector<double>& Values) {
  std::string text = "[";
  for (std::size_t i = 0; i < Values.size(); ++i)
    text += (i ? ", " : "") + JsonFigure(Values[i]);
  return text + "]";
}

// A point's note: why values were left out; empty for none.
std::string Note(const TDistortionFigures& Figures, std::size_t Point) {
  return DistortionGapText(Figures.Gaps[Point]);
}

std::string JsonNotes(const TDistortionFigures& Figures) {
  std::string text = "[";
  for (std::size_t i = 0; i < Figures.Gaps.size(); ++i) {
    const std::string note = Note(Figures, i);
    text += (i ? ", " : "") + (note.empty() ? std::string("null") : JsonString(note));
  }
  return text + "]";
}

void PrintJson(const std::string& File, double Rate, const TDistortionFigures& Figures) {
  std::cout << "{\"file\": " << JsonString(File) << ", \"rate\": " << JsonNumber(Rate)
            << ", \"frequencies_hz\": " << JsonArray(Figures.Frequencies)
            << ", \"h1_db\": " << JsonArray(Figures.H1Db) << ", \"harmonics_db\": {";
  for (int k = 2; k <= Figures.HighestOrder(); ++k)
    std::cout << (k > 2 ? ", " : "") << '"' << k
              << "\": " << JsonArray(Figures.HarmonicDb[static_cast<std::size_t>(k - 2)]);
  std::cout << "}, \"thd_percent\": " << JsonArray(Figures.ThdPercent)
            << ", \"notes\": " << JsonNotes(Figures) << "}\n";
}

// One format per column: fixed decimals, so that a column's figures line
// up and read alike (no "2.5" beside "2.49" or "7.12e+03").
constexpr const char* kCsvHz = "%.4f";
constexpr const char* kCsvDb = "%.4f";
constexpr const char* kCsvPercent = "%.6f";
constexpr const char* kTableDb = "%.2f";
constexpr const char* kTablePercent = "%.3f";

void PrintCsv(const TDistortionFigures& Figures) {
  std::cout << "band,frequency_hz,h1_db";
  for (int k = 2; k <= Figures.HighestOrder(); ++k)
    std::cout << ",h" << k << "_db_re_h1";
  std::cout << ",thd_percent,note\n";
  for (std::size_t i = 0; i < Figures.Frequencies.size(); ++i) {
    std::cout << Figures.Labels[i] << ',' << Number(Figures.Frequencies[i], kCsvHz, "") << ','
              << Number(Figures.H1Db[i], kCsvDb, "");
    for (const auto& harmonic : Figures.HarmonicDb)
      std::cout << ',' << Number(harmonic[i], kCsvDb, "");
    std::cout << ',' << Number(Figures.ThdPercent[i], kCsvPercent, "") << ',' << Note(Figures, i)
              << '\n';
  }
}

void PrintTable(const std::string& File, double Rate, const TDistortionFigures& Figures) {
  std::cout << File << ", " << Number(Rate, "%.10g", "?")
            << " Hz: H1 in dB, harmonics in dB re H1, THD in percent; \"-\": not excited, or "
               "left out as the note says\n";
  char cell[32];
  std::snprintf(cell, sizeof cell, "%6s %8s", "Hz", "H1");
  std::string line = cell;
  for (int k = 2; k <= Figures.HighestOrder(); ++k) {
    std::snprintf(cell, sizeof cell, " %8s", ("H" + std::to_string(k)).c_str());
    line += cell;
  }
  std::cout << line << "    THD %  Note\n";
  for (std::size_t i = 0; i < Figures.Frequencies.size(); ++i) {
    std::snprintf(cell, sizeof cell, "%6s %8s", Figures.Labels[i].c_str(),
                  Number(Figures.H1Db[i], kTableDb, "-").c_str());
    line = cell;
    for (const auto& harmonic : Figures.HarmonicDb) {
      std::snprintf(cell, sizeof cell, " %8s", Number(harmonic[i], kTableDb, "-").c_str());
      line += cell;
    }
    std::snprintf(cell, sizeof cell, " %8s",
                  Number(Figures.ThdPercent[i], kTablePercent, "-").c_str());
    line += cell;
    const std::string note = Note(Figures, i);
    std::cout << line << (note.empty() ? "" : "  " + note) << '\n';
  }
}

void ShowDistortion(const TDistortionOptions& Options) {
  const THarmonicResponses responses = ReadHarmonicResponses(Options.Result);
  const double rate = responses.SampleRate;
  // The range of every sweep the excitation makes: 20 Hz to half the rate.
  const TDistortionFigures figures =
      DistortionTable(responses, SweepStartFraction(rate) * rate, rate / 2);
  if (Options.Format == "json")
    PrintJson(Options.Result, rate, figures);
  else if (Options.Format == "csv")
    PrintCsv(figures);
  else
    PrintTable(Options.Result, rate, figures);
}
} // namespace

TCliCommand DistortionCommand() {
  return {"distortion",
          "Show the harmonic distortion of a measurement with harmonics, at third-octave centres",
          [](CLI::App& Command) -> TCommandRun {
            auto options = std::make_shared<TDistortionOptions>();
            Command
                .add_option("OUT", options->Result,
                            "the result file; its harmonics are read from OUT-h2.wav ... beside it")
                ->required();
            Command
                .add_option("--format", options->Format,
                            "table (default), csv or json: H1 in dB, each harmonic in dB re H1 "
                            "at the fundamental frequency, THD in percent, and a note where "
                            "values are left out that the data cannot support (H1 under the "
                            "noise, too near the sweep's start, above 90 % of half the rate)")
                ->check(CLI::IsMember({"table", "csv", "json"}));
            return [options] { ShowDistortion(*options); };
          }};
}
