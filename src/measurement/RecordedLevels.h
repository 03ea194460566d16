#pragma once
// The levels a result's record holds (MeasurementRecord.h), read back from
// its comment, so that the absolute response can be recovered from the
// file: the normalisation factor, the input's and the output's full scale.
#include <optional>
#include <string>

struct TRecordedLevels {
  std::optional<double> NormalizationFactor;
  std::optional<double> InputFullScaleDbSpl;
  std::optional<double> OutputFullScaleVolts;
};

// The comment (ICMT) of FileName's INFO record, where a result keeps its
// record; empty when it has none. Reads the header only. Throws
// EAudioFileError when the file cannot be opened.
std::string RecordedComment(const std::string& FileName);

// What ProvenanceComment wrote into Comment; an item it holds as "none",
// or does not hold, stays unset.
TRecordedLevels RecordedLevelsOf(const std::string& Comment);

// The offset in dB from a response in the file to dB SPL (re 20 uPa) for
// Volts RMS at the output, or, without Volts, for a full-scale output.
// Needs the input's full scale, and the output's with Volts.
double SplOffsetDB(const TRecordedLevels& Levels, std::optional<double> Volts);
