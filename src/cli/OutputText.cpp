#include "cli/OutputText.h"

#include <algorithm>
#include <cmath>

#include "analysis/RoomFigureColumns.h"
#include "signal/JsonText.h"

namespace {
std::string TrimmedZeros(std::string s) {
  if (s.find('.') != std::string::npos)
    while (s.back() == '0' && s[s.size() - 2] != '.')
      s.pop_back();
  return s;
}
} // namespace

std::string TrimmedNumber(double Value, int Decimals) {
  return TrimmedZeros(FixedDecimals(Value, Decimals));
}

std::string JsonTrimmed(double Value, int Decimals) {
  return TrimmedZeros(JsonFixed(Value, Decimals));
}

std::string RateText(double Rate) {
  return Rate == std::floor(Rate) ? TrimmedNumber(Rate, 0) : TrimmedNumber(Rate, 3);
}

std::size_t TextWidth(const std::string& Text) {
  std::size_t width = 0;
  for (const unsigned char c : Text)
    width += (c & 0xC0) != 0x80;
  return width;
}

std::string PadLeft(const std::string& Text, std::size_t Columns) {
  return std::string(Columns > TextWidth(Text) ? Columns - TextWidth(Text) : 0, ' ') + Text;
}

std::string PadRight(const std::string& Text, std::size_t Columns) {
  return Text + std::string(Columns > TextWidth(Text) ? Columns - TextWidth(Text) : 0, ' ');
}

std::string AlignedRows(const std::vector<std::vector<std::string>>& Rows) {
  std::vector<std::size_t> widths;
  for (const auto& row : Rows) {
    widths.resize(std::max(widths.size(), row.size()), 0);
    for (std::size_t i = 0; i < row.size(); ++i)
      widths[i] = std::max(widths[i], TextWidth(row[i]));
  }
  std::string text;
  for (const auto& row : Rows) {
    if (row.empty()) continue;
    std::string line = PadRight(row[0], widths[0]);
    for (std::size_t i = 1; i < row.size(); ++i)
      line += "  " + PadLeft(row[i], widths[i]);
    text += line + '\n';
  }
  return text;
}

std::string CsvField(const std::string& Text) {
  if (Text.find_first_of(",\"\r\n") == std::string::npos) return Text;
  std::string quoted = "\"";
  for (const char c : Text)
    quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + '"';
}

std::string Joined(const std::vector<std::string>& Lines, const std::string& Separator) {
  std::string joined;
  for (const std::string& line : Lines)
    joined += (joined.empty() ? "" : Separator) + line;
  return joined;
}
