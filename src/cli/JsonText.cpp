#include "cli/JsonText.h"

#include <cmath>
#include <cstdio>

std::string JsonString(const std::string& Text) {
  std::string out = "\"";
  for (const char c : Text) {
    switch (c) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    default:
      if (static_cast<unsigned char>(c) < 0x20) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
        out += escape;
      } else {
        out += c;
      }
    }
  }
  return out + '"';
}

std::string JsonNumber(double Value, const char* Format) {
  if (!std::isfinite(Value)) return "null";
  char text[40];
  std::snprintf(text, sizeof text, Format, Value);
  return text;
}
