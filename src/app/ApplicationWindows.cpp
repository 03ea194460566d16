#include "app/ApplicationWindows.h"

#include "app/SimulatedDevicePanel.h"
#include "asio/drivers/SimulatedLoopbackSettings.h"

TApplicationWindows::TApplicationWindows(std::filesystem::path SettingsPath)
    : FSettings(std::move(SettingsPath)) {
  FMain = std::make_unique<TFmMain>(FSettings.Path());
  // The simulated device is created with the stored room when the dialog
  // selects it.
  ApplyStoredSimulatedRoom(FSettings);
  SetSimulatedLoopbackControlPanel([this] { OpenSimulatedDevicePanel(); });
  FDevice = std::make_unique<TFmASIO>(*FMain->ASIOHost(), FSettings.Path());
  FMain->SetDeviceSelection(FDevice.get());
}

TApplicationWindows::~TApplicationWindows() {
  SetSimulatedLoopbackControlPanel({});
  FMain->SetAboutBox(nullptr);
  FMain->SetDeviceSelection(nullptr);
  FDevice.reset();
  FMain.reset();
}

void TApplicationWindows::OpenSimulatedDevicePanel() {
  TSimulatedDevicePanel panel(FSettings, FDevice.get());
  panel.exec();
}
