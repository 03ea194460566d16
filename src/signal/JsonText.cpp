#include "signal/JsonText.h"

#include <algorithm>
#include <atomic>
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

namespace {
std::atomic<std::size_t> gNonFinite{0};

std::string Printed(const char* Format, auto... Values) {
  const int size = std::snprintf(nullptr, 0, Format, Values...);
  std::string text(static_cast<std::size_t>(std::max(size, 0)) + 1, '\0');
  std::snprintf(text.data(), text.size(), Format, Values...);
  text.pop_back();
  return text;
}

std::string NullCounted() {
  gNonFinite.fetch_add(1, std::memory_order_relaxed);
  return "null";
}
} // namespace

std::string JsonNumber(double Value, const char* Format) {
  if (!std::isfinite(Value)) return NullCounted();
  return Printed(Format, Value);
}

std::string JsonFixed(double Value, int Decimals) {
  if (!std::isfinite(Value)) return NullCounted();
  std::string text = Printed("%.*f", Decimals, Value);
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

std::string JsonFigure(std::optional<double> Value, const char* Format) {
  return Value && std::isfinite(*Value) ? Printed(Format, *Value) : "null";
}

std::size_t JsonNonFiniteValues() {
  return gNonFinite.load(std::memory_order_relaxed);
}
