#pragma once
// The control panel of the "Simulated Loopback" device: the room its
// outputs play through into its inputs (a WAV file, each of whose channels
// plays the first output into the input of its index, or the built-in
// room), a delay before the room's sound that the device does not report
// (so the additional latency has something to take off), the noise added to
// every input, the buffer size and the channels it offers. The choices are kept in
// the settings file's "Simulated Loopback" section and applied at start-up,
// before a driver is loaded.
//
// Threads: window thread only. Applying a choice asks a loaded device to
// reset; the host's next ServiceDriverRequests reloads it.
#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

#include "app/SettingsFile.h"
#include "asio/drivers/SimulatedLoopbackSettings.h"

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

struct TSimulatedRoomChoice {
  // A WAV file at the device's rate (its channels the room's); empty for
  // the built-in room.
  std::string RoomFile;
  // Samples of silence before the room's response.
  int32_t Delay = 0;
  // Peak of the noise added to every input, dBFS; -144 or less for none.
  float NoiseLevel = -90.0f;
  int32_t BufferSize = 256;
  // Inputs and outputs the device offers (more inputs for a room of more
  // channels), 1 ... kSimulatedPanelChannels.
  int32_t Channels = 2;
};

inline constexpr int32_t kSimulatedPanelChannels = 32;

TSimulatedRoomChoice ReadSimulatedRoomChoice(const TSettingsFile& Settings);
void WriteSimulatedRoomChoice(const TSettingsFile& Settings, const TSimulatedRoomChoice& Choice);

// Base with the choice applied: the room file read, the delay put before
// the room. Throws when the room file cannot be read (saying which and why)
// and when the device would refuse the result.
TSimulatedLoopbackSettings WithRoomChoice(TSimulatedLoopbackSettings Base,
                                          const TSimulatedRoomChoice& Choice);

// Start-up: applies the stored choice to the device. A choice that cannot be
// applied (a room file that went away) is reported on standard error and
// leaves the device as it is.
void ApplyStoredSimulatedRoom(const TSettingsFile& Settings);

class TSimulatedDevicePanel : public QDialog {
  Q_OBJECT

public:
  // Shows the stored choice.
  TSimulatedDevicePanel(const TSettingsFile& Settings, QWidget* Parent = nullptr);

  // OK: applies and stores the choice; a choice that cannot be applied is
  // reported and the panel stays open.
  void accept() override;

  // Shows why a choice could not be applied; a message box by default.
  std::function<void(const QString& Message)> ErrorBox;

private:
  TSimulatedRoomChoice Choice() const;
  void ChooseRoomFile();

  TSettingsFile FSettings;
  QLineEdit* EdRoomFile = nullptr;
  QSpinBox* SEDelay = nullptr;
  QDoubleSpinBox* SENoise = nullptr;
  QComboBox* CBBufferSize = nullptr;
  QSpinBox* SEChannels = nullptr;
};
