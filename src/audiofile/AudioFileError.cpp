#include "audiofile/AudioFileError.h"

const char* AudioFileErrorText(TAudioFileErrorCode Code) {
  using enum TAudioFileErrorCode;
  switch (Code) {
  case afNoRiff:
    return "RIFF Chunk not found";
  case afNoWave:
    return "No WAVE Format";
  case afNoForm:
    return "FORM Chunk not found";
  case afNoAiff:
    return "No AIFF Format";
  case afNotSound:
    return "Not a Sound file!";
  case afNoFormat:
    return "No Format Description!";
  case afNoData:
    return "No DATA found!";
  case afUnsupported:
    return "Unsupported!";
  case afInvalidEncoding:
    return "Invalid Encoding!";
  case afUnsupportedFile:
    return "The file's format is not supported.";
  case afInvalidFile:
    return "The file's header is not valid.";
  case afCannotOpen:
    return "The file cannot be opened.";
  case afUnknownKind:
    return "The file is no WAV, AIFF or AU file.";
  case afWrongKind:
    return "The file is of another kind than its name says.";
  case afTooLong:
    return "The file holds more sample frames than can be used.";
  case afCannotWrite:
    return "The file cannot be written in that format.";
  case afWriteFailed:
    return "The file could not be written.";
  case afNotSaved:
    return "The file was not saved.";
  }
  return "Unknown audio-file error.";
}
