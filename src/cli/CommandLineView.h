#pragma once
// The engine's view on the command line: status texts and progress go to
// stderr, as a bar under the status lines when stderr is a terminal and as
// plain lines otherwise; the stop timer and the finish step's error are kept
// for the measurement loop.
//
// Threads: the main thread only, which plays the window thread (the engine
// calls the view from Poll, StartMeasurement and StopTimer).
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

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

  void SetStatus(const std::string& Text) override;
  void SetProgress(int32_t Percent) override;
  void SetGoEnabled(bool Enabled) override;
  void ArmStopTimer() override { ++FArmed; }
  void RedrawRecordingChart() override {}
  void RepetitionEnded(uint32_t /*RecordingLength*/) override {}
  // Keeps the first error of a measurement.
  void ReportError(const std::string& Message) override;

  // How often the engine has armed the stop timer.
  int64_t Armed() const { return FArmed; }
  const std::optional<std::string>& Error() const { return FError; }

private:
  void Line(const std::string& Text);
  void DrawBar();
  void ClearBar();

  std::ostream& FOut;
  TProgressStyle FStyle;
  std::string FStatus;
  int32_t FPercent = 0;
  bool FBarShown = false;
  int64_t FArmed = 0;
  std::optional<std::string> FError;
};
