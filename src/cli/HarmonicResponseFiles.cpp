#include "cli/HarmonicResponseFiles.h"

#include "audiofile/AudioFileError.h"
#include "audiofile/AudioFileOpener.h"
#include "cli/AudioFileReading.h"
#include "cli/CliErrors.h"
#include "measurement/HarmonicFiles.h"

THarmonicResponses ReadHarmonicResponses(const std::string& Result) {
  try {
    // An empty result is refused in the command's words before the set is read.
    TAudioFileOpening header;
    header.HeaderOnly = true;
    if (OpenAudioFile(Result, header)->SampleFrames() == 0)
      throw ECommandError(TCommandErrorCode::ceUnusableFile,
                          "\"" + Result + "\" holds no samples: give a measured response.");
    return ReadHarmonicResponses(Result, -1, WarnOfShortfall);
  } catch (const ECommandError&) {
    throw;
  } catch (const std::runtime_error& error) {
    throw ECommandError::ReadingFailed(error, {}, error.what());
  }
}
