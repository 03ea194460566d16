#pragma once
// The RIFF "LIST" chunk of form type "INFO": text fields under four-letter
// ids, such as ISFT (the software), ICRD (the creation date) and ICMT (a
// comment). Each text is stored with a terminating zero and padded to an
// even size, as RIFF asks; sox, ffmpeg and libsndfile read or skip it.
// The WAV writer puts it after the samples; the reader keeps it as a tag.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "audiofile/AudioFileTag.h"

struct TInfoField {
  std::string Id; // four printable ASCII characters
  std::string Text;
  bool operator==(const TInfoField&) const = default;
};

// The whole chunk, its eight-byte header included. Throws
// std::invalid_argument for an id that is not four printable characters,
// or a text holding a zero byte.
std::vector<uint8_t> InfoListChunk(const std::vector<TInfoField>& Fields);

// The fields of a LIST chunk's body (from its form type on); none unless the
// form type is INFO. Tolerant: a field that claims more bytes than the body
// holds keeps what is there and ends the list; a text ends at its first zero.
std::vector<TInfoField> ParseInfoList(std::span<const uint8_t> Body);

// What a reader found in a LIST/INFO chunk.
class TInfoListTag : public TAudioFileTag {
public:
  explicit TInfoListTag(std::vector<TInfoField> Fields) : FFields(std::move(Fields)) {}
  std::string TagName() const override { return "Info List"; }
  // "ISFT: ...; ICRD: ..." for every field.
  std::string TagSummary() const override;
  const std::vector<TInfoField>& Fields() const { return FFields; }
  // The text of the first field with Id, empty when there is none.
  std::string Field(const std::string& Id) const;

private:
  std::vector<TInfoField> FFields;
};
