#pragma once
// The window's rendering of an error: advice on a measurement setting in
// the words of the window's captions ("raise \"Max. Length\"").
#include <exception>
#include <string>

#include "measurement/MeasurementError.h"

// "raise \"Max. Length\"", "set a shorter \"Max. Length\"".
std::string WindowSettingAdvice(const TSettingAdvice& Advice);

// Error's message in the window's terms.
std::string WindowErrorText(const std::exception& Error);
