#pragma once
// The identity of one take, stamped into every file of a measurement's set
// (the result and its harmonic files, measurement/HarmonicFiles.h) under
// the INFO id "ITID", so that a set whose files came from different takes
// (a save killed half-way, runs that raced for one name) is recognised and
// refused instead of analysed. Window thread (or the command line's main
// thread).
#include <string>
#include <utility>
#include <vector>

#include "audiofile/AudioFile.h"
#include "audiofile/InfoChunk.h"

inline constexpr char kTakeStampId[] = "ITID";

// A new identity: the time and 64 random bits, unique among takes.
std::string NewTakeStamp();

// The field that carries Stamp.
TInfoField TakeStampField(const std::string& Stamp);

// The stamp File (open for reading) carries; empty when it has none (a file
// of a format without INFO, or one written before stamps).
std::string TakeStampOf(const TAudioFile& File);

// Throws std::runtime_error naming the files when the stamps of a set
// (first: the result; each: the file name and its stamp) are not all the
// same, saying what to do. A set none of whose files is stamped passes.
void CheckOneTake(const std::vector<std::pair<std::string, std::string>>& Files);
