// Whole measurements through the program's windows on the simulated device,
// driven as a user would: the driver, its room and the channels in the
// device dialog, a size and a result name with "?" in the main window,
// "Start >>", and wait. The device runs its own thread; the window's timer
// polls the engine, services the host and fires the stop timer.
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <fstream>
#include <memory>

#include "FigureLegends.h"
#include "UserActions.h"
#include "WindowTests.h"
#include "app/AnalysisPage.h"
#include "app/ApplicationWindows.h"
#include "app/InputChannelsButton.h"
#include "app/OutputChannelsButton.h"
#include "asio/AsioHost.h"
#include "asio/drivers/SimulatedLoopbackSettings.h"
#include "signal/LevelConversions.h"
#include "support/SndfileOracle.h"

namespace {
constexpr int kWait = 120000; // ms: a generous bound against a hang, not a speed goal

// The room's impulse response: its peak two samples in, two reflections.
const std::vector<float> kRoom{0.0f, 0.0f, 0.3f, 0.0f, -0.15f, 0.0f, 0.075f};
// Samples before the room's sound that the device does not report; the
// dialog's additional latency takes them off again.
constexpr int kRoomDelay = 40;

// The program with its settings file in a fresh folder, on the simulated
// device running as fast as the host takes its buffers.
class TProgramRig {
public:
  TProgramRig() {
    TSimulatedLoopbackSettings fast;
    fast.RealTime = false;
    SetSimulatedLoopbackSettings(fast);
  }
  ~TProgramRig() {
    Windows.reset();
    SetSimulatedLoopbackSettings(TSimulatedLoopbackSettings{});
  }
  QString InFolder(const QString& Name) const { return FFolder.filePath(Name); }
  void Store(const std::string& Text) const {
    std::ofstream(InFolder("RUR.INI").toStdString(), std::ios::binary) << Text;
  }
  TFmMain& Start() {
    Windows = std::make_unique<TApplicationWindows>(InFolder("RUR.INI").toStdString());
    Windows->Main().ErrorBox = [this](const QString& Message) { Errors << Message; };
    Windows->Main().WarningBox = [this](const QString& Message) { Warnings << Message; };
    Windows->Main().show();
    return Windows->Main();
  }
  TASIOHost& Host() { return *Windows->Main().ASIOHost(); }

  std::unique_ptr<TApplicationWindows> Windows;
  QStringList Errors, Warnings;

private:
  QTemporaryDir FFolder;
};
} // namespace

class TProgramMeasurementTest : public QObject {
  Q_OBJECT

private slots:
  void measurementAsAUserWould_data() {
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("attenuation");
    QTest::addColumn<bool>("normalize");
    QTest::addColumn<QString>("warning"); // the gate's, "" for none
    QTest::newRow("normalised") << 0.0 << 0.0 << true << "";
    // The room's answer doubled passes full scale.
    QTest::newRow("input gain +6 dB") << 6.0 << 0.0 << false << "Input 0 (Loopback In 1) clipped ";
    QTest::newRow("output attenuation -6 dB") << 0.0 << -6.0 << false << "";
  }
  void measurementAsAUserWould() {
    QFETCH(double, gain);
    QFETCH(double, attenuation);
    QFETCH(bool, normalize);
    QFETCH(QString, warning);
    TProgramRig rig;
    // Two channels: only the first is the room.
    const QString roomFile = rig.InFolder("room.wav");
    std::vector<float> interleaved;
    for (float sample : kRoom)
      interleaved.insert(interleaved.end(), {sample, 0.9f});
    QVERIFY(WriteWithSndfile(roomFile.toStdString(), interleaved, 2, 48000));
    // 24-bit results.
    rig.Store("[Program]\nFile Type=2\n");
    TFmMain& window = rig.Start();

    // "ASIO Setup": the driver, its control panel's room, the latency the
    // room adds, gain, attenuation and rate.
    TFmASIO& dialog = rig.Windows->Device();
    bool panelShown = false;
    QTimer::singleShot(0, [&] {
      const TRejectOnExit closing{&dialog};
      QCOMPARE(QApplication::activeModalWidget(), &dialog);
      Choose(Find<QComboBox>(&dialog, "CBDrivers"), QStringLiteral("Simulated Loopback"));
      QTimer::singleShot(0, [&] {
        auto* panel = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        const TRejectOnExit closingPanel{panel};
        QVERIFY(panel);
        QCOMPARE(panel->windowTitle(), QStringLiteral("Simulated Loopback"));
        panelShown = true;
        Type(Find<QLineEdit>(panel, "EdRoomFile"), roomFile);
        Type(Find<QSpinBox>(panel, "SEDelay"), QString::number(kRoomDelay));
        Type(Find<QDoubleSpinBox>(panel, "SENoise"), QStringLiteral("-100"));
        Choose(Find<QComboBox>(panel, "CBBufferSize"), QStringLiteral("512"));
        QTest::mouseClick(Find<QDialogButtonBox>(panel, "Buttons")->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
      });
      QTest::mouseClick(Find<QPushButton>(&dialog, "BtControlPanel"), Qt::LeftButton);
      Type(Find<QSpinBox>(&dialog, "SEAddLatency"), QString::number(kRoomDelay));
      Type(Find<QDoubleSpinBox>(&dialog, "SEGain"), QString::number(gain));
      Type(Find<QDoubleSpinBox>(&dialog, "SEAttn"), QString::number(attenuation));
      Type(Find<QSpinBox>(&dialog, "SESampleRate"), QStringLiteral("48000"));
      dialog.accept();
    });
    QTest::mouseClick(Find<QPushButton>(&window, "BtASIO"), Qt::LeftButton);
    QVERIFY(panelShown);
    QVERIFY(dialog.DeviceSelected());
    // The device takes its new settings when the window's timer has
    // serviced its reset.
    QTRY_COMPARE_WITH_TIMEOUT(rig.Host().BufferSize(), 512, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(rig.Host().SampleRate(), 48000.0, kWait);
    // The typed rate asks the reloaded device for another reset; let the
    // window's timer carry out every request before the measurement starts,
    // as a user's pause would, instead of racing it.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.Host().ServiceDriverRequests(), kWait);

    auto* size = Find<QComboBox>(&window, "CBSize");
    size->setCurrentIndex(size->findText(QStringLiteral("16384")));
    Find<QSpinBox>(&window, "SENoiseFloor")->setValue(1);
    Find<QSpinBox>(&window, "SEMaxLength")->setValue(5);
    Find<QSpinBox>(&window, "SEReps")->setValue(2);
    Find<QCheckBox>(&window, "CBNormalize")->setChecked(normalize);
    Type(Find<QLineEdit>(&window, "FE_Result"), rig.InFolder("ir?.wav"));
    auto* go = Find<QPushButton>(&window, "BtGo");
    QVERIFY(go->isEnabled());

    QSignalSpy status(&window, &TFmMain::StatusChanged);
    QTest::mouseClick(go, Qt::LeftButton);
    QCOMPARE(go->text(), QStringLiteral("Stop"));
    QTRY_VERIFY_WITH_TIMEOUT(OffersStart(go), kWait);
    QVERIFY2(rig.Errors.isEmpty(), qPrintable(rig.Errors.join("; ")));
    // The quality gate's say, after "Done!" (posted to the window).
    QCoreApplication::sendPostedEvents();
    if (warning.isEmpty()) {
      QVERIFY2(rig.Warnings.isEmpty(), qPrintable(rig.Warnings.join("; ")));
    } else {
      QTRY_COMPARE_WITH_TIMEOUT(rig.Warnings.size(), 1, kWait);
      QVERIFY2(rig.Warnings[0].contains("\n- " + warning), qPrintable(rig.Warnings[0]));
    }
    QVERIFY(!rig.Host().Active());

    QStringList texts;
    for (const QList<QVariant>& signal : status)
      texts << signal.at(0).toString();
    QStringList expected{"Noisefloor Measurement", "<noise>", "Repetition: 1", "Repetition: 2",
                         "Deconvolution in Progress... "};
    if (normalize) expected << "Normalizing...";
    expected << "Saving... "
             << "Done!";
    QCOMPARE(texts.size(), expected.size());
    QVERIFY2(QRegularExpression(R"(^RMS: -\d+(\.\d+)?dB Peak: -\d+(\.\d+)?dB$)")
                 .match(texts[1])
                 .hasMatch(),
             qPrintable(texts[1]));
    texts[1] = "<noise>";
    QCOMPARE(texts, expected);

    // The Impulse Response page holds the room, aligned by the additional
    // latency, scaled by gain and attenuation (or normalised to -0.1 dBFS).
    const TTimeDomain& ir = window.IRTime();
    QVERIFY(ir.Channels().Items(0).Visible());
    const TFrame length = ir.MaximumTime();
    QCOMPARE(length, window.TimeDomain().MaximumTime() - 16384);
    const TSingleArray& response = ir.Channels().Items(0).ChannelData;
    const double scale = normalize ? DecibelToAmplitude(-0.1f) / kRoom[2]
                                   : std::pow(10.0, (gain + attenuation) / 20.0);
    for (std::size_t i = 0; i < 2000; ++i) {
      const double wanted = i < kRoom.size() ? scale * kRoom[i] : 0.0;
      QVERIFY2(
          std::fabs(response[i] - wanted) < 1e-4 * scale * kRoom[2],
          qPrintable(QStringLiteral("sample %1: %2, not %3").arg(i).arg(response[i]).arg(wanted)));
    }
    if (normalize) {
      float peak = 0.0f;
      for (float sample : response)
        peak = std::max(peak, std::fabs(sample));
      QCOMPARE(peak, DecibelToAmplitude(-0.1f));
    }

    // The file, as libsndfile reads it: mono, the device's rate, 24 bits,
    // the response's length and samples.
    const TSndfileRead saved = ReadWithSndfile(rig.InFolder("ir1.wav").toStdString());
    QCOMPARE(saved.Info.channels, 1);
    QCOMPARE(saved.Info.samplerate, 48000);
    QCOMPARE(saved.Info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    QCOMPARE(saved.Info.frames, static_cast<sf_count_t>(length));
    for (std::size_t i = 0; i < saved.Samples.size(); ++i)
      if (std::fabs(saved.Samples[i] - response[i]) > 1.0f / 8388607.0f * 1.01f)
        QFAIL(qPrintable(QStringLiteral("saved sample %1 is %2, the response %3")
                             .arg(i)
                             .arg(saved.Samples[i])
                             .arg(response[i])));
  }

  // The "+" menu offers as timing reference only inputs that hear the
  // output: on the simulated device those of a room of several channels
  // (never the measured first input), and says what a reference needs.
  void referenceChoicesAreInputsThatHearTheOutput_data() {
    QTest::addColumn<int>("roomChannels");
    QTest::addColumn<QList<bool>>("offered"); // In 1 ... In 4
    QTest::newRow("one-channel room") << 1 << QList<bool>{false, false, false, false};
    QTest::newRow("three-channel room") << 3 << QList<bool>{false, true, true, false};
  }
  void referenceChoicesAreInputsThatHearTheOutput() {
    QFETCH(int, roomChannels);
    QFETCH(QList<bool>, offered);
    TProgramRig rig;
    std::string room;
    if (roomChannels > 1) {
      const QString file = rig.InFolder("rooms.wav");
      std::vector<float> interleaved(kRoom.size() * static_cast<std::size_t>(roomChannels), 0.0f);
      for (int c = 0; c < roomChannels; ++c)
        interleaved[static_cast<std::size_t>(c)] = 0.5f;
      QVERIFY(WriteWithSndfile(file.toStdString(), interleaved, roomChannels, 44100));
      room = "Room File=" + file.toStdString() + "\n";
    }
    rig.Store("[Setup]\nASIO Driver=0\n[Simulated Loopback]\nChannels=4\n" + room);
    rig.Start();
    QMenu* menu = Find<TInputChannelsButton>(&rig.Windows->Device(), "BtInputs")->ChoiceMenu();
    for (int i = 0; i < 4; ++i) {
      QAction* reference = MenuItem(menu, QStringLiteral("Loopback In %1").arg(i + 1), 1);
      QCOMPARE(reference->isEnabled(), offered[i]);
    }
    QVERIFY(MenuItem(menu, QStringLiteral("None"))->isEnabled());
    QVERIFY(MenuItem(menu, QStringLiteral("A reference needs a loop-back; here, a room file of "
                                          "several channels (\"Control Panel\")")));
  }

  // Three inputs and a timing reference chosen beside the input list: the
  // room's channels 0 and 1 each come back at their own flight time, though
  // the device delays by more than it reports and the dialog adds nothing;
  // input 3, which hears no output, is recorded too and the gate says it is
  // silent, after "Done!".
  void severalInputsWithATimingReference() {
    TProgramRig rig;
    const std::vector<float> second{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.2f, 0.1f};
    const QString roomFile = rig.InFolder("rooms.wav");
    std::vector<float> interleaved;
    for (std::size_t i = 0; i < kRoom.size(); ++i)
      interleaved.insert(interleaved.end(), {kRoom[i], second[i], i == 0 ? 0.5f : 0.0f});
    QVERIFY(WriteWithSndfile(roomFile.toStdString(), interleaved, 3, 44100));
    TFmMain& window = rig.Start();
    TFmASIO& dialog = rig.Windows->Device();
    QTimer::singleShot(0, [&] {
      const TRejectOnExit closing{&dialog};
      Choose(Find<QComboBox>(&dialog, "CBDrivers"), QStringLiteral("Simulated Loopback"));
      QTimer::singleShot(0, [&] {
        auto* panel = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        const TRejectOnExit closingPanel{panel};
        QVERIFY(panel);
        Type(Find<QLineEdit>(panel, "EdRoomFile"), roomFile);
        Type(Find<QSpinBox>(panel, "SEDelay"), QString::number(kRoomDelay));
        Type(Find<QDoubleSpinBox>(panel, "SENoise"), QStringLiteral("-100"));
        Type(Find<QSpinBox>(panel, "SEChannels"), QStringLiteral("4"));
        QTest::mouseClick(Find<QDialogButtonBox>(panel, "Buttons")->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
      });
      QTest::mouseClick(Find<QPushButton>(&dialog, "BtControlPanel"), Qt::LeftButton);
      dialog.accept();
    });
    QTest::mouseClick(Find<QPushButton>(&window, "BtASIO"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(rig.Host().InputChannels(), 4, kWait);
    // The menu beside the input list, once the device has its channels.
    QTimer::singleShot(0, [&] {
      const TRejectOnExit closing{&dialog};
      QMenu* menu = Find<TInputChannelsButton>(&dialog, "BtInputs")->ChoiceMenu();
      MenuItem(menu, QStringLiteral("Loopback In 2"))->trigger();
      MenuItem(menu, QStringLiteral("Loopback In 4"))->trigger();
      MenuItem(menu, QStringLiteral("Loopback In 3"), 1)->trigger(); // the reference's
      dialog.accept();
    });
    QTest::mouseClick(Find<QPushButton>(&window, "BtASIO"), Qt::LeftButton);
    QCOMPARE(dialog.ExtraInputs(), (std::vector<int32_t>{1, 3}));
    QCOMPARE(dialog.ReferenceInput(), 2);

    auto* size = Find<QComboBox>(&window, "CBSize");
    size->setCurrentIndex(size->findText(QStringLiteral("16384")));
    Find<QSpinBox>(&window, "SENoiseFloor")->setValue(0);
    Find<QCheckBox>(&window, "CBNormalize")->setChecked(false);
    Find<QComboBox>(&window, "CBType")->setCurrentIndex(0);
    Type(Find<QLineEdit>(&window, "FE_Result"), rig.InFolder("multi?.wav"));
    QSignalSpy status(&window, &TFmMain::StatusChanged);
    auto* go = Find<QPushButton>(&window, "BtGo");
    QTest::mouseClick(go, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(OffersStart(go), kWait);
    QVERIFY2(rig.Errors.isEmpty(), qPrintable(rig.Errors.join("; ")));
    QTRY_COMPARE_WITH_TIMEOUT(rig.Warnings.size(), 1, kWait);
    QVERIFY2(
        rig.Warnings[0].contains("\n- Input 3 (Loopback In 4) recorded nothing above -80 dBFS"),
        qPrintable(rig.Warnings[0]));
    QCOMPARE(status.last().at(0).toString(), QStringLiteral("Done!"));

    // Inputs 0, 1 and 3, each at its true delay, each shown.
    const TTimeDomain& ir = window.IRTime();
    QCOMPARE(ir.Channels().Count(), 3);
    const std::vector<float>* truths[] = {&kRoom, &second, nullptr};
    for (int32_t c = 0; c < 3; ++c) {
      QVERIFY(ir.Channels().Items(c).Visible());
      QVERIFY(ir.Channels().Items(c).Alpha() > 0);
      const TSingleArray& response = ir.Channels().Items(c).ChannelData;
      for (std::size_t i = 0; i < 200; ++i) {
        const double wanted = truths[c] && i < truths[c]->size() ? (*truths[c])[i] : 0.0;
        QVERIFY2(std::fabs(response[i] - wanted) < 1e-4,
                 qPrintable(QStringLiteral("channel %1, sample %2: %3, not %4")
                                .arg(c)
                                .arg(i)
                                .arg(response[i])
                                .arg(wanted)));
      }
    }
    QCOMPARE(window.TimeDomain().Channels().Count(), 4);
    const TSndfileRead saved = ReadWithSndfile(rig.InFolder("multi1.wav").toStdString());
    QCOMPARE(saved.Info.channels, 3);
    QCOMPARE(saved.Info.frames, static_cast<sf_count_t>(ir.MaximumTime()));

    // The smoothed view and the Analysis page show the channel chosen, named
    // as the messages name it.
    auto* channel = Find<QComboBox>(&window, "CBIRChannel");
    QVERIFY(!channel->isHidden());
    QCOMPARE(Lines(channel), QStringList({"input 0 (Loopback In 1)", "input 1 (Loopback In 2)",
                                          "input 3 (Loopback In 4)"}));
    QTest::mouseClick(Find<QRadioButton>(&window, "RBIRMagnitude"), Qt::LeftButton);
    TAnalysisPage& page = window.AnalysisPage();
    TFrame onsets[2] = {-1, -1};
    for (int c : {1, 2, 0}) {
      channel->setCurrentIndex(c);
      const std::string label = channel->itemText(c).toStdString();
      const std::string legend = ResponseFigureLegend(window);
      QVERIFY2(legend.starts_with(rig.InFolder("multi1.wav").toStdString() + ", " + label),
               legend.c_str());
      QTRY_VERIFY_WITH_TIMEOUT(!page.Analysing(), kWait);
      if (c == 2) continue; // silence: no figures worth checking
      // The room's own channel: the second room's peak comes 3 samples
      // after the first's, and so does its onset.
      QVERIFY(page.Analysis());
      onsets[c] = page.Analysis()->Onset;
      QVERIFY2(DecayFigureLegend(window).starts_with("multi1.wav, " + label),
               DecayFigureLegend(window).c_str());
    }
    QCOMPARE(onsets[1] - onsets[0], TFrame{3});
  }

  // Two outputs in one run, chosen beside the output list and kept in the
  // settings file: output k plays into input k, so each result holds its
  // response in its own channel. Both are saved, under one number, and the
  // list beside the channel list shows the last, then the first.
  void severalOutputsInOneRun() {
    TProgramRig rig;
    rig.Store("[Setup]\nASIO Driver=0\nFurther Inputs=1\nFurther Outputs=1\n");
    TFmMain& window = rig.Start();
    TFmASIO& dialog = rig.Windows->Device();
    QCOMPARE(dialog.ExtraOutputs(), (std::vector<int32_t>{1}));
    QMenu* menu = Find<TOutputChannelsButton>(&dialog, "BtOutputs")->ChoiceMenu();
    QVERIFY(MenuItem(menu, QStringLiteral("Loopback Out 2"))->isChecked());
    QVERIFY(!MenuItem(menu, QStringLiteral("Loopback Out 1"))->isEnabled());

    auto* size = Find<QComboBox>(&window, "CBSize");
    size->setCurrentIndex(size->findText(QStringLiteral("16384")));
    Find<QSpinBox>(&window, "SENoiseFloor")->setValue(0);
    Find<QComboBox>(&window, "CBType")->setCurrentIndex(0);
    Type(Find<QLineEdit>(&window, "FE_Result"), rig.InFolder("pair?.wav"));
    auto* go = Find<QPushButton>(&window, "BtGo");
    QTest::mouseClick(go, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(OffersStart(go), kWait);
    QVERIFY2(rig.Errors.isEmpty(), qPrintable(rig.Errors.join("; ")));
    for (const char* name : {"pair1-o0.wav", "pair1-o1.wav"})
      QCOMPARE(ReadWithSndfile(rig.InFolder(name).toStdString()).Info.channels, 2);
    QVERIFY(!QFileInfo::exists(rig.InFolder("pair1.wav")));

    auto* shown = Find<QComboBox>(&window, "CBIROutput");
    QVERIFY(!shown->isHidden());
    QCOMPARE(Lines(shown), QStringList({"output 0", "output 1"}));
    QCOMPARE(shown->currentIndex(), 1);
    // Beside the channel list, not over it.
    auto* channel = Find<QComboBox>(&window, "CBIRChannel");
    QVERIFY(!channel->isHidden());
    QVERIFY(shown->geometry().right() < channel->geometry().left());
    const auto louder = [&window] {
      const TTimeDomain& ir = window.IRTime();
      float peaks[2] = {0, 0};
      for (int c = 0; c < 2; ++c)
        for (float v : ir.Channels().Items(c).ChannelData)
          peaks[c] = std::max(peaks[c], std::fabs(v));
      return peaks[0] > 100 * peaks[1] ? 0 : peaks[1] > 100 * peaks[0] ? 1 : -1;
    };
    QCOMPARE(louder(), 1);
    shown->setCurrentIndex(0);
    QCOMPARE(louder(), 0);
    // The next run takes the next number for the whole set.
    QTest::mouseClick(go, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(OffersStart(go), kWait);
    QVERIFY(QFileInfo::exists(rig.InFolder("pair2-o0.wav")));
    QVERIFY(QFileInfo::exists(rig.InFolder("pair2-o1.wav")));
    // Closing the dialog stores the further output.
    rig.Windows.reset();
    std::ifstream settings(rig.InFolder("RUR.INI").toStdString());
    const std::string text((std::istreambuf_iterator<char>(settings)), {});
    QVERIFY(text.find("Further Outputs=1") != std::string::npos);
  }
};

ZEZAVO_WINDOW_TEST(TProgramMeasurementTest);
#include "ProgramMeasurementTest.moc"
