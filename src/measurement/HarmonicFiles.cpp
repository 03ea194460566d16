#include "measurement/HarmonicFiles.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "analysis/HarmonicWindows.h"
#include "audiofile/AIFFFile.h"
#include "measurement/ResultFile.h"
#include "measurement/TakeStamp.h"

std::string HarmonicFileName(const std::string& ResultFile, int Order) {
  std::filesystem::path path(ResultFile);
  // The harmonic files are float; AIFF holds linear PCM only.
  const std::string extension = ResultFileClass(ResultFile).InheritsFrom(TAIFFFile::ClassType())
                                    ? std::string(".wav")
                                    : path.extension().string();
  path.replace_filename(path.stem().string() + "-h" + std::to_string(Order) + extension);
  return path.string();
}

bool HasHarmonicFiles(const std::string& ResultFile) {
  std::error_code error;
  return std::filesystem::is_regular_file(HarmonicFileName(ResultFile, 2), error);
}

THarmonicResponses ReadHarmonicResponses(const std::string& ResultFile, TFrame MaximumFrames,
                                         const THarmonicShortfall& OnShortfall) {
  const auto Read = [&](const std::string& FileName) {
    TAudioFileOpening how;
    how.MaximumFrames = MaximumFrames;
    if (OnShortfall)
      how.OnShortfall = [&](const std::string& Shortfall) { OnShortfall(FileName, Shortfall); };
    return ReadSignalFile(FileName, how);
  };
  TSignalFile linear = Read(ResultFile);
  std::vector<std::pair<std::string, std::string>> stamps{{ResultFile, linear.Take}};
  THarmonicResponses responses;
  responses.SampleRate = linear.Rate;
  responses.Linear = SavedLinearResponse(std::move(linear.Samples));
  for (int k = 2; k <= kHighestHarmonicOrder; ++k) {
    const std::string name = HarmonicFileName(ResultFile, k);
    std::error_code error;
    if (!std::filesystem::is_regular_file(name, error)) break;
    const TSignalFile harmonic = Read(name);
    stamps.emplace_back(name, harmonic.Take);
    if (harmonic.Rate != responses.SampleRate)
      throw std::runtime_error("\"" + name + "\" runs at " + std::to_string(harmonic.Rate) +
                               " Hz, \"" + ResultFile + "\" at " +
                               std::to_string(responses.SampleRate) +
                               " Hz: the files are not of one measurement; measure again.");
    responses.Harmonics.push_back(UnwrappedResponse(harmonic.Samples));
  }
  CheckOneTake(stamps);
  if (responses.Harmonics.empty())
    throw std::runtime_error("No harmonic files beside \"" + ResultFile + "\" (such as \"" +
                             HarmonicFileName(ResultFile, 2) +
                             "\"): measure with a log or sync sweep and --harmonics K to write "
                             "them.");
  return responses;
}

bool RemoveHarmonicFiles(const std::string& ResultFile, int FromOrder) {
  namespace fs = std::filesystem;
  bool removed = true;
  for (int k = std::max(FromOrder, 2); k <= kHighestHarmonicOrder; ++k) {
    const std::string name = HarmonicFileName(ResultFile, k);
    std::error_code error;
    const fs::file_status status = fs::symlink_status(name, error);
    if (!fs::is_regular_file(status) && !fs::is_symlink(status)) continue;
    if (!fs::remove(name, error) || error) removed = false;
  }
  return removed;
}

void WriteHarmonicFiles(const TResultTarget& Target, const THarmonicResponses& Responses,
                        const std::vector<TInfoField>& Info) {
  for (int k = 2; k <= Responses.HighestOrder(); ++k) {
    TResultTarget target = Target;
    target.FileName = HarmonicFileName(Target.FileName, k);
    // Analysis data, not a result to play: rounding to 16 bits would move
    // H5 by decibels.
    target.BitsPerSample = 32;
    target.Float = true;
    try {
      WriteResultFile(target, WrappedSamples(Responses.Response(k)), 1, Info);
    } catch (const std::exception& error) {
      const bool cleared = RemoveHarmonicFiles(Target.FileName);
      throw std::runtime_error(
          "The harmonic response H" + std::to_string(k) + " could not be saved as \"" +
          target.FileName + "\": " + error.what() + " \"" + Target.FileName +
          "\" is saved without harmonic files" +
          (cleared ? std::string()
                   : std::string(" (earlier ones could not all be removed: delete \"") +
                         HarmonicFileName(Target.FileName, 2) + "\" and those after it)") +
          "; make room or choose another folder, then measure again.");
    }
  }
  RemoveHarmonicFiles(Target.FileName, Responses.HighestOrder() + 1);
}
