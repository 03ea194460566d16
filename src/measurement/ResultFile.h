#pragma once
// Writing the result: the format the name's extension asks for (".wav",
// ".aif", ".au"; WAV for a name without a known extension, the window's
// default), in the resolution of the target, saved atomically. Window
// thread (or the command line's main thread).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "audiofile/AudioFile.h"
#include "audiofile/InfoChunk.h"
#include "measurement/ResultTarget.h"

// The class that writes FileName.
const TAudioFileClass& ResultFileClass(const std::string& FileName);

// True when FileName ends in an extension no writer knows (".mp3", say);
// a name without an extension is WAV.
bool HasUnknownResultExtension(const std::string& FileName);

// Why Target cannot be written in the format its name asks for (AIFF holds
// linear PCM only), as a sentence; empty when it can.
std::string ResultFormatProblem(const TResultTarget& Target);

// Writes Samples (Channels channels, interleaved) as Target says: the
// earlier file of that name stays until the new one is complete. A WAV file
// carries Info in its LIST/INFO chunk. Throws EAudioFileError.
void WriteResultFile(const TResultTarget& Target, std::span<const float> Samples,
                     int32_t Channels = 1, const std::vector<TInfoField>& Info = {});
