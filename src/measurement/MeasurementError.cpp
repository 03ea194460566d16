#include "measurement/MeasurementError.h"

std::string NeutralSettingAdvice(const TSettingAdvice& Advice) {
  switch (Advice.Setting) {
  case TMeasurementSetting::msNone:
    return {};
  case TMeasurementSetting::msMaximumLength:
    return Advice.Change == TSettingChange::scRaise ? "raise the maximum length"
                                                    : "set a shorter maximum length";
  }
  return {};
}

const char* MeasurementErrorText(TMeasurementErrorCode Code) {
  using enum TMeasurementErrorCode;
  switch (Code) {
  case meBusy:
    return "A measurement is already running.";
  case meNoChannels:
    return "The signal containers have no channel to measure into.";
  case meNoDeviceFormat:
    return "The audio device reports no usable buffer size or sample rate.";
  case meEmptyExcitation:
    return "The excitation is empty.";
  case meUnplayableExcitation:
    return "The excitation holds a sample value no device can play.";
  case meSilentExcitation:
    return "The excitation is silent.";
  case meInputs:
    return "The inputs and the timing reference do not fit together.";
  case meReferenceNeedsDeconvolution:
    return "A timing reference needs the deconvolution.";
  case meLatencyOutOfRange:
    return "The additional latency lies outside its range.";
  case meLimitBelowExcitation:
    return "The maximum length is shorter than the excitation.";
  case meNotEnoughMemory:
    return "Not enough memory for the recording.";
  case meLatencySkipsRecording:
    return "The total latency skips the whole recording.";
  case meLatencyPastRecording:
    return "The total latency waits past the whole recording.";
  case meDeviceDidNotStart:
    return "The audio device did not start.";
  case meRecordingTooLong:
    return "The recording is too long to deconvolve.";
  case meWrongIrSize:
    return "Wrong IR Size";
  case meFile:
    return "A file the measurement needs cannot be used.";
  }
  return "Unknown measurement error.";
}

EMeasurementError::EMeasurementError(TMeasurementErrorCode Code, const std::string& Details)
    : std::runtime_error(Details), FCode(Code), FBefore(Details) {}

EMeasurementError::EMeasurementError(TMeasurementErrorCode Code, const std::string& Before,
                                     const TSettingAdvice& Advice, const std::string& After)
    : std::runtime_error(Before + NeutralSettingAdvice(Advice) + After), FCode(Code),
      FAdvice(Advice), FBefore(Before), FAfter(After) {}

std::string EMeasurementError::Rendered(TSettingAdviceText Words) const {
  if (FAdvice.Setting == TMeasurementSetting::msNone || !Words) return what();
  return FBefore + Words(FAdvice) + FAfter;
}
