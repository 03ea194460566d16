#pragma once
// What a report says of one result file, through the analyses the other
// commands run: what was measured (the file and its record), the response
// (smoothed magnitude and phase), for a room's response its figures per
// octave and its STI, the distortion when harmonic files lie beside it,
// and its spectrogram (a room's) or waterfall (a loudspeaker's or a
// device's). Main thread (the pictures' text).
#include <string>

#include "cli/ReportPage.h"

// Throws ECommandError when File cannot be read; what an analysis refuses
// becomes a warning in its part.
TReportSection ReportSection(const std::string& File);

// The parts, apart.
TReportPart RecordPart(const std::string& File);
std::vector<TReportPart> AnalysisParts(const std::string& File);

// A response that lasts at least this long after its onset (its decay
// span, analysis/DecayPicture.h) is a room's.
inline constexpr double kShortestRoomSpanS = 0.1;
