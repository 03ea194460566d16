#include "analysis/MicrophoneCalibration.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "signal/NumberFormat.h"

namespace {
std::string Trimmed(const std::string& Line) {
  const auto first = Line.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return Line.substr(first, Line.find_last_not_of(" \t\r\n") - first + 1);
}

bool StartsWithNumber(const std::string& Line) {
  if (Line.empty()) return false;
  std::size_t i = Line[0] == '+' || Line[0] == '-' ? 1 : 0;
  if (i < Line.size() && Line[i] == '.') ++i;
  return i < Line.size() && std::isdigit(static_cast<unsigned char>(Line[i]));
}

std::vector<std::string> Fields(const std::string& Line) {
  std::vector<std::string> fields;
  std::string field;
  for (const char c : Line + ' ') {
    if (c == ' ' || c == '\t' || c == ',') {
      if (!field.empty()) fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  return fields;
}

// The number that fills Field (nan and inf included), or nothing.
std::optional<double> Number(const std::string& Field) {
  char* end = nullptr;
  const double value = std::strtod(Field.c_str(), &end);
  if (end == Field.c_str() || *end != '\0') return std::nullopt;
  return value;
}

// The number after Key in Line (case ignored), or nothing.
std::optional<double> NumberAfter(const std::string& Line, const std::string& Key) {
  std::string lower = Line;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto at = lower.find(Key);
  if (at == std::string::npos) return std::nullopt;
  const std::string rest = Line.substr(at + Key.size());
  const auto start = rest.find_first_of("+-.0123456789");
  if (start == std::string::npos) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(rest.c_str() + start, &end);
  if (end == rest.c_str() + start || !std::isfinite(value)) return std::nullopt;
  return value;
}

void NoteHeader(TMicrophoneCalibration& Calibration, const std::string& Line) {
  if (const auto factor = NumberAfter(Line, "sens factor")) {
    Calibration.SensFactorDB = factor;
    Calibration.SensitivityLines.push_back(Line);
  } else if (Line.rfind("*1000Hz", 0) == 0) {
    if (const auto dbv = NumberAfter(Line, "*1000hz")) {
      Calibration.SensitivityDBV = dbv;
      Calibration.SensitivityLines.push_back(Line);
    }
  }
}

// Linear interpolation of Values over log frequency, the ends held.
double Interpolated(const std::vector<double>& Frequencies, const std::vector<double>& Values,
                    double Hz) {
  if (Values.empty()) return 0;
  if (Hz <= Frequencies.front()) return Values.front();
  if (Hz >= Frequencies.back()) return Values.back();
  const auto upper = std::upper_bound(Frequencies.begin(), Frequencies.end(), Hz);
  const auto i = static_cast<std::size_t>(upper - Frequencies.begin());
  const double t =
      std::log(Hz / Frequencies[i - 1]) / std::log(Frequencies[i] / Frequencies[i - 1]);
  return Values[i - 1] + t * (Values[i] - Values[i - 1]);
}
} // namespace

TMicrophoneCalibration ParseMicrophoneCalibration(std::istream& Text, const std::string& Name) {
  TMicrophoneCalibration calibration;
  bool everyPhase = true;
  int32_t number = 0;
  for (std::string raw; std::getline(Text, raw);) {
    ++number;
    const std::string line = Trimmed(raw);
    if (!StartsWithNumber(line)) {
      NoteHeader(calibration, line);
      continue;
    }
    const auto refuse = [&](const std::string& What) {
      throw EMicrophoneCalibrationError("\"" + Name + "\", line " + std::to_string(number) +
                                        " (\"" + line + "\"): " + What);
    };
    const std::vector<std::string> fields = Fields(line);
    if (fields.size() < 2)
      refuse("a point needs a frequency and a level in dB: write \"frequency dB [phase]\".");
    std::vector<double> values;
    for (std::size_t i = 0; i < std::min<std::size_t>(fields.size(), 3); ++i) {
      const std::optional<double> value = Number(fields[i]);
      if (!value) refuse("\"" + fields[i] + "\" is not a number: write \"frequency dB [phase]\".");
      if (!std::isfinite(*value))
        refuse("\"" + fields[i] + "\" is not a finite value: correct or delete the line.");
      values.push_back(*value);
    }
    if (values[0] <= 0) refuse("a frequency must be above 0 Hz.");
    if (!calibration.Frequencies.empty() && values[0] <= calibration.Frequencies.back())
      refuse("the frequency does not increase from the point before (" +
             FloatToStrGeneral(calibration.Frequencies.back(), 8) +
             " Hz): list the points by increasing frequency, each once.");
    calibration.Frequencies.push_back(values[0]);
    calibration.LevelsDB.push_back(values[1]);
    everyPhase = everyPhase && values.size() == 3;
    if (values.size() == 3) calibration.PhasesDeg.push_back(values[2]);
  }
  if (calibration.Frequencies.empty())
    throw EMicrophoneCalibrationError("\"" + Name + "\" holds no point after " +
                                      std::to_string(number) +
                                      " lines: a calibration file lists \"frequency dB\" lines.");
  if (!everyPhase) calibration.PhasesDeg.clear();
  return calibration;
}

double CalibrationLevelDB(const TMicrophoneCalibration& Calibration, double Hz) {
  return Interpolated(Calibration.Frequencies, Calibration.LevelsDB, Hz);
}

double CalibrationPhaseDeg(const TMicrophoneCalibration& Calibration, double Hz) {
  return Interpolated(Calibration.Frequencies, Calibration.PhasesDeg, Hz);
}

std::string CalibrationSummary(const TMicrophoneCalibration& Calibration) {
  std::string summary = std::to_string(Calibration.Frequencies.size()) + " points, " +
                        FloatToStrGeneral(Calibration.Frequencies.front(), 6) + " to " +
                        FloatToStrGeneral(Calibration.Frequencies.back(), 6) + " Hz, " +
                        (Calibration.PhasesDeg.empty() ? "minimum phase" : "phase from the file");
  for (const std::string& line : Calibration.SensitivityLines)
    summary += "; header: " + line;
  return summary;
}
