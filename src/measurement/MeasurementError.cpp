#include "measurement/MeasurementError.h"

std::string NeutralSettingAdvice(const TSettingAdvice& Advice) {
  switch (Advice.Setting) {
  case TMeasurementSetting::msNone:
    return {};
  case TMeasurementSetting::msMaximumLength:
    return Advice.Change == TSettingChange::scRaise   ? "raise the maximum length"
           : Advice.Change == TSettingChange::scLower ? "set a shorter maximum length"
                                                      : "set the maximum length to 0";
  case TMeasurementSetting::msHarmonics:
    return Advice.Change == TSettingChange::scRaise   ? "raise the harmonics"
           : Advice.Change == TSettingChange::scLower ? "lower the harmonics"
                                                      : "set the harmonics to 0";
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
  case meHarmonics:
    return "The harmonic responses cannot be had.";
  case meSweepRange:
    return "The sweep's range or fades do not suit the sample rate.";
  }
  return "Unknown measurement error.";
}

std::string TAdvisedText::Rendered(TSettingAdviceText Words) const {
  if (Advice.Setting == TMeasurementSetting::msNone) return Before + After;
  std::string advice = Words ? Words(Advice) : NeutralSettingAdvice(Advice);
  const bool starts = Before.empty() || Before.ends_with(". ");
  if (starts && !advice.empty() && advice[0] >= 'a' && advice[0] <= 'z')
    advice[0] = static_cast<char>(advice[0] - 'a' + 'A');
  return Before + advice + After;
}

EMeasurementError::EMeasurementError(TMeasurementErrorCode Code, const std::string& Details)
    : std::runtime_error(Details), FCode(Code), FText{Details, {}, {}} {}

EMeasurementError::EMeasurementError(TMeasurementErrorCode Code, const std::string& Before,
                                     const TSettingAdvice& Advice, const std::string& After)
    : std::runtime_error(TAdvisedText{Before, Advice, After}.Rendered()),
      FCode(Code), FText{Before, Advice, After} {}

EMeasurementError::EMeasurementError(TMeasurementErrorCode Code, const TAdvisedText& Text)
    : std::runtime_error(Text.Rendered()), FCode(Code), FText(Text) {}

std::string EMeasurementError::Rendered(TSettingAdviceText Words) const {
  return FText.Rendered(Words);
}
