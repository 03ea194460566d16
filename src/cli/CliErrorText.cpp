#include "cli/CliErrorText.h"

#include "audiofile/AudioFileError.h"
#include "cli/CliErrors.h"

std::string CliSettingName(TMeasurementSetting Setting) {
  switch (Setting) {
  case TMeasurementSetting::msNone:
    return {};
  case TMeasurementSetting::msMaximumLength:
    return "--max-length";
  case TMeasurementSetting::msHarmonics:
    return "--harmonics";
  }
  return {};
}

std::string CliSettingAdvice(const TSettingAdvice& Advice) {
  const std::string option = CliSettingName(Advice.Setting);
  switch (Advice.Change) {
  case TSettingChange::scRaise:
    return "raise " + option;
  case TSettingChange::scLower:
    return "lower " + option;
  case TSettingChange::scOff:
    // Leaving --harmonics out is its 0.
    return Advice.Setting == TMeasurementSetting::msHarmonics ? "drop " + option
                                                              : "set " + option + " to 0";
  }
  return option;
}

namespace {
// What to do about a reader's fixed text, about File ("the file" when no
// name is known); empty when the text says it.
std::string FileHint(TAudioFileErrorCode Code, const std::string& File) {
  const std::string subject = File.empty() ? "The file" : '"' + File + '"';
  switch (Code) {
  case TAudioFileErrorCode::afNoData:
    return subject + " holds no sample data: check that it is a complete sound file.";
  case TAudioFileErrorCode::afNoFormat:
    return subject + " has no format description: check that it is a complete sound file.";
  default:
    return {};
  }
}

std::string Hint(const std::exception& Error) {
  if (const auto* measurement = dynamic_cast<const EMeasurementError*>(&Error))
    return measurement->Code() == TMeasurementErrorCode::meWrongIrSize
               ? "The recording was not longer than the excitation: raise " +
                     CliSettingName(TMeasurementSetting::msMaximumLength) +
                     " (0 for no limit) or choose a shorter --size."
               : std::string();
  if (const auto* command = dynamic_cast<const ECommandError*>(&Error))
    return command->FileCode() ? FileHint(*command->FileCode(), command->FileName())
                               : std::string();
  if (const auto* file = dynamic_cast<const EAudioFileError*>(&Error))
    return FileHint(file->Code(), file->FileName());
  return {};
}
} // namespace

std::string CliWarningText(const TQualityWarning& Warning) {
  return Warning.Advised.Advice.Setting == TMeasurementSetting::msNone
             ? Warning.Text
             : Warning.Advised.Rendered(CliSettingAdvice);
}

std::string CliErrorText(const std::exception& Error) {
  const auto* measurement = dynamic_cast<const EMeasurementError*>(&Error);
  std::string text = measurement ? measurement->Rendered(CliSettingAdvice) : Error.what();
  if (const std::string hint = Hint(Error); !hint.empty()) text += '\n' + hint;
  return text;
}
