#include "audiofile/ChunkReader.h"

#include <vector>

#include "audiofile/AudioFileError.h"
#include "audiofile/ByteOrder.h"

namespace {
TChunkName NameAt(const uint8_t* p) {
  return {p[0], p[1], p[2], p[3]};
}
} // namespace

void ReadFormHeader(TStream& s, const TChunkName& Form, const TChunkName& Type, const char* NoForm,
                    const char* NoType, bool& FormFound) {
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

// The first position from From on where a chunk could start: a listed id,
// or an unknown plausible one whose size fits the stream. Searched through a buffer,
// so that garbage (megabytes of padding, say) costs one read per block, not
// a seek per byte; End when there is none.
int64_t NextPlausibleChunk(TStream& s, int64_t From, int64_t End, bool BigEndian,
                           const std::function<bool(const TChunkName&)>& Known) {
  constexpr int64_t kBlock = 64 * 1024;
  std::vector<uint8_t> buffer(static_cast<std::size_t>(kBlock + 7));
  for (int64_t at = From; at + 8 <= End; at += kBlock) {
    s.Seek(at);
    const auto got = static_cast<int64_t>(s.Read(buffer.data(), buffer.size()));
    for (int64_t i = 0; i + 8 <= got && i < kBlock; ++i) {
      const uint8_t* p = buffer.data() + i;
      const uint32_t size = BigEndian ? LoadBE32(p + 4) : LoadLE32(p + 4);
      // Every listed id is text, so the cheap test goes first.
      if (PlausibleId(p) && (Known(NameAt(p)) || at + i + 8 + size + (size & 1) <= End))
        return at + i;
    }
  }
  return End;
}
} // namespace

void ForEachChunk(TStream& s, bool BigEndian, const std::function<bool(const TChunkName&)>& Known,
                  const std::function<bool(const TChunkHeader&)>& Visit) {
  const int64_t end = s.Size();
  while (s.Position() < end) {
    const int64_t start = s.Position();
    uint8_t chunk[8];
    if (s.Read(chunk, 8) < 8) break;
    const TChunkHeader header{NameAt(chunk), BigEndian ? LoadBE32(chunk + 4) : LoadLE32(chunk + 4),
                              start + 8};
    const int64_t next = header.Body + header.Size + (header.Size & 1);
    if (!Known(header.Id) && (next > end || !PlausibleId(chunk))) {
      s.Seek(NextPlausibleChunk(s, start + 1, end, BigEndian, Known));
      continue;
    }
    if (!Visit(header)) break;
    s.Seek(next);
  }
}
