#include "signal/EscapedText.h"

#include <cstdint>
#include <cstdio>

namespace {
std::string Hex(const char* Prefix, unsigned Value) {
  char text[12];
  std::snprintf(text, sizeof text, "%s%02X", Prefix, Value);
  return text;
}

// The length of the valid UTF-8 sequence at Text[At] (2 to 4 bytes) and its
// code point; 0 when there is none.
std::size_t Utf8Length(const std::string& Text, std::size_t At, uint32_t& CodePoint) {
  const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(Text[i]); };
  const uint8_t lead = byte(At);
  const std::size_t length = lead >= 0xF5   ? 0
                             : lead >= 0xF0 ? 4
                             : lead >= 0xE0 ? 3
                             : lead >= 0xC2 ? 2
                                            : 0;
  if (length == 0 || At + length > Text.size()) return 0;
  CodePoint = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(At + i) & 0xC0) != 0x80) return 0;
    CodePoint = CodePoint << 6 | (byte(At + i) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are no UTF-8.
  static const uint32_t lowest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (CodePoint < lowest[length] || (CodePoint >= 0xD800 && CodePoint <= 0xDFFF) ||
      CodePoint > 0x10FFFF)
    return 0;
  return length;
}
} // namespace

std::string EscapedText(const std::string& Text) {
  std::string out;
  out.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size();) {
    const auto c = static_cast<uint8_t>(Text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += c == '\\' ? "\\\\" : std::string(1, static_cast<char>(c));
      ++i;
      continue;
    }
    if (c < 0x80) {
      out += c == '\n' ? "\\n" : c == '\t' ? "\\t" : c == '\r' ? "\\r" : Hex("\\x", c);
      ++i;
      continue;
    }
    uint32_t codePoint = 0;
    const std::size_t length = Utf8Length(Text, i, codePoint);
    if (length == 0) {
      out += Hex("\\x", c);
      ++i;
    } else if (codePoint <= 0x9F) {
      out += Hex("\\u00", codePoint);
      i += length;
    } else {
      out.append(Text, i, length);
      i += length;
    }
  }
  return out;
}

std::string HtmlText(const std::string& Text) {
  static const char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD
  std::string out;
  out.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size();) {
    const auto c = static_cast<uint8_t>(Text[i]);
    if (c < 0x80) {
      ++i;
      switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        if (c >= 0x20 && c < 0x7F)
          out += static_cast<char>(c);
        else if (c == '\n' || c == '\t')
          out += static_cast<char>(c);
        else
          out += kReplacement;
      }
      continue;
    }
    uint32_t codePoint = 0;
    const std::size_t length = Utf8Length(Text, i, codePoint);
    const bool nonCharacter =
        (codePoint >= 0xFDD0 && codePoint <= 0xFDEF) || (codePoint & 0xFFFE) == 0xFFFE;
    if (length == 0 || codePoint <= 0x9F || nonCharacter)
      out += kReplacement;
    else
      out.append(Text, i, length);
    i += length == 0 ? 1 : length;
  }
  return out;
}
