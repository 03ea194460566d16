#pragma once
// The command line's rendering of an error: the measurement's settings
// named as its options, and for the kinds whose message does not say what
// to do (the readers' fixed texts, "Wrong IR Size"), a line that does.
#include <exception>
#include <string>

#include "measurement/MeasurementError.h"
#include "measurement/QualityGate.h"

// "--max-length": the option that sets Setting.
std::string CliSettingName(TMeasurementSetting Setting);
// "raise --max-length", "lower --max-length", "drop --harmonics".
std::string CliSettingAdvice(const TSettingAdvice& Advice);

// Error's message in the command line's terms, followed on a line of its
// own by what to do when the message does not say it.
std::string CliErrorText(const std::exception& Error);

// A quality warning in the command line's terms.
std::string CliWarningText(const TQualityWarning& Warning);
