#include "audiofile/ChunkReader.h"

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
    if (!Known(header.Id) && next > end) {
      s.Seek(start + 1);
      continue;
    }
    if (!Visit(header)) break;
    s.Seek(next);
  }
}
