#include "cli/CliErrors.h"

const char* CommandErrorText(TCommandErrorCode Code) {
  using enum TCommandErrorCode;
  switch (Code) {
  case ceUnreadableFile:
    return "A file cannot be read.";
  case ceUnusableFile:
    return "A file cannot be used for this.";
  case ceNoSuchChannel:
    return "There is no such channel.";
  case ceDevice:
    return "The audio device cannot be used as asked.";
  case ceFailed:
    return "The measurement failed.";
  case ceInterrupted:
    return "Interrupted.";
  case ceNotSaved:
    return "The result cannot be saved.";
  case ceOutOfMemory:
    return "Not enough memory.";
  case ceFilesFailed:
    return "Files could not be analysed.";
  case ceNotBuilt:
    return "This build lacks what the command needs.";
  }
  return "Unknown command error.";
}

ECommandError ECommandError::ReadingFailed(const std::exception& Cause, const std::string& FileName,
                                           const std::string& Details) {
  if (const auto* file = dynamic_cast<const EAudioFileError*>(&Cause))
    return ECommandError(*file, Details, FileName);
  return ECommandError(TCommandErrorCode::ceUnreadableFile, Details);
}
