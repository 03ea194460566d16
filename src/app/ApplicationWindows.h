#pragma once
// The program's windows, created in start-up order: the main window with its
// driver host, then the device settings dialog, which selects the stored
// driver and channels in that host before the main window is first shown
// and reads them, then the About box. They are destroyed in the reverse
// order, so each writes its settings while the host still exists.
//
// Threads: window thread only.
#include <QDialog>

#include <cstdint>
#include <filesystem>
#include <memory>

#include "app/AboutBox.h"
#include "app/DeviceDialog.h"
#include "app/MainWindow.h"
#include "app/SettingsFile.h"

class TApplicationWindows {
public:
  // SettingsPath is the settings file all windows share ("RUR.INI").
  explicit TApplicationWindows(std::filesystem::path SettingsPath);
  ~TApplicationWindows();
  TApplicationWindows(const TApplicationWindows&) = delete;
  TApplicationWindows& operator=(const TApplicationWindows&) = delete;

  TFmMain& Main() { return *FMain; }
  TFmASIO& Device() { return *FDevice; }
  TFmAbout& About() { return *FAbout; }

private:
  // The drivers' "Control Panel"s.
  void OpenSimulatedDevicePanel();
  void OpenJackConnectionsPanel();
  // The device dialog's "Measure": the round trip through the selected
  // channels less the driver's reported latencies.
  int32_t MeasureAdditionalLatency();
  // The device dialog's "Calibrate...": Seconds of the chosen input.
  TCalibratorRecording RecordCalibrator(double Seconds);

  TSettingsFile FSettings;
  std::unique_ptr<TFmMain> FMain;
  std::unique_ptr<TFmASIO> FDevice;
  std::unique_ptr<TFmAbout> FAbout;
};
