#include "app/InputCalibrationPanel.h"

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <cstdio>

#include "analysis/CalibratorTone.h"
#include "app/FormControls.h"
#include "measurement/MicrophoneCalibrationFile.h"

namespace {
QString Fixed(double Value, int Decimals) {
  return QString::number(Value, 'f', Decimals);
}

// A button of the rows' height that Enter does not press.
QPushButton* PanelButton(QWidget* Parent, const char* Name, const QString& Text, int X, int Y,
                         int W, const QString& Tip) {
  auto* button = Make<QPushButton>(Parent, Name, X, Y, W, 20);
  button->setText(Text);
  button->setAutoDefault(false);
  Hint(button, Tip);
  return button;
}

// The calibrator's usual levels lie inside; `calibrate` takes the same.
constexpr double kLowestCalibrator = 40, kHighestCalibrator = 160;
} // namespace

TInputCalibrationPanel::TInputCalibrationPanel(QWidget* Parent, const TSettingsFile& Settings,
                                               int X, int Y)
    : QWidget(Parent), FSettings(Settings) {
  setObjectName(QStringLiteral("InputCalibration"));
  setGeometry(X, Y, 336, 74);
  QLabel* micCaption = Caption(this, QStringLiteral("Mic Cal:"), 4, 7, true);
  EdMicCal = Make<QLineEdit>(this, "EdMicCal", 56, 4, 164, 21);
  EdMicCal->setReadOnly(true);
  EdMicCal->setPlaceholderText(QStringLiteral("none"));
  Hint(EdMicCal, QStringLiteral("The measurement microphone's calibration file on this input,\n"
                                "divided out of its impulse responses"));
  BtMicCal = PanelButton(this, "BtMicCal", QStringLiteral("Choose"), 227, 4, 50,
                         QStringLiteral("Choose the microphone's calibration file\n"
                                        "(\"frequency dB [phase]\" lines)"));
  BtMicCalClear = PanelButton(this, "BtMicCalClear", QStringLiteral("Clear"), 279, 4, 50,
                              QStringLiteral("No microphone calibration on this input"));
  LbMicCal = Make<QLabel>(this, "LbMicCal", 4, 28, 328, 14);

  QLabel* scaleCaption = Caption(this, QStringLiteral("Full Scale:"), 4, 51, true);
  LbFullScale = Make<QLabel>(this, "LbFullScale", 80, 51, 88, 14);
  Hint(LbFullScale, QStringLiteral("The SPL of a sine whose peak reaches full scale on this\n"
                                   "input at the gain set now; measurements record it"));
  BtFullScaleClear = PanelButton(this, "BtFullScaleClear", QStringLiteral("Clear"), 170, 48, 50,
                                 QStringLiteral("Forget this input's full-scale level"));
  BtCalibrate =
      PanelButton(this, "BtCalibrate", QStringLiteral("Calibrate…"), 227, 48, 102,
                  QStringLiteral("Record an acoustic calibrator (94 or 114 dB SPL at 1 kHz)\n"
                                 "on this input and store its full-scale level"));
  BtCalibrate->hide();
  FitCaption(micCaption, EdMicCal, 0);
  FitCaption(scaleCaption, LbFullScale, 0);

  ChooseFile = [this]() -> std::optional<QString> {
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("Microphone Calibration File"), EdMicCal->text(),
        QStringLiteral("Calibration files (*.txt *.cal *.frd);;All files (*)"));
    if (file.isEmpty()) return std::nullopt;
    return file;
  };
  AskLevel = [this]() -> std::optional<double> {
    bool ok = false;
    const double level = QInputDialog::getDouble(
        this, QStringLiteral("Calibrate"),
        QStringLiteral("Put the calibrator on the microphone and switch it on.\n"
                       "Its level in dB SPL (94 or 114):"),
        94, kLowestCalibrator, kHighestCalibrator, 1, &ok);
    if (!ok) return std::nullopt;
    return level;
  };

  connect(BtMicCal, &QPushButton::clicked, this, [this] { ChooseClick(); });
  connect(BtMicCalClear, &QPushButton::clicked, this, [this] { ClearMicCal(); });
  connect(BtCalibrate, &QPushButton::clicked, this, [this] { CalibrateClick(); });
  connect(BtFullScaleClear, &QPushButton::clicked, this, [this] { ClearFullScale(); });
  ShowStored();
}

void TInputCalibrationPanel::SetInput(const std::string& Driver, int32_t Input,
                                      const QString& InputName) {
  FDriver = Driver;
  FInput = Driver.empty() ? -1 : Input;
  FInputName = InputName;
  ShowStored();
}

void TInputCalibrationPanel::SetRecorder(TCalibratorRecorder Recorder) {
  FRecorder = std::move(Recorder);
  BtCalibrate->setVisible(static_cast<bool>(FRecorder));
}

void TInputCalibrationPanel::ShowStored() {
  const bool input = FInput >= 0;
  for (QWidget* control : std::initializer_list<QWidget*>{EdMicCal, BtMicCal, BtMicCalClear,
                                                          BtCalibrate, BtFullScaleClear})
    control->setEnabled(input);
  const TInputCalibration stored =
      input ? ReadInputCalibration(FSettings, FDriver, FInput) : TInputCalibration{};
  EdMicCal->setText(QString::fromStdString(stored.MicCalFile));
  EdMicCal->setToolTip(EdMicCal->text());
  QString summary;
  if (!stored.MicCalFile.empty()) {
    try {
      summary =
          QString::fromStdString(CalibrationSummary(ReadMicrophoneCalibration(stored.MicCalFile)));
    } catch (const std::exception& error) {
      summary = QStringLiteral("Cannot be used: ") + QString::fromStdString(error.what());
    }
  }
  LbMicCal->setToolTip(summary);
  LbMicCal->setText(LbMicCal->fontMetrics().elidedText(summary, Qt::ElideRight, LbMicCal->width()));
  LbFullScale->setText(stored.FullScaleDbSpl
                           ? Fixed(*stored.FullScaleDbSpl, 1) + QStringLiteral(" dB SPL")
                           : QStringLiteral("not calibrated"));
  BtMicCalClear->setEnabled(input && !stored.MicCalFile.empty());
  BtFullScaleClear->setEnabled(input && stored.FullScaleDbSpl.has_value());
}

void TInputCalibrationPanel::ChooseClick() {
  if (FInput < 0 || !ChooseFile) return;
  const std::optional<QString> file = ChooseFile();
  if (!file) return;
  try {
    // Refused here, naming the line, rather than at the end of a take.
    ReadMicrophoneCalibration(file->toStdString());
  } catch (const std::exception& error) {
    if (ErrorBox) ErrorBox(QString::fromStdString(error.what()));
    return;
  }
  WriteMicCalFile(FSettings, FDriver, FInput, QFileInfo(*file).absoluteFilePath().toStdString());
  ShowStored();
}

void TInputCalibrationPanel::ClearMicCal() {
  if (FInput < 0) return;
  WriteMicCalFile(FSettings, FDriver, FInput, {});
  ShowStored();
}

void TInputCalibrationPanel::ClearFullScale() {
  if (FInput < 0) return;
  WriteInputFullScale(FSettings, FDriver, FInput, std::nullopt);
  ShowStored();
}

void TInputCalibrationPanel::CalibrateClick() {
  if (FInput < 0 || !FRecorder || !AskLevel) return;
  const std::optional<double> level = AskLevel();
  if (!level) return;
  TCalibratorRecording recorded;
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  try {
    recorded = FRecorder(kCalibratorRecordSeconds);
  } catch (const std::exception& error) {
    QApplication::restoreOverrideCursor();
    if (ErrorBox) ErrorBox(QString::fromStdString(error.what()));
    return;
  }
  QApplication::restoreOverrideCursor();
  // What a measurement records: the input scaled by the digital gain.
  for (float& v : recorded.Samples)
    v *= FGain;
  const TCalibratorReading reading = ReadCalibratorTone(recorded.Samples, recorded.Rate);
  const QString input = QStringLiteral("Input %1 (%2)").arg(FInput).arg(FInputName);
  if (!reading.Problem.empty()) {
    if (ErrorBox)
      ErrorBox(input + QStringLiteral(" is not calibrated: ") +
               QString::fromStdString(reading.Problem));
    return;
  }
  const double fullScale = *level - reading.LevelDBFS;
  WriteInputFullScale(FSettings, FDriver, FInput, fullScale);
  ShowStored();
  if (InfoBox)
    InfoBox(input + QStringLiteral(": full scale %1 dB SPL.\nThe calibrator's %2 dB SPL heard at "
                                   "%3 Hz, %4 dBFS peak, steady within %5 dB, harmonics and "
                                   "noise %6 dB below.")
                        .arg(Fixed(fullScale, 1), Fixed(*level, 1), Fixed(reading.FrequencyHz, 1),
                             Fixed(reading.LevelDBFS, 2), Fixed(reading.SteadinessDB, 3),
                             Fixed(reading.PurityDB, 1)));
}
