#pragma once
// Where the noise of "sti" comes from, in the order of preference: band
// levels given (--noise-levels), a calibrated recording of the background
// noise (--noise FILE, its octave Leq through the class 1 filters), the
// result's own noise floor when its record holds it in dB SPL, or a
// speech-to-noise ratio (--snr). Main thread (the recorded noise floor on
// any thread).
#include <optional>
#include <string>

#include "analysis/StiLevels.h"

// The speech level "sti" takes when none is given, dB(A).
inline constexpr double kDefaultSpeechDbA = 60;

enum class TStiNoiseSource { nsNone, nsLevels, nsFile, nsNoiseFloor, nsSnr };

// "none", "noise-levels", "noise-file", "noise-floor", "snr": the JSON's words.
const char* StiNoiseSourceName(TStiNoiseSource Source);

// What "sti File" takes when no option gives levels: speech at
// kDefaultSpeechDbA and File's own noise floor, when its record holds it in
// dB SPL; else none, and Why (when not empty) says why the record's cannot
// be used. Throws EAudioFileError when File cannot be opened. Any thread.
std::optional<TStiLevels> RecordedNoiseStiLevels(const std::string& File, std::string& Why);

// A noise recording's levels in the STI's bands, dB SPL, and how they were
// made absolute.
struct TNoiseFileLevels {
  TStiBandValues Db{};
  std::string Note; // "its octave Leq, input full scale 100 dB SPL (its record)"
};

// The octave Leq of FileName's first channel in dB SPL, calibrated by
// InputFullScaleDb when given, else by the input full scale its record
// holds (a normalisation recorded there divided out). Throws ECommandError
// for an uncalibrated file, one that cannot be read, a silent one, or a
// rate without the 8 kHz band, saying what to do.
TNoiseFileLevels NoiseFileLevels(const std::string& FileName,
                                 std::optional<double> InputFullScaleDb);
