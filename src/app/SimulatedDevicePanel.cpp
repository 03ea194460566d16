#include "app/SimulatedDevicePanel.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>

#include <cstdio>
#include <stdexcept>

#include "app/FormControls.h"
#include "app/InterfaceStyle.h"
#include "asio/drivers/SimulatedRoom.h"
#include "measurement/SignalFile.h"

namespace {
const std::string kSection = "Simulated Loopback";
} // namespace

TSimulatedRoomChoice ReadSimulatedRoomChoice(const TSettingsFile& Settings) {
  TSimulatedRoomChoice choice;
  choice.RoomFile = Settings.ReadString(kSection, "Room File", choice.RoomFile);
  choice.Delay = Settings.ReadInteger(kSection, "Room Delay", choice.Delay);
  choice.NoiseLevel =
      static_cast<float>(Settings.ReadFloat(kSection, "Noise Level", choice.NoiseLevel));
  choice.BufferSize = Settings.ReadInteger(kSection, "Buffer Size", choice.BufferSize);
  choice.Channels = Settings.ReadInteger(kSection, "Channels", choice.Channels);
  return choice;
}

void WriteSimulatedRoomChoice(const TSettingsFile& Settings, const TSimulatedRoomChoice& Choice) {
  Settings.WriteString(kSection, "Room File", Choice.RoomFile);
  Settings.WriteInteger(kSection, "Room Delay", Choice.Delay);
  Settings.WriteFloat(kSection, "Noise Level", Choice.NoiseLevel);
  Settings.WriteInteger(kSection, "Buffer Size", Choice.BufferSize);
  Settings.WriteInteger(kSection, "Channels", Choice.Channels);
}

TSimulatedLoopbackSettings WithRoomChoice(TSimulatedLoopbackSettings Base,
                                          const TSimulatedRoomChoice& Choice) {
  if (Choice.Delay < 0 || Choice.Delay > kSimulatedMaxRoomLength)
    throw std::invalid_argument("The room's delay must lie between 0 and " +
                                std::to_string(kSimulatedMaxRoomLength) + " samples.");
  if (Choice.Channels < 1 || Choice.Channels > kSimulatedPanelChannels)
    throw std::invalid_argument("The simulated device offers 1 to " +
                                std::to_string(kSimulatedPanelChannels) + " channels.");
  std::vector<TSingleArray> rooms(1);
  if (!Choice.RoomFile.empty()) {
    try {
      rooms = ReadChannels(Choice.RoomFile, kSimulatedMaxRoomLength, kSimulatedMaxChannels);
    } catch (const std::exception& error) {
      throw std::runtime_error("The room \"" + Choice.RoomFile +
                               "\" cannot be used: " + error.what() +
                               " Choose a WAV, AIFF or AU file, or none for the built-in room.");
    }
  } else if (Choice.Delay > 0)
    // The built-in room follows the rate only while it is left as it is.
    rooms.front() = SyntheticRoom(Base.SampleRate);
  if (Choice.Delay > 0)
    for (TSingleArray& room : rooms)
      room.insert(room.begin(), static_cast<std::size_t>(Choice.Delay), 0.0f);
  Base.Room = std::move(rooms.front());
  Base.FurtherRoomChannels.assign(std::make_move_iterator(rooms.begin() + 1),
                                  std::make_move_iterator(rooms.end()));
  Base.InputChannels = Base.OutputChannels = Choice.Channels;
  Base.NoiseLevel = Choice.NoiseLevel;
  Base.BufferSize = Choice.BufferSize;
  const std::string problem = CheckSimulatedLoopbackSettings(Base);
  if (!problem.empty()) throw std::invalid_argument(problem);
  return Base;
}

void ApplyStoredSimulatedRoom(const TSettingsFile& Settings) {
  try {
    SetSimulatedLoopbackSettings(
        WithRoomChoice(SimulatedLoopbackSettings(), ReadSimulatedRoomChoice(Settings)));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Zezavo: the simulated device keeps its built-in room: %s\n",
                 error.what());
  }
}

TSimulatedDevicePanel::TSimulatedDevicePanel(const TSettingsFile& Settings, QWidget* Parent)
    : QDialog(Parent), FSettings(Settings) {
  SetUpFixedDialog(this, "FmSimulatedLoopback", QStringLiteral("Simulated Loopback"), 336, 132);
  ErrorBox = [this](const QString& Message) { QMessageBox::warning(this, windowTitle(), Message); };

  Caption(this, QStringLiteral("Room:"), 4, 7, true);
  EdRoomFile = Make<QLineEdit>(this, "EdRoomFile", 88, 4, 222, 20);
  EdRoomFile->setPlaceholderText(QStringLiteral("built-in room"));
  Hint(EdRoomFile,
       QStringLiteral("Impulse response of the simulated room (a WAV, AIFF or AU file;\n"
                      "its channel i plays the first output into input i)\n"
                      "empty for the built-in room"));
  auto* browse = Make<QPushButton>(this, "BtRoomFile", 313, 6, 16, 16);
  browse->setText(QStringLiteral("..."));
  browse->setAutoDefault(false);
  Caption(this, QStringLiteral("Delay:"), 4, 31, true);
  SEDelay = Make<QSpinBox>(this, "SEDelay", 88, 28, 72, 20);
  SEDelay->setRange(0, kSimulatedMaxRoomLength);
  Hint(SEDelay, QStringLiteral("Samples of silence before the room's sound\n"
                               "that the device does not report as latency"));
  Caption(this, QStringLiteral("Noise:"), 4, 55, true);
  SENoise = Make<QDoubleSpinBox>(this, "SENoise", 88, 52, 72, 20);
  SENoise->setRange(-144.0, 0.0);
  SENoise->setDecimals(1);
  SENoise->setSuffix(QStringLiteral(" dB"));
  Hint(SENoise, QStringLiteral("Peak of the noise added to every input\n-144 dB for none"));
  Caption(this, QStringLiteral("Buffer:"), 4, 79, true);
  CBBufferSize = Make<QComboBox>(this, "CBBufferSize", 88, 76, 72, 21);
  for (int32_t size = kSimulatedMinBufferSize; size <= kSimulatedMaxBufferSize; size *= 2)
    CBBufferSize->addItem(QString::number(size), size);

  Caption(this, QStringLiteral("Channels:"), 4, 105, true);
  SEChannels = Make<QSpinBox>(this, "SEChannels", 88, 102, 72, 20);
  SEChannels->setRange(1, kSimulatedPanelChannels);
  Hint(SEChannels, QStringLiteral("Inputs and outputs the device offers\n"
                                  "(more inputs for a room of more channels)"));

  OkCancelButtons(this, 166, 102);
  connect(browse, &QPushButton::clicked, this, [this] { ChooseRoomFile(); });

  const TSimulatedRoomChoice choice = ReadSimulatedRoomChoice(FSettings);
  EdRoomFile->setText(QString::fromStdString(choice.RoomFile));
  SEDelay->setValue(choice.Delay);
  SENoise->setValue(choice.NoiseLevel);
  int size = CBBufferSize->findData(choice.BufferSize);
  if (size < 0) size = CBBufferSize->findData(SimulatedLoopbackSettings().BufferSize);
  CBBufferSize->setCurrentIndex(size);
  SEChannels->setValue(choice.Channels);
}

TSimulatedRoomChoice TSimulatedDevicePanel::Choice() const {
  TSimulatedRoomChoice choice;
  choice.RoomFile = EdRoomFile->text().toStdString();
  choice.Delay = SEDelay->value();
  choice.NoiseLevel = static_cast<float>(SENoise->value());
  choice.BufferSize = CBBufferSize->currentData().toInt();
  choice.Channels = SEChannels->value();
  return choice;
}

void TSimulatedDevicePanel::ChooseRoomFile() {
  const QString file = QFileDialog::getOpenFileName(
      this, QStringLiteral("Room"), EdRoomFile->text(), QStringLiteral("Wave files (*.wav)"));
  if (!file.isEmpty()) EdRoomFile->setText(file);
}

void TSimulatedDevicePanel::accept() {
  const TSimulatedRoomChoice choice = Choice();
  try {
    SetSimulatedLoopbackSettings(WithRoomChoice(SimulatedLoopbackSettings(), choice));
  } catch (const std::exception& error) {
    ErrorBox(QString::fromStdString(error.what()));
    return;
  }
  WriteSimulatedRoomChoice(FSettings, choice);
  QDialog::accept();
}
