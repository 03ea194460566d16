// The program's windows on a private JACK server (dummy backend, whose
// loopback ports give back what they get one period later): the JACK
// driver's control panel connects the measurement's channels, "Measure"
// finds the round trip and sets the additional latency, and a measurement
// through the loopback then gives a clean impulse at the start.
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

#include "JackTestServer.h"
#include "UserActions.h"
#include "WindowTests.h"
#include "app/ApplicationWindows.h"
#include "asio/AsioHost.h"
#include "asio/drivers/JackDriver.h"
#include "asio/drivers/JackSettings.h"
#include "signal/LevelConversions.h"
#include "support/SndfileOracle.h"

namespace {
constexpr int kWait = 120000; // ms: a bound against a hang, not a speed goal
constexpr int32_t kPeriod = 256;

std::string FileText(const std::string& Path) {
  std::ifstream in(Path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
} // namespace

class TJackWindowTest : public QObject {
  Q_OBJECT

private slots:
  void measurementThroughTheLoopback() {
    TJackTestServer server(kPeriod, "window");
    QVERIFY2(server.Ready(), FileText(server.Log()).c_str());
    TJackSettings jack;
    jack.ServerName = server.Name();
    SetJackSettings(jack);
    TJackTestClient client(server.Name());
    QVERIFY(client.Open());

    QTemporaryDir folder;
    auto windows = std::make_unique<TApplicationWindows>(folder.filePath("RUR.INI").toStdString());
    QStringList errors;
    TFmMain& window = windows->Main();
    TFmASIO& dialog = windows->Device();
    window.ErrorBox = [&](const QString& Message) { errors << Message; };
    QStringList warnings;
    window.WarningBox = [&](const QString& Message) { warnings << Message; };
    dialog.ErrorBox = [&](const QString& Message) { errors << Message; };
    // The measured round trip is offered; the user takes it.
    QStringList offered;
    dialog.QuestionBox = [&](const QString& Message) {
      offered << Message;
      return true;
    };
    window.show();
    TASIOHost& host = *window.ASIOHost();

    // "ASIO Setup": JACK; its control panel connects channel 1 through the
    // second loopback pair; "Measure" then offers the additional latency.
    bool connected = false;
    QTimer::singleShot(0, [&] {
      const TRejectOnExit closing{&dialog};
      Choose(Find<QComboBox>(&dialog, "CBDrivers"), QString::fromLatin1(kJackDriverName));
      QCOMPARE(QString::fromStdString(host.DriverName()), QString::fromLatin1(kJackDriverName));
      QTimer::singleShot(0, [&] {
        auto* panel = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        const TRejectOnExit closingPanel{panel};
        QVERIFY(panel);
        QCOMPARE(panel->windowTitle(), QStringLiteral("JACK Connections"));
        Choose(Find<QComboBox>(panel, "CBRecordFrom"), QStringLiteral("loopback:capture_2"));
        Choose(Find<QComboBox>(panel, "CBPlayInto"), QStringLiteral("loopback:playback_2"));
        QTest::mouseClick(Find<QDialogButtonBox>(panel, "Buttons")->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
      });
      QTest::mouseClick(Find<QPushButton>(&dialog, "BtControlPanel"), Qt::LeftButton);
      // The driver reconnects once the window's timer has serviced its
      // reset, and the channel lists say what the channels connect to.
      QTRY_COMPARE_WITH_TIMEOUT(Find<QComboBox>(&dialog, "CBInput")->itemText(0),
                                QStringLiteral("loopback:capture_2"), kWait);
      QTRY_COMPARE_WITH_TIMEOUT(Find<QComboBox>(&dialog, "CBOutput")->itemText(0),
                                QStringLiteral("loopback:playback_2"), kWait);
      // As the server sees it.
      QCOMPARE(client.Connections("zezavo:in_1"), std::vector<std::string>{"loopback:capture_2"});
      QCOMPARE(client.Connections("zezavo:out_1"), std::vector<std::string>{"loopback:playback_2"});
      connected = true;
      QTest::mouseClick(Find<QPushButton>(&dialog, "BtMeasure"), Qt::LeftButton);
      dialog.accept();
    });
    QTest::mouseClick(Find<QPushButton>(&window, "BtASIO"), Qt::LeftButton);
    QVERIFY(connected);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join("; ")));
    // The loopback gives the signal back one period later, whatever the
    // ports' latency ranges report.
    const int32_t reported = host.InputLatency() + host.OutputLatency();
    QCOMPARE(offered.size(), 1);
    QVERIFY2(
        offered[0].startsWith(QStringLiteral("The round trip measures %1 samples").arg(kPeriod)),
        qPrintable(offered[0]));
    QCOMPARE(dialog.AdditionalLatency(), kPeriod - reported);
    QCOMPARE(Find<QSpinBox>(&dialog, "SEAddLatency")->value(), kPeriod - reported);

    auto* size = Find<QComboBox>(&window, "CBSize");
    size->setCurrentIndex(size->findText(QStringLiteral("16384")));
    Find<QSpinBox>(&window, "SENoiseFloor")->setValue(0);
    Find<QSpinBox>(&window, "SEMaxLength")->setValue(1);
    auto* result = Find<QLineEdit>(&window, "FE_Result");
    result->setText(folder.filePath("jack?.wav"));
    auto* go = Find<QPushButton>(&window, "BtGo");
    // The dummy backend keeps real time: on a busy machine a take may be
    // spoiled by an xrun, which the window rightly reports and does not save;
    // such a take is measured again, a dozen times at most (several in a row
    // are common at a load near the core count).
    for (int take = 0;; ++take) {
      QVERIFY(go->isEnabled());
      errors.clear();
      QTest::mouseClick(go, Qt::LeftButton);
      QTRY_VERIFY_WITH_TIMEOUT(OffersStart(go), kWait);
      const bool xrun = errors.size() == 1 && errors[0].contains(QStringLiteral("(xrun)"));
      if (!xrun || take == 11) break;
    }
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join("; ")));
    // The full-scale sweep comes back at full scale: the gate says so.
    QTRY_COMPARE_WITH_TIMEOUT(warnings.size(), 1, kWait);
    QVERIFY2(warnings[0].contains("\n- Input 0 (") && warnings[0].contains(") clipped "),
             qPrintable(warnings[0]));

    // A clean impulse at the start: the loopback copies samples unchanged.
    const TSingleArray& response = window.IRTime().Channels().Items(0).ChannelData;
    QVERIFY(response.size() > 1000);
    QCOMPARE(response[0], DecibelToAmplitude(-0.1f));
    for (std::size_t i = 1; i < 1000; ++i)
      QVERIFY2(std::fabs(response[i]) < 1e-3f,
               qPrintable(QStringLiteral("sample %1: %2").arg(i).arg(response[i])));
    const TSndfileRead saved = ReadWithSndfile(folder.filePath("jack1.wav").toStdString());
    QCOMPARE(saved.Info.samplerate, 48000);
    QCOMPARE(saved.Info.frames, static_cast<sf_count_t>(response.size()));

    windows.reset();
    SetJackSettings({});
  }
};

ZEZAVO_WINDOW_TEST(TJackWindowTest);
#include "JackWindowTest.moc"
