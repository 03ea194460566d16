#pragma once
// The STIPA figures of a saved recording of the STIPA signal, for
// "measure --type stipa": the recording's first Frames frames (the signal's
// length; the room's tail after it holds no modulation) of its first
// channel, without level corrections (the levels of an uncalibrated input
// mean nothing absolute).
#include <string>

#include "analysis/StipaAnalysis.h"
#include "signal/Frames.h"

// Throws ECommandError, naming the file, when it cannot be read or analysed.
TStipa StipaOfRecording(const std::string& File, TFrame Frames);

// "STI 0.512 (category G), STIPA, uncorrected for level"
std::string StipaText(const TStipa& Stipa);

// The record's JSON with "stipa": {"sti", "category", "level_corrections",
// "m": 7 pairs, "warnings"} added as its last key.
std::string WithStipaJson(const std::string& RecordJson, const TStipa& Stipa);
