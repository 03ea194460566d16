#pragma once
// The measurement's failures whose message advises changing a setting, each
// raised by the code that raises it in a take, with the text the window
// has always shown for it: the front ends' renderings are checked against
// these.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "LoopbackTestHost.h"
#include "measurement/MeasurementEngine.h"
#include "measurement/QualityGate.h"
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

// The gate's warning of a response cut short: input 2's response, a unit
// impulse in noise of mean square 1e-10 / 3, whose last 50 ms lie 10.5 dB
// above that noise.
inline TQualityWarning UnfinishedWarning() {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> uniform(-1e-5f, 1e-5f);
  std::vector<float> response(48000), recording(4900, 0.1f), noise(4800, 0.001f);
  for (float& x : response)
    x = uniform(random);
  response[100] = 1.0f;
  const auto loud = static_cast<float>(std::sqrt(1e-10 / 3 * std::pow(10.0, 1.05)));
  std::fill(response.end() - 2400, response.end(), loud);
  TChannelQuality channel;
  channel.Input = 2;
  channel.Peak = 0.5f;
  channel.Recording = recording;
  channel.NoiseFloor = noise;
  channel.Response = response;
  channel.ResponseNoise = 1e-10 / 3;
  for (const TQualityWarning& warning :
       CheckQuality(std::span<const TChannelQuality>(&channel, 1), 4800, 48000, 0))
    if (warning.Problem == TQualityProblem::qpUnfinished) return warning;
  return {};
}

// The window's text of UnfinishedWarning().
inline const char* kUnfinishedWindowText =
    "Input 2's response ends 10.5 dB above its noise (10.0 dB at most): it was cut before its "
    "sound had died away. Raise \"Max. Length\" (or set it to 0) and measure again.";

inline std::vector<TAdvisingFailure> AdvisingFailures() {
  return {{"maximum length below the excitation", LimitBelowExcitationFailure(),
           "The maximum length (44100 samples) is shorter than the excitation (65536 samples): "
           "raise \"Max. Length\" or set it to 0."},
          {"recording too long to deconvolve", RecordingTooLongFailure(),
           "The recording is too long to deconvolve (1073741824 samples): set a shorter "
           "\"Max. Length\"."}};
}
