#pragma once
// The noise floor's levels a result's record holds (MeasurementRecord.h),
// read back from its comment: the LAeq and the octave Leq as written there
// (to 0.1 dB), and whether they are dB SPL (the input's full scale was
// known) or re a full-scale sine.
#include <optional>
#include <string>

#include "analysis/NoiseLevels.h"
#include "analysis/StiLevels.h"
#include "signal/Frames.h"

struct TRecordedNoiseFloor {
  bool Spl = false; // dB SPL; else dBFS
  TNoiseLevels Levels;
};

// None when Comment records no noise floor ("none", or no such item) or one
// it cannot read.
std::optional<TRecordedNoiseFloor> RecordedNoiseFloorOf(const std::string& Comment);

// The noise floor FileName's record holds, in the STI's bands, when it is in
// dB SPL; else none, and Why (when not empty) says why it cannot be used.
// Throws EAudioFileError when the file cannot be opened.
std::optional<TStiBandValues> RecordedNoiseBands(const std::string& FileName, std::string& Why);
// The same of a record's Comment.
std::optional<TStiBandValues> RecordedNoiseBandsOf(const std::string& Comment, std::string& Why);

// The length of the STIPA signal a result's record names, when the result
// is its recording (not deconvolved): the part to read the modulations from.
std::optional<TFrame> RecordedStipaFrames(const std::string& Comment);
