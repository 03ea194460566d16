#pragma once
// The window's rendering of an error: advice on a measurement setting in
// the words of the window's captions ("raise \"Max. Length\"").
#include <exception>
#include <string>

#include <vector>

#include "measurement/MeasurementError.h"
#include "measurement/QualityGate.h"

// "raise \"Max. Length\"", "set a shorter \"Max. Length\"", "set Harmonics to 0".
std::string WindowSettingAdvice(const TSettingAdvice& Advice);

// Error's message in the window's terms.
std::string WindowErrorText(const std::exception& Error);

// The quality gate's warnings in the window's terms.
std::vector<std::string> WindowWarningTexts(const std::vector<TQualityWarning>& Warnings);
