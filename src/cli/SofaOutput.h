#pragma once
// Impulse responses of sound files written as one SOFA file
// (audiofile/SofaFile.h), for "convert" and "measure": a file's channels are
// the receivers; several files are the emitters of one SingleRoomMIMOSRIR
// set (a loudspeaker each, the same microphones), one file a GeneralFIR.
// The files' INFO records (software, date, comment) go into the Comment.
// Main thread.
#include <string>
#include <vector>

// Whether FileName ends in ".sofa" (any case).
bool IsSofaName(const std::string& FileName);

// The WAV result saved beside a SOFA one: FileName with ".wav" for ".sofa".
std::string WavBesideSofa(const std::string& FileName);

// The SOFA file written beside a WAV result: FileName with ".sofa".
std::string SofaBesideWav(const std::string& FileName);

// A measurement's JSON record with "sofa": FileName added.
std::string WithSofaJson(const std::string& RecordJson, const std::string& FileName);

// Files (one, or one per emitter) written as Sofa. Throws ECommandError
// when a file cannot be read, when their rates or channel counts differ
// (a shorter one is padded with zeros to the longest), or when the SOFA
// file cannot be written.
void WriteSofaFromFiles(const std::vector<std::string>& Files, const std::string& Sofa);
