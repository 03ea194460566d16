#include "audiofile/AudioFileTag.h"

#include <cstring>

#include "audiofile/ByteOrder.h"

namespace {
// A text field ends at its first zero byte or at its length.
template <size_t N>
std::string Text(const std::array<uint8_t, N>& Data, size_t Offset, size_t Length) {
  const char* p = reinterpret_cast<const char*>(Data.data() + Offset);
  return std::string(p, strnlen(p, Length));
}

struct TField {
  size_t Offset;
  size_t Length; // 0: a little-endian unsigned integer of IntBytes bytes
  int IntBytes;
};

template <size_t N, size_t M>
std::string Join(const std::array<uint8_t, N>& Data, const TField (&Fields)[M]) {
  std::string result;
  for (size_t i = 0; i < M; ++i) {
    const TField& f = Fields[i];
    if (i) result += ", ";
    if (f.Length)
      result += Text(Data, f.Offset, f.Length);
    else if (f.IntBytes == 2)
      result += std::to_string(LoadLE16(Data.data() + f.Offset));
    else
      result += std::to_string(LoadLE32(Data.data() + f.Offset));
  }
  return result;
}
} // namespace

std::string TBextChunkTag::TagSummary() const {
  static constexpr TField fields[] = {
      {0, 256, 0},  // Description
      {256, 32, 0}, // Originator
      {288, 32, 0}, // OriginatorReference
      {320, 10, 0}, // OriginationDate
      {330, 8, 0},  // OriginationTime
      {338, 0, 4},  // TimeReferenceLow
      {342, 0, 4},  // TimeReferenceHigh
      {346, 0, 2},  // Version
  };
  return Join(FData, fields);
}

std::string TCartChunkTag::TagSummary() const {
  const std::string version = std::to_string(static_cast<int32_t>(LoadLE32(FData.data())));
  static constexpr TField texts[] = {
      {4, 64, 0},   {68, 64, 0},  {132, 64, 0}, {196, 64, 0}, // Title, Artist, CutID, ClientID
      {260, 64, 0}, {324, 64, 0}, {388, 64, 0},               // Category, Classification, OutCue
      {452, 10, 0}, {462, 8, 0},  {470, 10, 0}, {480, 8, 0},  // StartDate/Time, EndDate/Time
      {488, 64, 0}, {552, 64, 0}, {616, 64, 0},               // ProducerAppID/Version, UserDef
  };
  const std::string level = std::to_string(static_cast<int32_t>(LoadLE32(FData.data() + 680)));
  return version + ", " + Join(FData, texts) + ", " + level;
}
