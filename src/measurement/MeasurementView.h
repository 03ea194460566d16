#pragma once
// The engine's outward interface. Every call arrives on the window thread
// (from TMeasurementEngine::Poll, StartMeasurement or StopTimer), never on the
// audio thread, so an implementation may touch widgets and allocate.
#include <cstdint>
#include <string>

class IMeasurementView {
public:
  virtual ~IMeasurementView() = default;
  // The status line.
  virtual void SetStatus(const std::string& Text) = 0;
  // The progress bar, 0 ... 100.
  virtual void SetProgress(int32_t Percent) = 0;
  // The start button.
  virtual void SetGoEnabled(bool Enabled) = 0;
  // Arms the one-shot stop timer: about 10 ms later, on the window thread,
  // call TMeasurementEngine::StopTimer.
  virtual void ArmStopTimer() = 0;
  // The recording chart redraws.
  virtual void RedrawRecordingChart() = 0;
  // A repetition ended with the recording this long: widen the recording
  // chart's view to it if it reaches beyond, otherwise redraw.
  virtual void RepetitionEnded(uint32_t RecordingLength) = 0;
  // The finish step failed; Message is the error's own text.
  virtual void ReportError(const std::string& Message) = 0;
};

// The deconvolution and the save step, run once after the last repetition on
// the window thread (from TMeasurementEngine::Poll), with the recording
// complete. Either may throw; the message reaches IMeasurementView::ReportError.
class IFinishStep {
public:
  virtual ~IFinishStep() = default;
  virtual void Deconvolve() = 0;
  virtual void SaveResult() = 0;
};
