#pragma once
// Files that are played or divided sample for sample (an excitation, a gear
// response) must run at the device's rate: at another one a sweep plays at
// the wrong speed and a gear's response lands on the wrong frequencies.
// They are refused, not resampled. Window thread (or the command line's).
#include <string>

// The rate the sound file FileName declares (any format OpenAudioFile
// knows). Throws the opener's EAudioFileError, naming the file and saying
// what to do, when it cannot be opened.
double AudioFileRate(const std::string& FileName);

// Throws std::runtime_error naming What ("excitation file", "gear file"),
// the file and both rates when FileRate is not DeviceRate.
void RequireDeviceRate(const std::string& What, const std::string& FileName, double FileRate,
                       double DeviceRate);
