#pragma once
// Four-byte chunk ids of RIFF and IFF files.
#include <array>
#include <cstdint>

using TChunkName = std::array<uint8_t, 4>;

constexpr TChunkName ChunkName(const char (&Id)[5]) {
  return {uint8_t(Id[0]), uint8_t(Id[1]), uint8_t(Id[2]), uint8_t(Id[3])};
}

// Two ids match when each of their four bytes is equal or differs by
// exactly 0x20: letter case is ignored (and, as a side effect, a space also
// matches a zero byte or '@'). Real files write "LIST" as "list" and pad
// short ids with zeros, so the readers compare ids this way.
constexpr bool CompareChunkIdentifier(const TChunkName& A, const TChunkName& B) {
  for (int i = 0; i < 4; ++i) {
    const int d = int(A[i]) - int(B[i]);
    if (d != 0 && d != 0x20 && d != -0x20) return false;
  }
  return true;
}

template <size_t N>
constexpr bool MatchesAny(const TChunkName& Id, const TChunkName (&List)[N]) {
  for (const TChunkName& k : List)
    if (CompareChunkIdentifier(Id, k)) return true;
  return false;
}
