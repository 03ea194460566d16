#pragma once
// The device dialog's rows for calibrated levels of the chosen input: its
// microphone calibration file (chosen, cleared, and what its header says)
// and its full-scale level, which "Calibrate..." measures from an acoustic
// calibrator: the tone recorded on the input, checked as `calibrate`
// checks it (analysis/CalibratorTone.h; a refusal says what was heard),
// and stored. Both go to the settings file per device and input
// (InputCalibration.h) as soon as they change.
//
// Window thread only.
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "app/InputCalibration.h"
#include "signal/SampleArrays.h"

class QLabel;
class QLineEdit;
class QPushButton;

// What the input heard while the calibrator played.
struct TCalibratorRecording {
  TSingleArray Samples;
  double Rate = 0;
};
// Records Seconds of the chosen input with the output silent; throws
// std::runtime_error saying what went wrong.
using TCalibratorRecorder = std::function<TCalibratorRecording(double Seconds)>;

// Seconds of the calibrator recorded, as `calibrate` records by default.
inline constexpr double kCalibratorRecordSeconds = 5;

class TInputCalibrationPanel : public QWidget {
public:
  // At X, Y of Parent, 336 x 74 pixels.
  TInputCalibrationPanel(QWidget* Parent, const TSettingsFile& Settings, int X, int Y);

  // The input whose calibration the rows show and change; an empty Driver
  // or a negative Input shows none and disables them.
  void SetInput(const std::string& Driver, int32_t Input, const QString& InputName);
  // "Calibrate..." shows while a recorder is set.
  void SetRecorder(TCalibratorRecorder Recorder);
  // The factor the measurement scales the input by (the digital gain): the
  // full scale is that of the scaled input.
  void SetInputGainFactor(float Factor) { FGain = Factor; }

  // Answers the file dialog for a calibration file; none when cancelled.
  std::function<std::optional<QString>()> ChooseFile;
  // Asks the calibrator's level in dB SPL; none when cancelled.
  std::function<std::optional<double>()> AskLevel;
  // Shows a refusal, and what a calibration found.
  std::function<void(const QString&Message)> ErrorBox, InfoBox;

private:
  void ChooseClick();
  void ClearMicCal();
  void CalibrateClick();
  void ClearFullScale();
  void ShowStored();

  const TSettingsFile& FSettings;
  std::string FDriver;
  int32_t FInput = -1;
  QString FInputName;
  float FGain = 1.0f;
  TCalibratorRecorder FRecorder;

  QLineEdit* EdMicCal = nullptr;
  QPushButton *BtMicCal = nullptr, *BtMicCalClear = nullptr;
  QPushButton *BtCalibrate = nullptr, *BtFullScaleClear = nullptr;
  QLabel *LbMicCal = nullptr, *LbFullScale = nullptr;
};
