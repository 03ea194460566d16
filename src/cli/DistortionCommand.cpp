// "distortion": harmonic distortion at third-octave centres, read from a
// result file and its harmonic files (HarmonicFiles.h).
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>

#include "analysis/DistortionFigures.h"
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

// printf's %g, or Absent for a value that is not a number.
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

void PrintJson(const std::string& File, double Rate, const TDistortionFigures& Figures) {
  std::cout << "{\"file\": " << JsonString(File) << ", \"rate\": " << JsonNumber(Rate)
            << ", \"frequencies_hz\": " << JsonArray(Figures.Frequencies)
            << ", \"h1_db\": " << JsonArray(Figures.H1Db) << ", \"harmonics_db\": {";
  for (int k = 2; k <= Figures.HighestOrder(); ++k)
    std::cout << (k > 2 ? ", " : "") << '"' << k
              << "\": " << JsonArray(Figures.HarmonicDb[static_cast<std::size_t>(k - 2)]);
  std::cout << "}, \"thd_percent\": " << JsonArray(Figures.ThdPercent) << "}\n";
}

void PrintCsv(const TDistortionFigures& Figures) {
  std::cout << "band,frequency_hz,h1_db";
  for (int k = 2; k <= Figures.HighestOrder(); ++k)
    std::cout << ",h" << k << "_db_re_h1";
  std::cout << ",thd_percent\n";
  for (std::size_t i = 0; i < Figures.Frequencies.size(); ++i) {
    std::cout << Figures.Labels[i] << ',' << Number(Figures.Frequencies[i], "%.6g", "") << ','
              << Number(Figures.H1Db[i], "%.6g", "");
    for (const auto& harmonic : Figures.HarmonicDb)
      std::cout << ',' << Number(harmonic[i], "%.6g", "");
    std::cout << ',' << Number(Figures.ThdPercent[i], "%.6g", "") << '\n';
  }
}

void PrintTable(const std::string& File, double Rate, const TDistortionFigures& Figures) {
  std::cout << File << ", " << Number(Rate, "%.10g", "?")
            << " Hz: H1 in dB, harmonics in dB re H1, THD in percent\n";
  char cell[32];
  std::snprintf(cell, sizeof cell, "%6s %8s", "Hz", "H1");
  std::string line = cell;
  for (int k = 2; k <= Figures.HighestOrder(); ++k) {
    std::snprintf(cell, sizeof cell, " %8s", ("H" + std::to_string(k)).c_str());
    line += cell;
  }
  std::cout << line << "    THD %\n";
  for (std::size_t i = 0; i < Figures.Frequencies.size(); ++i) {
    std::snprintf(cell, sizeof cell, "%6s %8s", Figures.Labels[i].c_str(),
                  Number(Figures.H1Db[i], "%.2f", "-").c_str());
    line = cell;
    for (const auto& harmonic : Figures.HarmonicDb) {
      std::snprintf(cell, sizeof cell, " %8s", Number(harmonic[i], "%.2f", "-").c_str());
      line += cell;
    }
    std::snprintf(cell, sizeof cell, " %8s", Number(Figures.ThdPercent[i], "%.3g", "-").c_str());
    std::cout << line << cell << '\n';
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
                            "at the fundamental frequency, THD in percent")
                ->check(CLI::IsMember({"table", "csv", "json"}));
            return [options] { ShowDistortion(*options); };
          }};
}
