#pragma once
// How a result was made: the program, the date, the excitation, the
// repetitions, the rate, the device and its channels, the latencies used,
// the digital gain and attenuation, the gear file, the normalisation factor
// and the quality gate's warnings. Every result file carries it in a LIST/INFO
// chunk (ISFT, ICRD, ICMT); the command line also prints it as JSON.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/NoiseLevels.h"
#include "audiofile/InfoChunk.h"
#include "measurement/QualityGate.h"
#include "signal/Frames.h"

// What the front end knows of a measurement and the engine does not; the
// front end sets it for the finish step.
struct TMeasurementSetup {
  std::string Excitation; // the type's caption ("Log. Sweep")
  std::string Device;     // the driver's name
  std::string OutputName;
  std::vector<std::string> InputNames; // by the driver's input index
  // Every output of the run this result is one of, when it measured
  // several: their results share one normalisation factor.
  std::vector<int32_t> RunOutputs = {};
  // The output played with each take for a timing reference; -1 for none.
  int32_t ReferenceOutput = -1;
};

struct TMeasurementRecord {
  std::string Software; // "Zezavo 0.1.0"
  std::string Date;     // ISO 8601, UTC
  std::string File;     // as saved
  TMeasurementSetup Setup;
  TFrame ExcitationLength = 0;
  int32_t Repetitions = 0;
  double SampleRate = 0.0;
  int32_t Output = 0;
  // The driver's input of each result channel, in the result's order.
  std::vector<int32_t> Inputs;
  // The timing reference's input (-1 for none), whether the result keeps
  // it (as its last channel), and the delay its response showed.
  int32_t ReferenceInput = -1;
  bool ReferenceKept = false;
  TFrame ReferenceDelay = 0;
  int32_t InputLatency = 0;
  int32_t OutputLatency = 0;
  TFrame AdditionalLatency = 0;
  // What the recording was aligned by (0 with a timing reference).
  TFrame AlignedBy = 0;
  // The input gain and the output attenuation the take ran with, in dB.
  double InputGainDb = 0.0, OutputAttenuationDb = 0.0;
  bool Deconvolved = false;
  // The gear file divided out; empty when none was.
  std::string Gear;
  // The microphone calibration file divided out, and what it holds
  // (analysis/MicrophoneCalibration.h); empty when none was.
  std::string MicCal, MicCalSummary;
  // The input's full-scale level (dB SPL of a sine peaking at 1.0) and the
  // output's (volts RMS of a full-scale sine), when known.
  std::optional<double> InputFullScaleDbSpl, OutputFullScaleVolts;
  // The noise floor's levels (the first result channel's input), in dB SPL
  // with the input's full scale, else re a full-scale sine; none without a
  // noise phase.
  std::optional<TNoiseLevels> NoiseFloor;
  std::optional<double> NormalizationFactor;
  int32_t BitsPerSample = 0;
  bool Float = false;
  TFrame Frames = 0;
  std::vector<TQualityWarning> Warnings;
};

// "Zezavo" and the version it was built as.
std::string ProgramName();
// Now, as "2025-01-31T12:34:56Z".
std::string CurrentDate();
// The input's name from the setup, or empty.
std::string InputName(const TMeasurementRecord& Record, int32_t Input);

// "dB SPL" with the input's full scale, else "dBFS".
std::string NoiseFloorUnit(const TMeasurementRecord& Record);

// The settings in one line of "Key: value" items separated by "; ".
std::string ProvenanceComment(const TMeasurementRecord& Record);
// ISFT, ICRD and ICMT.
std::vector<TInfoField> ProvenanceFields(const TMeasurementRecord& Record);
