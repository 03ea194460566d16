#pragma once
// A measurement microphone's calibration file, in the text format the
// makers ship: one point per line, "frequency dB [phase-degrees]", fields
// separated by spaces, tabs or commas, frequencies increasing. Blank lines
// and lines that do not start with a number (those starting with '"' or '*'
// among them) are header or comment lines. Two headers carry a sensitivity:
// "Sens Factor =-1.378dB" (a dB correction) and "*1000Hz -38.6" (dBV re
// 1 V/Pa at 1 kHz); they are recorded and shown, never applied: absolute
// levels come from a calibrator.
//
// Any thread; text in, no file access.
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A file that cannot be a calibration; the message names the line.
class EMicrophoneCalibrationError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct TMicrophoneCalibration {
  std::vector<double> Frequencies; // Hz, increasing, above 0
  std::vector<double> LevelsDB;    // the microphone's response
  // Degrees, one per point when every point gives one; empty otherwise.
  std::vector<double> PhasesDeg;
  // The header's sensitivity lines as they stand, trimmed.
  std::vector<std::string> SensitivityLines;
  std::optional<double> SensFactorDB;   // "Sens Factor =X dB"
  std::optional<double> SensitivityDBV; // "*1000Hz X"
};

// Reads Text; Name stands for it in the messages. Throws
// EMicrophoneCalibrationError for no points, a frequency that is not above
// the one before (or not above 0), a value that is not finite, a point with
// no level.
TMicrophoneCalibration ParseMicrophoneCalibration(std::istream& Text, const std::string& Name);

// The microphone's level at Hz: linear in dB over log frequency between
// points, the end values held outside them.
double CalibrationLevelDB(const TMicrophoneCalibration& Calibration, double Hz);
// The file's phase at Hz, degrees, interpolated the same way; 0 without one.
double CalibrationPhaseDeg(const TMicrophoneCalibration& Calibration, double Hz);

// One line for people: points, range, and what the header says.
std::string CalibrationSummary(const TMicrophoneCalibration& Calibration);
