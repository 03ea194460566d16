#include "app/WindowErrorText.h"

namespace {
// The caption of the control that holds Setting, as the window's
// sentences have always named it.
std::string Caption(TMeasurementSetting Setting) {
  switch (Setting) {
  case TMeasurementSetting::msNone:
    return {};
  case TMeasurementSetting::msMaximumLength:
    return "\"Max. Length\"";
  case TMeasurementSetting::msHarmonics:
    return "Harmonics";
  }
  return {};
}
} // namespace

std::string WindowSettingAdvice(const TSettingAdvice& Advice) {
  const std::string caption = Caption(Advice.Setting);
  switch (Advice.Change) {
  case TSettingChange::scRaise:
    return "raise " + caption;
  case TSettingChange::scLower:
    return Advice.Setting == TMeasurementSetting::msMaximumLength ? "set a shorter " + caption
                                                                  : "lower " + caption;
  case TSettingChange::scOff:
    return "set " + caption + " to 0";
  }
  return caption;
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
