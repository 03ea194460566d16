#pragma once
// The two kinds of failure the command line reports. Any other exception
// that reaches main is a measurement, device or file error, exit code 1, with
// its own message.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "audiofile/AudioFileError.h"

// The arguments make no sense together: exit code 2, with a short usage text.
class EUsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum class TCommandErrorCode : uint8_t {
  ceUnreadableFile, // a file cannot be opened or read (FileCode() says why)
  ceUnusableFile,   // a file is read, but what it holds cannot serve
  ceNoSuchChannel,  // a channel the file or the device lacks
  ceDevice,         // the driver cannot be found, opened or run as asked
  ceFailed,         // the measurement, tone or latency measurement failed
  ceInterrupted,    // stopped by a signal, nothing saved
  ceNotSaved,       // the result cannot be saved where it was asked
  ceOutOfMemory,    // the analysis needs more memory than there is
  ceFilesFailed,    // some of several files could not be analysed
  ceNotBuilt,       // this build lacks the part the command needs
};

// The code's fixed text, one per code.
const char* CommandErrorText(TCommandErrorCode Code);

// A failure the command found itself (a missing file, a channel the device
// lacks): exit code 1. The message says what went wrong and what to do.
class ECommandError : public std::runtime_error {
public:
  ECommandError(TCommandErrorCode Code, const std::string& Details)
      : std::runtime_error(Details), FCode(Code) {}
  // A reader's refusal, told in Details; FileName when the reader does not
  // name the file.
  ECommandError(const EAudioFileError& Cause, const std::string& Details,
                const std::string& FileName = {})
      : std::runtime_error(Details), FCode(TCommandErrorCode::ceUnreadableFile),
        FFileCode(Cause.Code()), FFileName(Cause.FileName().empty() ? FileName : Cause.FileName()) {
  }
  // The same for any failure in reading FileName: a reader's refusal keeps
  // its code.
  static ECommandError ReadingFailed(const std::exception& Cause, const std::string& FileName,
                                     const std::string& Details);
  TCommandErrorCode Code() const { return FCode; }
  // The reader's code when a reader refused the file.
  const std::optional<TAudioFileErrorCode>& FileCode() const { return FFileCode; }
  const std::string& FileName() const { return FFileName; }

private:
  TCommandErrorCode FCode;
  std::optional<TAudioFileErrorCode> FFileCode;
  std::string FFileName;
};

// The result is saved, but the quality gate warned and --strict was given:
// exit code 3.
class EStrictWarnings : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
