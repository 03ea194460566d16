#pragma once
// The chunk loop RIFF (little-endian) and IFF (big-endian) files share.
// Tolerant but bounded: a chunk that claims more bytes than the stream
// holds ends the loop; an unknown chunk that does so, or whose id is not
// printable text, is skipped to the next byte where a plausible chunk
// starts (its size is likely garbage); odd chunks carry a pad byte. Headers
// and that search read through one forward window, so every byte of the
// stream is read by the loop at most once (Visit's own reads aside) and the
// loop's time is linear in the stream's length.
#include <functional>
#include <string>

#include "audiofile/AudioFileError.h"
#include "audiofile/ChunkId.h"
#include "audiofile/Stream.h"

struct TChunkHeader {
  TChunkName Id;
  uint32_t Size;
  int64_t Body; // stream position of the first content byte
};

// Reads the 12-byte form header. Throws NoForm unless the first id matches
// Form, NoType unless the form type matches Type. FormFound tells the
// caller whether the first id matched, even when it throws.
void ReadFormHeader(TStream& Stream, const TChunkName& Form, const TChunkName& Type,
                    TAudioFileErrorCode NoForm, TAudioFileErrorCode NoType, bool& FormFound);

// Calls Visit for each chunk after the form header, with the stream at the
// chunk's content. Known tells the listed ids from unknown ones. Visit may
// read; it returns false to end the loop.
void ForEachChunk(TStream& Stream, bool BigEndian,
                  const std::function<bool(const TChunkName&)>& Known,
                  const std::function<bool(const TChunkHeader&)>& Visit);
// The same, and Skipped, when given, hears of each stretch of bytes passed
// over in the search for a plausible chunk: From is where the implausible
// chunk header stood, To where the next chunk starts (the stream's size
// when none does).
void ForEachChunk(TStream& Stream, bool BigEndian,
                  const std::function<bool(const TChunkName&)>& Known,
                  const std::function<void(int64_t From, int64_t To)>& Skipped,
                  const std::function<bool(const TChunkHeader&)>& Visit);

// The repair a reader notes for a stretch ForEachChunk skipped.
std::string SkippedBytesRepair(int64_t From, int64_t To, int64_t StreamSize);
