#include "asio/Guid.h"

#include <cstdio>

std::string GuidToString(const TGuid& Guid) {
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(Guid.D1), Guid.D2, Guid.D3, Guid.D4[0], Guid.D4[1],
                Guid.D4[2], Guid.D4[3], Guid.D4[4], Guid.D4[5], Guid.D4[6], Guid.D4[7]);
  return text;
}

namespace {
// Hex digits [First, First + Count) of Text as a number; nothing if any is
// not a hex digit.
std::optional<uint32_t> Hex(std::string_view Text, std::size_t First, std::size_t Count) {
  uint32_t value = 0;
  for (std::size_t i = First; i < First + Count; ++i) {
    const char c = Text[i];
    uint32_t digit;
    if (c >= '0' && c <= '9')
      digit = static_cast<uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f')
      digit = static_cast<uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<uint32_t>(c - 'A' + 10);
    else
      return std::nullopt;
    value = value * 16 + digit;
  }
  return value;
}
} // namespace

std::optional<TGuid> StringToGuid(std::string_view Text) {
  if (Text.size() != 38 || Text[0] != '{' || Text[37] != '}' || Text[9] != '-' || Text[14] != '-' ||
      Text[19] != '-' || Text[24] != '-')
    return std::nullopt;
  TGuid guid;
  const auto d1 = Hex(Text, 1, 8), d2 = Hex(Text, 10, 4), d3 = Hex(Text, 15, 4);
  if (!d1 || !d2 || !d3) return std::nullopt;
  guid.D1 = *d1;
  guid.D2 = static_cast<uint16_t>(*d2);
  guid.D3 = static_cast<uint16_t>(*d3);
  const std::size_t starts[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    const auto byte = Hex(Text, starts[i], 2);
    if (!byte) return std::nullopt;
    guid.D4[i] = static_cast<uint8_t>(*byte);
  }
  return guid;
}
