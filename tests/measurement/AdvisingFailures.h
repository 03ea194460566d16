#pragma once
// The measurement's failures whose message advises changing a setting, each
// raised by the code that raises it in a take, with the text the window
// has always shown for it: the front ends' renderings are checked against
// these.
#include <string>
#include <vector>

#include "LoopbackTestHost.h"
#include "measurement/MeasurementEngine.h"
#include "measurement/SpectralDivision.h"
#include "signal/Generators.h"

struct TAdvisingFailure {
  const char* Name;
  EMeasurementError Error;
  std::string WindowText; // as the window shows it
};

inline EMeasurementError LimitBelowExcitationFailure() {
  TTimeDomain sweep, recording, noise;
  for (TTimeDomain* d : {&sweep, &recording, &noise}) {
    d->SetMaximumTime(8192);
    d->Channels().Add();
  }
  sweep.SetMaximumTime(65536);
  GenerateLogSweep(sweep.Channels().Items(0), 20.0f / 44100.0f, 0.5f);
  TLoopbackTestHost host(256, 44100, 128, 128, 256);
  TMeasurementEngine engine(host, sweep, recording, noise);
  engine.Settings().NoiseFloorSeconds = 0;
  engine.Settings().MaximumLengthSeconds = 1;
  try {
    engine.StartMeasurement();
  } catch (const EMeasurementError& error) {
    return error;
  }
  return EMeasurementError(TMeasurementErrorCode::meBusy, "the engine started");
}

inline EMeasurementError RecordingTooLongFailure() {
  try {
    DeconvolutionLength(65536, TFrame{1} << 30);
  } catch (const EMeasurementError& error) {
    return error;
  }
  return EMeasurementError(TMeasurementErrorCode::meBusy, "the length was accepted");
}

inline std::vector<TAdvisingFailure> AdvisingFailures() {
  return {{"maximum length below the excitation", LimitBelowExcitationFailure(),
           "The maximum length (44100 samples) is shorter than the excitation (65536 samples): "
           "raise \"Max. Length\" or set it to 0."},
          {"recording too long to deconvolve", RecordingTooLongFailure(),
           "The recording is too long to deconvolve (1073741824 samples): set a shorter "
           "\"Max. Length\"."}};
}
