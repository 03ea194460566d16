#include "cli/HarmonicResponseFiles.h"

#include <filesystem>
#include <memory>
#include <vector>

#include "analysis/HarmonicWindows.h"
#include "cli/AudioFileReading.h"
#include "cli/CliErrors.h"
#include "measurement/HarmonicFiles.h"

namespace {
struct TResponseFile {
  std::vector<float> Samples; // the first channel
  double SampleRate = 0.0;
};

TResponseFile ReadResponse(const std::string& FileName) {
  const std::unique_ptr<TAudioFile> file = OpenAudioFileForReading(FileName);
  TResponseFile response;
  response.SampleRate = file->SampleRate();
  const auto channels = static_cast<std::size_t>(file->Channels());
  response.Samples.reserve(static_cast<std::size_t>(std::max<TFrame>(file->SampleFrames(), 0)));
  ReadInPieces(*file, file->SampleFrames(), [&](const float* piece, int32_t frames) {
    for (int32_t j = 0; j < frames; ++j)
      response.Samples.push_back(piece[static_cast<std::size_t>(j) * channels]);
  });
  file->Close();
  if (response.Samples.empty())
    throw ECommandError("\"" + FileName + "\" holds no samples: give a measured response.");
  return response;
}

} // namespace

THarmonicResponses ReadHarmonicResponses(const std::string& Result) {
  TResponseFile linear = ReadResponse(Result);
  THarmonicResponses responses;
  responses.SampleRate = linear.SampleRate;
  responses.Linear = SavedLinearResponse(std::move(linear.Samples));
  for (int k = 2; k <= kHighestHarmonicOrder; ++k) {
    const std::string name = HarmonicFileName(Result, k);
    std::error_code error;
    if (!std::filesystem::is_regular_file(name, error)) break;
    TResponseFile harmonic = ReadResponse(name);
    if (harmonic.SampleRate != responses.SampleRate)
      throw ECommandError("\"" + name + "\" runs at " + std::to_string(harmonic.SampleRate) +
                          " Hz, \"" + Result + "\" at " + std::to_string(responses.SampleRate) +
                          " Hz: the files are not of one measurement; measure again.");
    responses.Harmonics.push_back(UnwrappedResponse(harmonic.Samples));
  }
  if (responses.Harmonics.empty())
    throw ECommandError("No harmonic files beside \"" + Result + "\" (such as \"" +
                        HarmonicFileName(Result, 2) +
                        "\"): measure with a log or sync sweep and --harmonics K to write them.");
  return responses;
}
