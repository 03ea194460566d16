#pragma once
// A 128-bit class identifier, as a driver entry carries it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct TGuid {
  uint32_t D1 = 0;
  uint16_t D2 = 0;
  uint16_t D3 = 0;
  uint8_t D4[8] = {};

  bool operator==(const TGuid&) const = default;
};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hexadecimal.
std::string GuidToString(const TGuid& Guid);
// The braced text form; nothing for any other text.
std::optional<TGuid> StringToGuid(std::string_view Text);
