#include "app/WindowErrorText.h"

namespace {
// The caption of the control that holds Setting, quoted.
std::string Caption(TMeasurementSetting Setting) {
  switch (Setting) {
  case TMeasurementSetting::msNone:
    return {};
  case TMeasurementSetting::msMaximumLength:
    return "\"Max. Length\"";
  }
  return {};
}
} // namespace

std::string WindowSettingAdvice(const TSettingAdvice& Advice) {
  // Every setting advised on is a length.
  return (Advice.Change == TSettingChange::scRaise ? "raise " : "set a shorter ") +
         Caption(Advice.Setting);
}

std::vector<std::string> WindowWarningTexts(const std::vector<TQualityWarning>& Warnings) {
  std::vector<std::string> texts;
  for (const TQualityWarning& warning : Warnings)
    texts.push_back(warning.Advised.Advice.Setting == TMeasurementSetting::msNone
                        ? warning.Text
                        : warning.Advised.Rendered(WindowSettingAdvice));
  return texts;
}

std::string WindowErrorText(const std::exception& Error) {
  if (const auto* measurement = dynamic_cast<const EMeasurementError*>(&Error))
    return measurement->Rendered(WindowSettingAdvice);
  return Error.what();
}
