#pragma once
// The samples a command refuses to work on, with the file's name: one that
// is NaN, infinite or absurdly large (the file is damaged; every figure
// would come out missing for no reason the user could see), and, for the
// room analysis, a file with no samples, a single one or only zeros.
#include <cstdint>
#include <span>
#include <string>

#include "cli/AudioFileReading.h"

// Throws ECommandError naming FileName, the first bad frame and Channel
// when a sample is not finite or beyond kLargestUsableSample.
void RefuseBadSamples(const std::string& FileName, std::span<const float> Samples, int32_t Channel);

// The same for a piece of a streamed channel: Stride floats apart, its
// first frame at First of the file.
void RefuseBadPiece(const std::string& FileName, const float* Piece, int32_t Frames,
                    std::size_t Stride, TFrame First, int32_t Channel);

// RefuseBadSamples, and ECommandError for an empty, one-sample or silent
// channel: none of them holds a decay to analyse.
void RefuseUnanalysableResponse(const std::string& FileName, std::span<const float> Samples,
                                int32_t Channel);

// ReadChannel, refusing bad samples.
TChannelSamples ReadFiniteChannel(const std::string& FileName, int32_t Channel);
