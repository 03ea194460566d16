#include "audiofile/ChunkReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "audiofile/AudioFileError.h"
#include "audiofile/ByteOrder.h"

namespace {
TChunkName NameAt(const uint8_t* p) {
  return {p[0], p[1], p[2], p[3]};
}
} // namespace

void ReadFormHeader(TStream& s, const TChunkName& Form, const TChunkName& Type,
                    TAudioFileErrorCode NoForm, TAudioFileErrorCode NoType, bool& FormFound) {
  s.Seek(0);
  uint8_t header[12] = {};
  const size_t got = s.Read(header, sizeof header);
  FormFound = got >= 4 && CompareChunkIdentifier(NameAt(header), Form);
  if (!FormFound) throw EAudioFileError(NoForm);
  if (got < 12 || !CompareChunkIdentifier(NameAt(header + 8), Type)) throw EAudioFileError(NoType);
}

namespace {
// Chunk ids are printable ASCII, short ones padded with spaces or zeros:
// four zero bytes (a hole in a sparse file, a zeroed tail) are no chunk.
bool PlausibleId(const uint8_t* p) {
  if (p[0] <= 0x20 || p[0] > 0x7E) return false;
  for (int i = 1; i < 4; ++i)
    if (p[i] != 0 && (p[i] < 0x20 || p[i] > 0x7E)) return false;
  return true;
}

// A window onto the stream that only moves forward and keeps what it has
// read: chunk headers and the search for the next plausible chunk take
// their bytes from it, so each byte of the stream is read at most once
// however the chunks and the junk between them alternate.
class TForwardWindow {
public:
  TForwardWindow(TStream& Stream, int64_t End) : FStream(Stream), FEnd(End) {}

  // The bytes from Position on that the window holds after reading up to a
  // block more when fewer than Count are held; Available says how many.
  const uint8_t* From(int64_t Position, size_t Count, size_t& Available) {
    if (Position < FStart || Position + int64_t(Count) > FStart + int64_t(FBytes.size()))
      Fill(Position);
    const int64_t offset = Position - FStart;
    Available = offset < int64_t(FBytes.size()) ? FBytes.size() - size_t(offset) : 0;
    return FBytes.data() + offset;
  }

private:
  static constexpr size_t kBlock = 64 * 1024;

  void Fill(int64_t Position) {
    const int64_t held = FStart + int64_t(FBytes.size());
    if (Position >= FStart && Position <= held) {
      // The tail already read moves to the front; only what follows it is read.
      FBytes.erase(FBytes.begin(), FBytes.begin() + (Position - FStart));
    } else {
      FBytes.clear();
      FStream.Seek(Position);
    }
    FStart = Position;
    const int64_t readFrom = FStart + int64_t(FBytes.size());
    const size_t wanted = size_t(std::clamp<int64_t>(FEnd - readFrom, 0, int64_t(kBlock)));
    const size_t kept = FBytes.size();
    FBytes.resize(kept + wanted);
    if (wanted) {
      FStream.Seek(readFrom);
      FBytes.resize(kept + FStream.Read(FBytes.data() + kept, wanted));
    }
  }

  TStream& FStream;
  int64_t FEnd;
  int64_t FStart = 0;
  std::vector<uint8_t> FBytes;
};

// The first position from From on where a chunk could start: a listed id,
// or an unknown plausible one whose size fits the stream; End when there
// is none.
int64_t NextPlausibleChunk(TForwardWindow& Window, int64_t From, int64_t End, bool BigEndian,
                           const std::function<bool(const TChunkName&)>& Known) {
  for (int64_t at = From; at + 8 <= End;) {
    size_t available = 0;
    const uint8_t* bytes = Window.From(at, 8, available);
    if (available < 8) break;
    for (size_t i = 0; i + 8 <= available; ++i, ++at) {
      const uint8_t* p = bytes + i;
      const uint32_t size = BigEndian ? LoadBE32(p + 4) : LoadLE32(p + 4);
      // Every listed id is text, so the cheap test goes first.
      if (PlausibleId(p) && (Known(NameAt(p)) || at + 8 + size + (size & 1) <= End)) return at;
    }
  }
  return End;
}
} // namespace

void ForEachChunk(TStream& s, bool BigEndian, const std::function<bool(const TChunkName&)>& Known,
                  const std::function<bool(const TChunkHeader&)>& Visit) {
  ForEachChunk(s, BigEndian, Known, {}, Visit);
}

void ForEachChunk(TStream& s, bool BigEndian, const std::function<bool(const TChunkName&)>& Known,
                  const std::function<void(int64_t From, int64_t To)>& Skipped,
                  const std::function<bool(const TChunkHeader&)>& Visit) {
  const int64_t end = s.Size();
  TForwardWindow window(s, end);
  for (int64_t start = s.Position(); start + 8 <= end;) {
    size_t available = 0;
    const uint8_t* chunk = window.From(start, 8, available);
    if (available < 8) break;
    const TChunkHeader header{NameAt(chunk), BigEndian ? LoadBE32(chunk + 4) : LoadLE32(chunk + 4),
                              start + 8};
    const int64_t next = header.Body + header.Size + (header.Size & 1);
    if (!Known(header.Id) && (next > end || !PlausibleId(chunk))) {
      const int64_t from = start;
      start = NextPlausibleChunk(window, start + 1, end, BigEndian, Known);
      if (Skipped) Skipped(from, start);
      continue;
    }
    s.Seek(header.Body);
    if (!Visit(header)) break;
    start = next;
  }
}

std::string SkippedBytesRepair(int64_t From, int64_t To, int64_t StreamSize) {
  return "bytes " + std::to_string(From) + " to " + std::to_string(To - 1) +
         " hold no chunk (an unknown id that is no text or whose size runs past the end of the "
         "file): they are skipped" +
         (To >= StreamSize ? std::string(" to the end of the file.")
                           : " to the chunk at byte " + std::to_string(To) + ".");
}
