// "report": result files gathered into one HTML page to read in any
// browser or print, with the pictures and tables the other commands give.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "audiofile/AtomicFile.h"
#include "cli/CliCommand.h"
#include "cli/CliErrors.h"
#include "cli/ReportSections.h"
#include "measurement/MeasurementRecord.h"
#include "plot/PlotPicture.h"

namespace {
struct TReportOptions {
  std::vector<std::string> Files;
  std::string Output;
  std::string Title = "Measurement report";
  std::string Notes;
};

bool IsHtmlName(const std::string& FileName) {
  std::string extension = std::filesystem::path(FileName).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".html" || extension == ".htm";
}

void CheckOptions(const TReportOptions& Options) {
  if (!IsHtmlName(Options.Output))
    throw EUsageError("-o " + Options.Output +
                      " is no HTML file's name: end it in .html (REPORT.html).");
  std::error_code error;
  for (const std::string& file : Options.Files)
    if (std::filesystem::equivalent(file, Options.Output, error))
      throw EUsageError("-o " + Options.Output + " is the result file \"" + file +
                        "\" itself: give the report a name of its own.");
}

void Report(const TReportOptions& Options) {
  CheckOptions(Options);
  // Opened first, so that a folder that cannot take the report says so
  // before the analyses run.
  TAtomicFile output(Options.Output);
  TReport report;
  report.Title = Options.Title;
  report.Notes = Options.Notes;
  report.Generator = ProgramName();
  report.Date = CurrentDate();
#if ZEZAVO_HAVE_PLOT
  const TPictureSession pictures;
#endif
  for (const std::string& file : Options.Files) {
    try {
      report.Sections.push_back(ReportSection(file));
    } catch (const std::exception& error) {
      throw ECommandError(TCommandErrorCode::ceUnusableFile,
                          std::string(error.what()) +
                              " No report was written: check the file, or leave it out.");
    }
  }
  {
    std::ofstream out(output.TemporaryName(), std::ios::binary | std::ios::trunc);
    out << ReportHtml(report);
    out.flush();
    if (!out)
      throw ECommandError(TCommandErrorCode::ceNotSaved,
                          "Cannot write the report \"" + Options.Output +
                              "\": check the free space and that its folder can be written.");
  }
  output.Commit();
  std::cout << Options.Output << '\n';
}
} // namespace

TCliCommand ReportCommand() {
  return {"report",
          "Gather result files into one HTML report (pictures inline, printable, no network)",
          [](CLI::App& Command) -> TCommandRun {
            auto options = std::make_shared<TReportOptions>();
            TReportOptions& o = *options;
            Command.add_option("FILE", o.Files, "the results, a section each, in this order")
                ->required();
            Command.add_option("-o,--output", o.Output, "the report: REPORT.html")->required();
            Command.add_option("--title", o.Title, "the report's title")->capture_default_str();
            Command.add_option("--notes", o.Notes,
                               "your own words, under the title (a blank line starts a new "
                               "paragraph)");
            Command.footer(
                "Each section says what was measured (the file's record: date, device, channels, "
                "excitation, latencies, gear, calibration, the quality gate's warnings), draws "
                "the response (magnitude and phase, 1/6 octave), and for a room's response "
                "(one that lasts 100 ms or more) gives the room figures per octave, the STI and "
                "a spectrogram, else a waterfall; the distortion when OUT-h2.wav ... lie beside "
                "OUT.wav. The page needs no network and no script; print it on A4 or Letter, "
                "a page break between sections. The report's name goes to stdout.");
            return [options] { Report(*options); };
          }};
}
