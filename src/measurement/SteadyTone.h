#pragma once
// A steady sine played on the host's output of interest while its input of
// interest is recorded: the calibrator's recording (a silent output) and the
// voltmeter's tone (nothing kept). The sine's phase runs on across buffers;
// the output's every sample is written, so a host that keeps its arrays
// cannot repeat a buffer.
//
// Threads: BufferSwitch on the audio thread (no allocation, lock or I/O:
// the recording is sized beforehand); the rest on the window thread.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "signal/SampleArrays.h"

class TASIOHost;

struct TSteadyToneSettings {
  double FrequencyHz = 1000;
  // The sine's peak at the output, full scale 1.0; 0 plays silence.
  double Amplitude = 0;
  double Seconds = 5;
  // Keep what the input hears.
  bool Record = true;
  // A bound on the wait beyond the tone's own length.
  std::chrono::milliseconds Budget{10000};
};

struct TSteadyToneResult {
  TSingleArray Recording; // Seconds of the input, when Record
  // Empty when it ran its length; otherwise why not.
  std::string Problem;
};

class TSteadyTone {
public:
  TSteadyTone(double SampleRate, const TSteadyToneSettings& Settings);
  void BufferSwitch(const TArrayOfSingleArray& InBuffer, TArrayOfSingleArray& OutBuffer,
                    int32_t InputChannel, int32_t OutputChannel, int32_t BufferSize);
  bool Done() const { return FDone.load(std::memory_order_acquire); }
  TSingleArray TakeRecording() { return std::move(FRecording); }

private:
  TSingleArray FRecording;
  double FStep, FAmplitude;
  double FPhase = 0;
  std::size_t FFrames, FPosition = 0;
  bool FRecord;
  std::atomic<bool> FDone{false};
};

// Runs the tone through Host (buffers created), taking over OnBufferSwitch
// for the time and restoring it; leaves the host inactive. Stop, asked every
// few milliseconds, ends the tone early (Problem then says so).
TSteadyToneResult RunSteadyTone(TASIOHost& Host, const TSteadyToneSettings& Settings,
                                const std::function<bool()>& Stop = {});
