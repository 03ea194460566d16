#pragma once
// TFmASIO, the device settings dialog "ASIO Settings": the driver, the input
// channel that records (and, from the button beside it, more inputs and a
// timing reference) and the output channel that plays, a digital gain and
// attenuation, an additional latency, the sample rate, the driver's own
// control panel, and each input's calibration (InputCalibrationPanel.h). It works directly on the
// main window's host and keeps the sections "Setup" and "Layout" of the settings file.
//
// Threads: window thread only. The host's OnReset and OnLatencyChanged,
// which the dialog sets, fire there too (from the host's
// ServiceDriverRequests).
#include <QDialog>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>

#include "app/DeviceSelection.h"
#include "app/InputCalibrationPanel.h"
#include "app/SettingsFile.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TASIOHost;
class TInputChannelsButton;
class TOutputChannelsButton;

class TFmASIO : public QDialog, public IDeviceSelection {
  Q_OBJECT

public:
  // The dialog's start-up: reads its settings and selects the stored driver
  // and channels in Host, which loads the driver and creates its buffers.
  // Host must outlive the dialog.
  TFmASIO(TASIOHost& Host, std::filesystem::path SettingsPath, QWidget* Parent = nullptr);
  // Writes the settings.
  ~TFmASIO() override;

  bool DeviceSelected() const override;
  std::string DeviceProblem() const override;
  int32_t AdditionalLatency() const override { return FAdditionalLatency; }
  float InputGainFactor() const override { return FInputGainFactor; }
  float OutputAttenuationFactor() const override { return FOutputAttenuationFactor; }
  void ShowModal() override;
  std::vector<int32_t> ExtraInputs() const override;
  std::vector<int32_t> ExtraOutputs() const override;
  int32_t ReferenceInput() const override;
  bool KeepReference() const override;
  TInputCalibration InputCalibration(int32_t Input) const override;

  // Measures the round trip through the selected channels and answers the
  // samples by which it exceeds the driver's reported latencies; throws
  // with what went wrong when it could not measure. While one is set, a
  // "Measure" button runs it, shows the round trip and, when the user
  // agrees, puts the answer into the additional latency.
  using TRoundTripMeasurement = std::function<int32_t()>;
  void SetRoundTripMeasurement(TRoundTripMeasurement Measurement);
  // While one is set, "Calibrate..." records the calibrator with it.
  void SetCalibratorRecorder(TCalibratorRecorder Recorder);
  // The rows of the chosen input's calibration, for their dialog boxes.
  TInputCalibrationPanel& CalibrationPanel() { return *FCalibration; }

  // Shows why a measurement of the round trip failed; a message box by
  // default.
  std::function<void(const QString& Message)> ErrorBox;
  // Shows the measured round trip and asks whether to take it as the
  // additional latency; true for yes. A question box by default.
  std::function<bool(const QString& Message)> QuestionBox;

  // The host reloaded its driver (a reset the driver asked for): the
  // channel lists follow its channels, keeping the selections that still
  // exist.
  void HostReloaded();

private:
  void CreateControls();
  void FormCreate();
  void FormDestroy();
  void CBDriversChange();
  // The user picked a driver: as CBDriversChange, and a driver that would
  // not load says why.
  void UserChangedDriver();
  void CBChange();
  void BtControlPanelClick();
  void BtMeasureClick();
  void SEGainChange();
  void SEAttnChange();
  void SEAddLatencyChange();
  void SESampleRateChange();
  void FillChannelLists();
  // The "+" menu offers as timing reference only the inputs that can be one.
  void OfferReferences();
  void ShowTotalLatency();
  // The stored position, or the screen's centre when no screen would show it.
  void PlaceAt(int Left, int Top);

  TASIOHost& FHost;
  TSettingsFile FSettings;
  int32_t FAdditionalLatency = 0;
  float FInputGainFactor = 1.0f;
  float FOutputAttenuationFactor = 1.0f;
  TRoundTripMeasurement FRoundTripMeasurement;
  // Why the last driver change left no driver; empty when it loaded.
  QString FDriverProblem;
  // The stored driver's, at start-up, told at the first showing.
  QString FStartProblem;
  // Why the driver chosen last did not load, kept while it is chosen.
  QString FLoadProblem;

  QComboBox *CBDrivers = nullptr, *CBInput = nullptr, *CBOutput = nullptr;
  QPushButton *BtControlPanel = nullptr, *BtMeasure = nullptr;
  QDoubleSpinBox *SEGain = nullptr, *SEAttn = nullptr;
  QSpinBox *SEAddLatency = nullptr, *SESampleRate = nullptr;
  QLabel* LbLatencySamples = nullptr;
  TInputChannelsButton* BtInputs = nullptr;
  TOutputChannelsButton* BtOutputs = nullptr;
  TInputCalibrationPanel* FCalibration = nullptr;
};
