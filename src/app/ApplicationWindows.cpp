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
  FAbout = std::make_unique<TFmAbout>(FMain.get());
  FMain->SetAboutBox(FAbout.get());
}

TApplicationWindows::~TApplicationWindows() {
  SetSimulatedLoopbackControlPanel({});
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
