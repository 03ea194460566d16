#include "cli/HarmonicResponseFiles.h"

#include "cli/AudioFileReading.h"
#include "cli/CliErrors.h"
#include "cli/SampleRefusal.h"
#include "measurement/HarmonicFiles.h"
#include "measurement/TakeStamp.h"

namespace {
// The first channel of any format the command line reads.
TSignalFile ReadResponse(const std::string& FileName) {
  const std::unique_ptr<TAudioFile> file = OpenAudioFileForReading(FileName);
  TSignalFile response;
  response.Rate = file->SampleRate();
  response.Channels = file->Channels();
  response.Take = TakeStampOf(*file);
  const auto channels = static_cast<std::size_t>(file->Channels());
  response.Samples.reserve(static_cast<std::size_t>(std::max<TFrame>(file->SampleFrames(), 0)));
  ReadInPieces(*file, file->SampleFrames(), [&](const float* piece, int32_t frames) {
    for (int32_t j = 0; j < frames; ++j)
      response.Samples.push_back(piece[static_cast<std::size_t>(j) * channels]);
  });
  file->Close();
  if (response.Samples.empty())
    throw ECommandError(TCommandErrorCode::ceUnusableFile,
                        "\"" + FileName + "\" holds no samples: give a measured response.");
  RefuseBadSamples(FileName, response.Samples, 0);
  return response;
}
} // namespace

THarmonicResponses ReadHarmonicResponses(const std::string& Result) {
  try {
    return ReadHarmonicResponses(Result, ReadResponse);
  } catch (const ECommandError&) {
    throw;
  } catch (const std::runtime_error& error) {
    throw ECommandError::ReadingFailed(error, {}, error.what());
  }
}
