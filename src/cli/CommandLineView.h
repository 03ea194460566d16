#pragma once
// The engine's view on the command line: status texts and progress go to
// stderr, as a bar under the status lines when stderr is a terminal and as
// plain lines otherwise; the measurement's error is kept for the command.
//
// Threads: the main thread only, which plays the window thread (the engine
// calls the view from Poll and StartMeasurement).
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "measurement/MeasurementView.h"

enum class TProgressStyle : uint8_t { psQuiet, psLines, psBar };

// psQuiet when Quiet; otherwise psBar when stderr is a terminal, else psLines.
TProgressStyle ProgressStyleFor(bool Quiet);

class TCommandLineView : public IMeasurementView {
public:
  TCommandLineView(std::ostream& Out, TProgressStyle Style);
  // Takes the bar off the terminal.
  ~TCommandLineView() override;
  TCommandLineView(const TCommandLineView&) = delete;
  TCommandLineView& operator=(const TCommandLineView&) = delete;

  // A line of its own, outside the engine's texts (the device in use, say).
  void Note(const std::string& Text);

  // The bar's time: the seconds since the start and those expected (shown
  // from 0 s on, to a tenth of a second).
  void SetTimes(double ElapsedSeconds, double ExpectedSeconds);

  void SetStatus(const std::string& Text) override;
  void SetProgress(int32_t Percent) override;
  void RunStateChanged(bool Running) override;
  void RecordingChanged() override {}
  void RepetitionEnded(TFrame /*RecordingLength*/) override {}
  // Keeps the first error of a measurement, with its reason in brackets.
  void ReportError(const std::string& Message, const std::string& Reason) override;
  // In the command line's terms, with what to do (CliErrorText).
  void ReportFailure(const EMeasurementError& Error) override;
  // In the command line's terms (CliWarningText).
  void ReportQualityWarnings(const std::vector<TQualityWarning>& Warnings) override;
  // A "Warning: " line each, even when quiet: they are no progress.
  void ReportWarnings(const std::vector<std::string>& Warnings) override;

  const std::optional<std::string>& Error() const { return FError; }
  const std::vector<std::string>& Warnings() const { return FWarnings; }

private:
  void Line(const std::string& Text);
  void DrawBar();
  void ClearBar();

  std::ostream& FOut;
  TProgressStyle FStyle;
  std::string FStatus;
  int32_t FPercent = 0;
  // Tenths of a second; -1 before the first.
  long FElapsedTenths = -1, FExpectedTenths = -1;
  bool FBarShown = false;
  std::optional<std::string> FError;
  std::vector<std::string> FWarnings;
};
