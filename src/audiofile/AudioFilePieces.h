#pragma once
// Reading an open sound file piece by piece, so that no more than a piece
// of its interleaved samples is held at a time. The caller's thread.
#include <algorithm>
#include <vector>

#include "audiofile/AudioFile.h"
#include "signal/Frames.h"

// Reads Frames frames of File's Channels in pieces and hands each piece,
// interleaved, to Consume(Samples, FramesInPiece).
// Pieces hold about 64 k samples, whatever the channel count.
template <typename TConsume>
void ReadInPieces(TAudioFile& File, TFrame Frames, TConsume&& Consume) {
  const int32_t channels = std::max(File.Channels(), 1);
  const TFrame piece = std::max<TFrame>(1, 65536 / channels);
  std::vector<float> buffer(static_cast<std::size_t>(piece) * channels);
  for (TFrame done = 0; done < Frames;) {
    const TFrame count = std::min(piece, Frames - done);
    File.ReadSamples(buffer.data(), count * channels);
    Consume(static_cast<const float*>(buffer.data()), count);
    done += count;
  }
}
