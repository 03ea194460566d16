#pragma once
// The STIPA figures of a saved recording of the STIPA signal, for
// "measure --type stipa": the recording's first Frames frames (the signal's
// length; the room's tail after it holds no modulation) of its first
// channel. When its record holds the input's full scale, its own octave
// levels there, in dB SPL, are the received levels the masking and the
// reception threshold are reckoned from (the noise is in them and in the
// modulation already); otherwise no level corrections (the levels of an
// uncalibrated input mean nothing absolute).
#include <optional>
#include <string>

#include "analysis/StipaAnalysis.h"
#include "signal/Frames.h"

struct TStipaResult {
  TStipa Stipa;
  std::optional<TStiBandValues> BandLevelsDb; // the received levels, when calibrated
};

// Throws ECommandError, naming the file, when it cannot be read or analysed.
TStipaResult StipaOfRecording(const std::string& File, TFrame Frames);

// "STI 0.512 (category G), STIPA, uncorrected for level"
std::string StipaText(const TStipaResult& Result);

// The record's JSON with "stipa": {"sti", "category", "level_corrections",
// "m": 7 pairs, "band_levels_db" (7 values or null), "warnings"} added as
// its last key.
std::string WithStipaJson(const std::string& RecordJson, const TStipaResult& Result);
