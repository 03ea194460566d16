#pragma once
// The measurement's failures, a code per kind, so that front ends tell them
// apart by the code. A message that advises changing one of the
// measurement's settings holds the advice as a setting and a change, not as
// words: each front end renders it in its own terms (the window with its
// caption, the command line with its option), and what() words it
// neutrally ("raise the maximum length").
#include <cstdint>
#include <stdexcept>
#include <string>

enum class TMeasurementErrorCode : uint8_t {
  meBusy,                        // a measurement is running already
  meNoChannels,                  // the containers have no channel
  meNoDeviceFormat,              // the device reports no buffer size or rate
  meEmptyExcitation,             // no excitation samples
  meUnplayableExcitation,        // a sample no device can play
  meSilentExcitation,            // all samples 0
  meInputs,                      // the inputs and the reference do not fit together
  meReferenceNeedsDeconvolution, // a timing reference without the deconvolution
  meLatencyOutOfRange,           // the additional latency beyond its range
  meLimitBelowExcitation,        // the maximum length shorter than the excitation
  meNotEnoughMemory,             // the recording cannot be reserved
  meLatencySkipsRecording,       // a negative total latency drops all of it
  meLatencyPastRecording,        // a positive one waits past all of it
  meDeviceDidNotStart,           // the host did not become active
  meRecordingTooLong,            // too long to deconvolve
  meWrongIrSize,                 // the recording not longer than the excitation
  meFile,                        // a file the measurement needs cannot be used
  meHarmonics,                   // the harmonic responses cannot be had
  meSweepRange,                  // the sweep's range or fades do not suit the rate
};

// The settings a message may advise changing.
enum class TMeasurementSetting : uint8_t {
  msNone,
  msMaximumLength,
  msHarmonics,
};

// Off: the setting's value that leaves its part out (0 harmonics).
enum class TSettingChange : uint8_t { scRaise, scLower, scOff };

struct TSettingAdvice {
  TMeasurementSetting Setting = TMeasurementSetting::msNone;
  TSettingChange Change = TSettingChange::scRaise;
};

// A front end's words for an advice ("raise --max-length"), in lower case:
// TAdvisedText capitalises them where they begin a sentence.
using TSettingAdviceText = std::string (*)(const TSettingAdvice& Advice);

// The neutral words what() uses: "raise the maximum length", "set a
// shorter maximum length", "set the harmonics to 0".
std::string NeutralSettingAdvice(const TSettingAdvice& Advice);

// A sentence with advice on a setting in it: Before, the advice, After.
struct TAdvisedText {
  std::string Before;
  TSettingAdvice Advice;
  std::string After;
  // With the advice in Words' terms (neutral ones when Words is null),
  // capitalised when it begins the sentence.
  std::string Rendered(TSettingAdviceText Words = nullptr) const;
};

// The code's fixed text, one per code: what kind of failure it is.
const char* MeasurementErrorText(TMeasurementErrorCode Code);

class EMeasurementError : public std::runtime_error {
public:
  // Details is the whole message.
  EMeasurementError(TMeasurementErrorCode Code, const std::string& Details);
  // The message is Before, the advice in a front end's words, After.
  EMeasurementError(TMeasurementErrorCode Code, const std::string& Before,
                    const TSettingAdvice& Advice, const std::string& After);
  EMeasurementError(TMeasurementErrorCode Code, const TAdvisedText& Text);

  TMeasurementErrorCode Code() const { return FCode; }
  const TSettingAdvice& Advice() const { return FText.Advice; }
  // The message with the advice in Words' terms.
  std::string Rendered(TSettingAdviceText Words) const;

private:
  TMeasurementErrorCode FCode;
  TAdvisedText FText;
};
