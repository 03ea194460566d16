#include "measurement/RecordedLevels.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "audiofile/AudioFileOpener.h"
#include "audiofile/InfoChunk.h"

namespace {
std::optional<double> ValueAfter(const std::string& Comment, const std::string& Key) {
  const std::string marker = Key + ": ";
  const auto at = Comment.find(marker);
  if (at == std::string::npos) return std::nullopt;
  const char* start = Comment.c_str() + at + marker.size();
  char* end = nullptr;
  const double value = std::strtod(start, &end);
  if (end == start || !std::isfinite(value)) return std::nullopt;
  return value;
}
} // namespace

std::string RecordedComment(const std::string& FileName) {
  TAudioFileOpening how;
  how.HeaderOnly = true;
  const std::unique_ptr<TAudioFile> file = OpenAudioFile(FileName, how);
  std::string comment;
  for (const auto& tag : file->Tags())
    if (const auto* info = dynamic_cast<const TInfoListTag*>(tag.get()))
      for (const TInfoField& field : info->Fields())
        if (field.Id == "ICMT") comment = field.Text;
  file->Close();
  return comment;
}

TRecordedLevels RecordedLevelsOf(const std::string& Comment) {
  return {ValueAfter(Comment, "Normalization"), ValueAfter(Comment, "Input full scale"),
          ValueAfter(Comment, "Output full scale")};
}

double SplOffsetDB(const TRecordedLevels& Levels, std::optional<double> Volts) {
  // A sample of 1.0 at the input is the full scale's pressure; the file
  // holds the response times the normalisation factor; Volts at the output
  // is Volts / full-scale volts of a full-scale output.
  double offset = Levels.InputFullScaleDbSpl.value_or(0);
  if (Levels.NormalizationFactor) offset -= 20 * std::log10(*Levels.NormalizationFactor);
  if (Volts && Levels.OutputFullScaleVolts)
    offset += 20 * std::log10(*Volts / *Levels.OutputFullScaleVolts);
  return offset;
}
