#include "audiofile/InfoChunk.h"

#include <algorithm>
#include <stdexcept>

#include "audiofile/ByteOrder.h"

namespace {
bool PrintableId(const std::string& Id) {
  return Id.size() == 4 && std::all_of(Id.begin(), Id.end(), [](char c) {
           return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
         });
}

void Append(std::vector<uint8_t>& Bytes, const std::string& Text) {
  Bytes.insert(Bytes.end(), Text.begin(), Text.end());
}

void AppendSize(std::vector<uint8_t>& Bytes, std::size_t Size) {
  uint8_t field[4];
  StoreLE32(field, static_cast<uint32_t>(Size));
  Bytes.insert(Bytes.end(), field, field + 4);
}
} // namespace

std::vector<uint8_t> InfoListChunk(const std::vector<TInfoField>& Fields) {
  std::vector<uint8_t> chunk;
  Append(chunk, "LIST");
  AppendSize(chunk, 0); // set below
  Append(chunk, "INFO");
  for (const TInfoField& field : Fields) {
    if (!PrintableId(field.Id))
      throw std::invalid_argument("\"" + field.Id +
                                  "\" is no INFO field id: use four printable characters.");
    if (field.Text.find('\0') != std::string::npos)
      throw std::invalid_argument("The INFO field " + field.Id + " holds a zero byte.");
    const std::size_t size = field.Text.size() + 1;
    if (size > UINT32_MAX / 2)
      throw std::invalid_argument("The INFO field " + field.Id + " is too long.");
    Append(chunk, field.Id);
    AppendSize(chunk, size);
    Append(chunk, field.Text);
    chunk.push_back(0);
    if (size % 2) chunk.push_back(0);
  }
  if (chunk.size() - 8 > UINT32_MAX) throw std::invalid_argument("The INFO list is too long.");
  StoreLE32(chunk.data() + 4, static_cast<uint32_t>(chunk.size() - 8));
  return chunk;
}

std::vector<TInfoField> ParseInfoList(std::span<const uint8_t> Body) {
  std::vector<TInfoField> fields;
  if (Body.size() < 4 || !std::equal(Body.begin(), Body.begin() + 4, "INFO")) return fields;
  std::size_t at = 4;
  while (at + 8 <= Body.size()) {
    TInfoField field;
    field.Id.assign(reinterpret_cast<const char*>(Body.data() + at), 4);
    const uint32_t size = LoadLE32(Body.data() + at + 4);
    at += 8;
    const std::size_t present = std::min<std::size_t>(size, Body.size() - at);
    const auto* text = reinterpret_cast<const char*>(Body.data() + at);
    field.Text.assign(text, std::find(text, text + present, '\0'));
    fields.push_back(std::move(field));
    if (present < size) break;
    at += size + (size & 1);
  }
  return fields;
}

std::string TInfoListTag::TagSummary() const {
  std::string summary;
  for (const TInfoField& field : FFields)
    summary += (summary.empty() ? "" : "; ") + field.Id + ": " + field.Text;
  return summary;
}

std::string TInfoListTag::Field(const std::string& Id) const {
  for (const TInfoField& field : FFields)
    if (field.Id == Id) return field.Text;
  return {};
}
