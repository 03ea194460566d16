#include "measurement/RecordedNoiseFloor.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "measurement/RecordedLevels.h"

namespace {
std::optional<double> Number(const std::string& Text) {
  const char* start = Text.c_str();
  char* end = nullptr;
  const double value = std::strtod(start, &end);
  if (end == start || *end != '\0' || !std::isfinite(value)) return std::nullopt;
  return value;
}

// "31.5" is 31.5 Hz, "2k" 2000 Hz.
std::optional<double> NominalHz(const std::string& Label) {
  const bool kilo = !Label.empty() && Label.back() == 'k';
  const std::optional<double> hz = Number(kilo ? Label.substr(0, Label.size() - 1) : Label);
  return hz ? std::optional<double>(*hz * (kilo ? 1000 : 1)) : std::nullopt;
}
} // namespace

std::optional<TRecordedNoiseFloor> RecordedNoiseFloorOf(const std::string& Comment) {
  // "Noise floor: LAeq 31.2 dB SPL, octaves 31.5 Hz 40.1, 63 Hz 35, ... 16k Hz -; ..."
  const std::string marker = "Noise floor: LAeq ";
  const auto at = Comment.find(marker);
  if (at == std::string::npos) return std::nullopt;
  const auto begin = at + marker.size();
  const auto end = Comment.find(';', begin);
  std::istringstream item(Comment.substr(begin, end == std::string::npos ? end : end - begin));
  TRecordedNoiseFloor floor;
  std::string laeq, unit, word;
  if (!(item >> laeq >> unit)) return std::nullopt;
  if (unit == "dB") {
    if (!(item >> word) || word != "SPL,") return std::nullopt;
    floor.Spl = true;
  } else if (unit != "dBFS,") {
    return std::nullopt;
  }
  const std::optional<double> a = Number(laeq);
  if (!a || !(item >> word) || word != "octaves") return std::nullopt;
  floor.Levels.LAeqDB = *a;
  std::string label, hz, level;
  while (item >> label >> hz >> level) {
    if (hz != "Hz") return std::nullopt;
    if (level.back() == ',') level.pop_back();
    TOctaveLeq octave;
    const std::optional<double> centre = NominalHz(label);
    if (!centre) return std::nullopt;
    octave.CenterHz = *centre;
    octave.Label = label;
    if (level != "-") {
      octave.LeqDB = Number(level);
      if (!octave.LeqDB) return std::nullopt;
    }
    floor.Levels.Octaves.push_back(octave);
  }
  if (floor.Levels.Octaves.empty()) return std::nullopt;
  return floor;
}

std::optional<TStiBandValues> RecordedNoiseBands(const std::string& FileName, std::string& Why) {
  return RecordedNoiseBandsOf(RecordedComment(FileName), Why);
}

std::optional<TStiBandValues> RecordedNoiseBandsOf(const std::string& Comment, std::string& Why) {
  Why.clear();
  const std::optional<TRecordedNoiseFloor> floor = RecordedNoiseFloorOf(Comment);
  if (!floor) return std::nullopt;
  if (!floor->Spl) {
    Why = "its recorded noise floor is in dBFS (the input was not calibrated), not used";
    return std::nullopt;
  }
  std::optional<TStiBandValues> bands = StiBandsOf(floor->Levels);
  if (!bands) Why = "its recorded noise floor lacks one of the bands 125 Hz ... 8 kHz, not used";
  return bands;
}

std::optional<TFrame> RecordedStipaFrames(const std::string& Comment) {
  // "Excitation: STIPA, 864000 samples; ... Result: averaged recording; ..."
  const std::string marker = "Excitation: STIPA, ";
  const auto at = Comment.find(marker);
  if (at != 0 && (at == std::string::npos || Comment.compare(at - 2, 2, "; ") != 0))
    return std::nullopt;
  if (Comment.find("; Result: averaged recording") == std::string::npos) return std::nullopt;
  const char* start = Comment.c_str() + at + marker.size();
  char* end = nullptr;
  const long long frames = std::strtoll(start, &end, 10);
  if (end == start || frames <= 0 || std::string_view(end).substr(0, 8) != " samples")
    return std::nullopt;
  return static_cast<TFrame>(frames);
}
