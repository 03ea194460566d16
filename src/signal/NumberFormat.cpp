#include "signal/NumberFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
void StripTrailingZeros(std::string& Digits) {
  while (Digits.size() > 1 && Digits.back() == '0')
    Digits.pop_back();
}
} // namespace

std::string FloatToStrGeneral(long double Value, int Precision, int Digits) {
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value < 0 ? "-INF" : "INF";
  if (Precision < 1) Precision = 1;
  if (Precision > 18) Precision = 18;
  if (Value == 0) return "0";

  // Round to Precision significant digits, halves away from zero.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.20Le", Value);
  const std::string text = buffer;
  const bool negative = text[0] == '-';
  const std::size_t start = negative ? 1 : 0;
  const std::size_t ePos = text.find('e');
  std::string digits;
  for (std::size_t i = start; i < ePos; ++i)
    if (text[i] != '.') digits += text[i];
  int exponent = std::atoi(text.c_str() + ePos + 1); // value = d.ddd * 10^exponent
  std::string mantissa = digits.substr(0, static_cast<std::size_t>(Precision));
  if (digits[static_cast<std::size_t>(Precision)] >= '5') {
    int i = Precision - 1;
    for (; i >= 0 && mantissa[static_cast<std::size_t>(i)] == '9'; --i)
      mantissa[static_cast<std::size_t>(i)] = '0';
    if (i >= 0) {
      ++mantissa[static_cast<std::size_t>(i)];
    } else {
      mantissa.insert(mantissa.begin(), '1');
      mantissa.pop_back();
      ++exponent;
    }
  }
  StripTrailingZeros(mantissa);

  std::string result = negative ? "-" : "";
  const int intDigits = exponent + 1;
  const bool fixed = intDigits <= Precision && intDigits >= -3;
  if (fixed) {
    if (intDigits <= 0) {
      result += "0.";
      result.append(static_cast<std::size_t>(-intDigits), '0');
      result += mantissa;
    } else if (static_cast<int>(mantissa.size()) <= intDigits) {
      result += mantissa;
      result.append(static_cast<std::size_t>(intDigits) - mantissa.size(), '0');
    } else {
      result += mantissa.substr(0, static_cast<std::size_t>(intDigits));
      result += '.';
      result += mantissa.substr(static_cast<std::size_t>(intDigits));
    }
    return result;
  }
  result += mantissa.substr(0, 1);
  if (mantissa.size() > 1) {
    result += '.';
    result.append(mantissa, 1);
  }
  result += 'E';
  if (exponent < 0) result += '-';
  const std::string exp = std::to_string(std::abs(exponent));
  if (static_cast<int>(exp.size()) < Digits)
    result.append(static_cast<std::size_t>(Digits) - exp.size(), '0');
  return result + exp;
}
