#include "app/ApplicationWindows.h"

#include <algorithm>
#include <stdexcept>

#include "app/JackConnectionsPanel.h"
#include "app/SimulatedDevicePanel.h"
#include "asio/AsioHost.h"
#include "asio/drivers/JackSettings.h"
#include "asio/drivers/SimulatedLoopbackSettings.h"
#include "measurement/RoundTripLatency.h"
#include "measurement/SteadyTone.h"

TApplicationWindows::TApplicationWindows(std::filesystem::path SettingsPath)
    : FSettings(std::move(SettingsPath)) {
  FMain = std::make_unique<TFmMain>(FSettings.Path());
  // The simulated device is created with the stored room when the dialog
  // selects it.
  ApplyStoredSimulatedRoom(FSettings);
  SetSimulatedLoopbackControlPanel([this] { OpenSimulatedDevicePanel(); });
  SetJackControlPanel([this] { OpenJackConnectionsPanel(); });
  FDevice = std::make_unique<TFmASIO>(*FMain->ASIOHost(), FSettings.Path());
  FDevice->SetRoundTripMeasurement([this] { return MeasureAdditionalLatency(); });
  FDevice->SetCalibratorRecorder([this](double Seconds) { return RecordCalibrator(Seconds); });
  FMain->SetDeviceSelection(FDevice.get());
  FAbout = std::make_unique<TFmAbout>(FMain.get());
  FMain->SetAboutBox(FAbout.get());
}

TApplicationWindows::~TApplicationWindows() {
  SetSimulatedLoopbackControlPanel({});
  SetJackControlPanel({});
  FMain->SetAboutBox(nullptr);
  FAbout.reset();
  FMain->SetDeviceSelection(nullptr);
  FDevice.reset();
  FMain.reset();
}

void TApplicationWindows::OpenSimulatedDevicePanel() {
  TSimulatedDevicePanel panel(FSettings, FDevice.get());
  panel.exec();
}

void TApplicationWindows::OpenJackConnectionsPanel() {
  TJackConnectionsPanel panel(*FMain->ASIOHost(), FDevice.get());
  panel.exec();
}

int32_t TApplicationWindows::MeasureAdditionalLatency() {
  // The probe takes the host over for its own buffer handler.
  if (FMain->Engine().Busy())
    throw std::runtime_error("A measurement is running: measure the round trip once it has ended.");
  const TRoundTripLatency result = MeasureRoundTripLatency(*FMain->ASIOHost());
  if (!result.Found)
    throw std::runtime_error(result.Problem.empty()
                                 ? "The round trip could not be measured: check the channels."
                                 : result.Problem);
  // The spin box it goes to holds an int and clamps to its own range anyway.
  return static_cast<int32_t>(std::clamp<TFrame>(result.Additional(), INT32_MIN, INT32_MAX));
}

TCalibratorRecording TApplicationWindows::RecordCalibrator(double Seconds) {
  // The recording takes the host over for its own buffer handler.
  if (FMain->Engine().Busy())
    throw std::runtime_error("A measurement is running: calibrate once it has ended.");
  TASIOHost& host = *FMain->ASIOHost();
  TSteadyToneSettings settings;
  settings.Seconds = Seconds;
  TSteadyToneResult recorded = RunSteadyTone(host, settings);
  host.ServiceDriverRequests();
  if (!recorded.Problem.empty()) throw std::runtime_error(recorded.Problem);
  return {std::move(recorded.Recording), host.SampleRate()};
}
