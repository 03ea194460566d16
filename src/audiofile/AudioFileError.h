#pragma once
// The one exception type of the audio-file classes, with a code per kind of
// fault so that callers tell faults apart by the code, never by the text.
// what() is the code's fixed text ("No DATA found!", "Unsupported!") or,
// where that text does not say enough, a sentence naming what is wrong
// (the details).
#include <cstdint>
#include <stdexcept>
#include <string>

enum class TAudioFileErrorCode : uint8_t {
  afNoRiff,          // the file does not begin with "RIFF" (nor "RF64", "BW64")
  afNoWave,          // a RIFF form of another type than "WAVE"
  afNoForm,          // the file does not begin with "FORM"
  afNoAiff,          // a FORM of another type than "AIFF"
  afNotSound,        // the file does not begin with ".snd"
  afNoFormat,        // no format chunk
  afNoData,          // no sample-data chunk
  afUnsupported,     // an operation the format does not provide
  afInvalidEncoding, // an encoding the format cannot carry
  afUnsupportedFile, // a format, rate, depth or size that is not read
  afInvalidFile,     // a header that contradicts itself or the file
  afCannotOpen,      // the file cannot be opened (missing, no regular file)
  afUnknownKind,     // neither the name nor the content is a known kind
  afWrongKind,       // the content is of another kind than the name says
  afTooLong,         // more frames than the reader can use
  afCannotWrite,     // a format or size that cannot be written
  afWriteFailed,     // the system refused a write, seek or flush
  afNotSaved,        // a save through a temporary file failed, and what was kept
};

// The code's fixed text, one per code.
const char* AudioFileErrorText(TAudioFileErrorCode Code);

class EAudioFileError : public std::runtime_error {
public:
  explicit EAudioFileError(TAudioFileErrorCode Code)
      : std::runtime_error(AudioFileErrorText(Code)), FCode(Code) {}
  // FileName, when known, is the file the error is about.
  EAudioFileError(TAudioFileErrorCode Code, const std::string& Details,
                  const std::string& FileName = {})
      : std::runtime_error(Details), FCode(Code), FFileName(FileName) {}
  TAudioFileErrorCode Code() const { return FCode; }
  const std::string& FileName() const { return FFileName; }

private:
  TAudioFileErrorCode FCode;
  std::string FFileName;
};
