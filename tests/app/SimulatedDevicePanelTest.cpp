// The simulated device's control panel: what a choice does to the device,
// what is kept in the settings file, and what happens to a choice that
// cannot be applied.
#include "app/SimulatedDevicePanel.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>

#include "WindowTests.h"
#include "asio/drivers/SimulatedRoom.h"
#include "support/PythonOracle.h"
#include "support/SndfileOracle.h"

namespace {
// Restores the device's defaults when it goes.
struct TDefaultDevice {
  TDefaultDevice() { SetSimulatedLoopbackSettings(TSimulatedLoopbackSettings{}); }
  ~TDefaultDevice() { SetSimulatedLoopbackSettings(TSimulatedLoopbackSettings{}); }
};

TSingleArray Delayed(int32_t Delay, const TSingleArray& Room) {
  TSingleArray delayed(static_cast<std::size_t>(Delay), 0.0f);
  delayed.insert(delayed.end(), Room.begin(), Room.end());
  return delayed;
}
} // namespace

class TSimulatedDevicePanelTest : public QObject {
  Q_OBJECT

private slots:
  void choiceBecomesTheDevicesRoom_data() {
    QTest::addColumn<bool>("file");
    QTest::addColumn<int>("delay");
    QTest::newRow("built-in room") << false << 0;
    QTest::newRow("built-in room, delayed") << false << 25;
    QTest::newRow("file") << true << 0;
    QTest::newRow("file, delayed") << true << 300;
  }
  void choiceBecomesTheDevicesRoom() {
    QFETCH(bool, file);
    QFETCH(int, delay);
    const TDefaultDevice device;
    QTemporaryDir folder;
    const TSingleArray room{0.5f, -0.25f, 0.125f};
    TSimulatedRoomChoice choice;
    if (file) {
      choice.RoomFile = folder.filePath("room.wav").toStdString();
      QVERIFY(WriteWithSndfile(choice.RoomFile, room, 1));
    }
    choice.Delay = delay;
    choice.NoiseLevel = -120.0f;
    choice.BufferSize = 1024;
    const TSimulatedLoopbackSettings settings = WithRoomChoice(SimulatedLoopbackSettings(), choice);
    // Left as it is, the built-in room follows the device's rate.
    const TSingleArray expected = file        ? Delayed(delay, room)
                                  : delay > 0 ? Delayed(delay, SyntheticRoom(44100))
                                              : TSingleArray{};
    QCOMPARE(settings.Room, expected);
    QCOMPARE(settings.NoiseLevel, -120.0f);
    QCOMPARE(settings.BufferSize, 1024);
    QVERIFY(settings.RealTime);
  }

  void unusableChoiceIsRefused_data() {
    QTest::addColumn<QString>("roomFile");
    QTest::addColumn<int>("delay");
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<QString>("message");
    // The panel's own controls cannot give the last two.
    QTest::addColumn<bool>("throughThePanel");
    QTest::newRow("missing file") << "missing.wav" << 0 << 256 << "missing.wav\" cannot be used"
                                  << true;
    QTest::newRow("not a wave file") << "garbage.wav" << 0 << 256 << "RIFF" << true;
    QTest::newRow("negative delay") << "" << -1 << 256 << "delay" << false;
    QTest::newRow("buffer size the device lacks") << "" << 0 << 100 << "power of two" << false;
  }
  void unusableChoiceIsRefused() {
    QFETCH(QString, roomFile);
    QFETCH(int, delay);
    QFETCH(int, bufferSize);
    QFETCH(QString, message);
    QFETCH(bool, throughThePanel);
    const TDefaultDevice device;
    QTemporaryDir folder;
    std::ofstream(folder.filePath("garbage.wav").toStdString()) << "not a wave file";
    TSimulatedRoomChoice choice;
    if (!roomFile.isEmpty()) choice.RoomFile = folder.filePath(roomFile).toStdString();
    choice.Delay = delay;
    choice.BufferSize = bufferSize;
    try {
      WithRoomChoice(SimulatedLoopbackSettings(), choice);
      QFAIL("the choice was accepted");
    } catch (const std::exception& error) {
      QVERIFY2(QString(error.what()).contains(message), error.what());
    }
    if (!throughThePanel) return;

    // Through the panel: the reason is shown, the panel stays open, and
    // neither the device nor the settings file change.
    const TSettingsFile settings(folder.filePath("RUR.INI").toStdString());
    WriteSimulatedRoomChoice(settings, choice);
    TSimulatedDevicePanel panel(settings);
    QStringList errors;
    panel.ErrorBox = [&](const QString& Text) { errors << Text; };
    panel.show();
    panel.accept();
    QCOMPARE(errors.size(), 1);
    QVERIFY(panel.isVisible());
    QCOMPARE(SimulatedLoopbackSettings().BufferSize, TSimulatedLoopbackSettings{}.BufferSize);
    QVERIFY(SimulatedLoopbackSettings().Room.empty());
  }

  void panelShowsAndKeepsTheChoice() {
    const TDefaultDevice device;
    QTemporaryDir folder;
    const TSettingsFile settings(folder.filePath("RUR.INI").toStdString());
    const std::string roomFile = folder.filePath("room.wav").toStdString();
    // Two room channels: the second plays the first output into input 1.
    QVERIFY(WriteWithSndfile(roomFile, {0.25f, 1.0f, 0.5f, 0.0f}, 2));
    {
      TSimulatedDevicePanel panel(settings);
      // Nothing stored yet: the device's own settings.
      QCOMPARE(panel.findChild<QComboBox*>("CBBufferSize")->currentText(), QStringLiteral("256"));
      QCOMPARE(panel.findChild<QDoubleSpinBox*>("SENoise")->value(), -90.0);
      panel.findChild<QLineEdit*>("EdRoomFile")->setText(QString::fromStdString(roomFile));
      panel.findChild<QSpinBox*>("SEDelay")->setValue(7);
      panel.findChild<QDoubleSpinBox*>("SENoise")->setValue(-110.5);
      panel.findChild<QComboBox*>("CBBufferSize")->setCurrentText(QStringLiteral("2048"));
      QCOMPARE(panel.findChild<QSpinBox*>("SEChannels")->value(), 2);
      panel.findChild<QSpinBox*>("SEChannels")->setValue(5);
      panel.show();
      panel.accept();
      QVERIFY(!panel.isVisible());
    }
    QCOMPARE(SimulatedLoopbackSettings().Room, Delayed(7, {0.25f, 0.5f}));
    QCOMPARE(SimulatedLoopbackSettings().FurtherRoomChannels,
             std::vector<TSingleArray>{Delayed(7, {1.0f, 0.0f})});
    QCOMPARE(SimulatedLoopbackSettings().BufferSize, 2048);
    QCOMPARE(SimulatedLoopbackSettings().NoiseLevel, -110.5f);
    QCOMPARE(SimulatedLoopbackSettings().InputChannels, 5);
    QCOMPARE(SimulatedLoopbackSettings().OutputChannels, 5);
    QStringList stored = ReadIniWithPython(folder.filePath("RUR.INI"), "Simulated Loopback");
    stored.sort();
    QCOMPARE(stored,
             QStringList({"Buffer Size=2048", "Channels=5", "Noise Level=-110.5", "Room Delay=7",
                          "Room File=" + QString::fromStdString(roomFile)}));

    // The next start applies it before any driver is loaded, and the panel
    // shows it again.
    SetSimulatedLoopbackSettings(TSimulatedLoopbackSettings{});
    ApplyStoredSimulatedRoom(settings);
    QCOMPARE(SimulatedLoopbackSettings().Room, Delayed(7, {0.25f, 0.5f}));
    TSimulatedDevicePanel again(settings);
    QCOMPARE(again.findChild<QSpinBox*>("SEDelay")->value(), 7);
    QCOMPARE(again.findChild<QComboBox*>("CBBufferSize")->currentText(), QStringLiteral("2048"));
    QCOMPARE(again.findChild<QSpinBox*>("SEChannels")->value(), 5);

    // A room file that went away leaves the device as it was.
    QFile::remove(QString::fromStdString(roomFile));
    SetSimulatedLoopbackSettings(TSimulatedLoopbackSettings{});
    ApplyStoredSimulatedRoom(settings);
    QVERIFY(SimulatedLoopbackSettings().Room.empty());
    QCOMPARE(SimulatedLoopbackSettings().BufferSize, 256);
  }
};

ZEZAVO_WINDOW_TEST(TSimulatedDevicePanelTest);
#include "SimulatedDevicePanelTest.moc"
