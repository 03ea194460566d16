#pragma once
// The listings of a frequency response: text and FRD (comment lines starting
// with "*", then "frequency dB degrees" per line, as loudspeaker design tools
// read them), CSV with a header row, and JSON with one array per quantity.
// "zezavo-cli response" writes them to stdout, the window exports them to a
// file. Any thread.
#include <cstdint>
#include <ostream>
#include <string>

#include "analysis/FrequencyResponse.h"

enum class TListingFormat : uint8_t { lfText, lfFRD, lfCSV, lfJSON };

// The name of a phase mode in options and listings: none, raw, minimum, excess.
const char* PhaseModeName(TPhaseMode Phase);

// Where the response came from and how it was analysed, for the notes.
struct TListingSource {
  std::string FileName;
  int32_t Channel = 0, Channels = 1;
  double Rate = 0;
  TFrame Samples = 0;
  TResponseSettings Settings;
  // What the levels are, when not dB re a unit impulse (dB SPL, say).
  std::string LevelNote;
  // How several responses were averaged into this one; empty for one file.
  std::string AverageNote;
};

// Writes Response to Out. Text and FRD carry the phase column unless the
// phase is none; CSV and JSON carry the phase and the group delay that were
// computed.
void WriteResponseListing(std::ostream& Out, TListingFormat Format, const TListingSource& Source,
                          const TFrequencyResponse& Response);
