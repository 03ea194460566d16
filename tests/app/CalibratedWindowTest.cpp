// The window's calibrated levels: the device dialog's microphone file and
// full-scale level per device and input (stored in the settings file, the
// file checked as it is chosen, the calibrator checked as `calibrate`
// checks it), and a measurement through the program's windows that divides
// the input's microphone out and records its full scale.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <fstream>
#include <numbers>

#include "DialogRig.h"
#include "UserActions.h"
#include "WindowTests.h"
#include "app/ApplicationWindows.h"
#include "app/InputCalibrationPanel.h"
#include "app/InputChannelsButton.h"
#include "asio/drivers/SimulatedLoopbackSettings.h"
#include "support/PythonOracle.h"
#include "support/SndfileOracle.h"

Q_DECLARE_METATYPE(std::vector<float>)

namespace {
constexpr int kWait = 120000; // ms: a bound against a hang, not a speed goal
constexpr double kRate = 48000;

void WriteText(const QString& Path, const std::string& Text) {
  std::ofstream(Path.toStdString(), std::ios::binary) << Text;
}

// Seconds of sines (frequency, peak) summed at kRate.
TSingleArray Tones(std::initializer_list<std::pair<double, double>> Sines, double Seconds = 5) {
  TSingleArray samples(static_cast<std::size_t>(Seconds * kRate), 0.0f);
  for (std::size_t n = 0; n < samples.size(); ++n)
    for (const auto& [hz, peak] : Sines)
      samples[n] += static_cast<float>(peak * std::sin(2 * std::numbers::pi * hz * n / kRate));
  return samples;
}

// A log sweep 100 Hz ... 10 kHz at half scale.
TSingleArray Sweep() {
  TSingleArray samples(static_cast<std::size_t>(5 * kRate));
  const double t = 5, k = std::log(100.0);
  for (std::size_t n = 0; n < samples.size(); ++n) {
    const double s = n / kRate;
    samples[n] = static_cast<float>(
        0.5 * std::sin(2 * std::numbers::pi * 100 * t / k * (std::exp(s / t * k) - 1)));
  }
  return samples;
}

// The dialog on the scripted "Alpha" with its panel's boxes answered.
struct TCalibrationRig : TOpenDialog {
  TCalibrationRig() {
    Dialog->ErrorBox = [this](const QString& Message) { Errors << Message; };
    Panel().InfoBox = [this](const QString& Message) { Infos << Message; };
    Panel().ChooseFile = [this]() -> std::optional<QString> { return Chosen; };
    Panel().AskLevel = [this]() -> std::optional<double> { return Level; };
  }
  TInputCalibrationPanel& Panel() { return Dialog->CalibrationPanel(); }
  QString Path(const char* Name) const { return Folder.filePath(QLatin1String(Name)); }
  QStringList Stored() const {
    return ReadIniWithPython(Folder.filePath("RUR.INI"), QStringLiteral("Calibration"));
  }
  template <typename Widget>
  Widget* Find(const char* Name) {
    return ::Find<Widget>(Dialog.get(), Name);
  }
  void Click(const char* Button) { QTest::mouseClick(Find<QPushButton>(Button), Qt::LeftButton); }
  QString FullScale() { return Find<QLabel>("LbFullScale")->text(); }

  std::optional<QString> Chosen;
  std::optional<double> Level = 94;
  QStringList Errors, Infos;
};

// The program on the simulated device, fast, its settings file in a folder.
struct TProgramCalibrationRig {
  TProgramCalibrationRig() {
    TSimulatedLoopbackSettings fast;
    fast.RealTime = false;
    SetSimulatedLoopbackSettings(fast);
  }
  ~TProgramCalibrationRig() {
    Windows.reset();
    SetSimulatedLoopbackSettings(TSimulatedLoopbackSettings{});
  }
  QString InFolder(const char* Name) const { return Folder.filePath(QLatin1String(Name)); }
  TFmMain& Start(const std::string& Settings) {
    WriteText(InFolder("RUR.INI"), Settings);
    Windows = std::make_unique<TApplicationWindows>(InFolder("RUR.INI").toStdString());
    Windows->Main().ErrorBox = [this](const QString& Message) { Errors << Message; };
    Windows->Main().WarningBox = [](const QString&) {};
    Windows->Device().ErrorBox = [this](const QString& Message) { Errors << Message; };
    Windows->Device().CalibrationPanel().InfoBox = [](const QString&) {};
    Windows->Device().CalibrationPanel().AskLevel = [] { return std::optional<double>(94); };
    Windows->Main().show();
    return Windows->Main();
  }
  // Measures into Name with the size, noise time and normalising given.
  void Measure(const char* Name, int NoiseSeconds) {
    TFmMain& window = Windows->Main();
    auto* size = Find<QComboBox>(&window, "CBSize");
    size->setCurrentIndex(size->findText(QStringLiteral("16384")));
    Find<QComboBox>(&window, "CBType")->setCurrentIndex(0);
    Find<QSpinBox>(&window, "SENoiseFloor")->setValue(NoiseSeconds);
    Find<QSpinBox>(&window, "SEReps")->setValue(1);
    Find<QCheckBox>(&window, "CBNormalize")->setChecked(false);
    Type(Find<QLineEdit>(&window, "FE_Result"), InFolder(Name));
    auto* go = Find<QPushButton>(&window, "BtGo");
    QTest::mouseClick(go, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(OffersStart(go), kWait);
  }

  QTemporaryDir Folder;
  std::unique_ptr<TApplicationWindows> Windows;
  QStringList Errors;
};

// The A-weighting of IEC 61672-1 at Hz, dB, from its poles.
double AWeighting(double Hz) {
  const double f2 = Hz * Hz;
  const double ra = 12194.0 * 12194.0 * f2 * f2 /
                    ((f2 + 20.6 * 20.6) * std::sqrt((f2 + 107.7 * 107.7) * (f2 + 737.9 * 737.9)) *
                     (f2 + 12194.0 * 12194.0));
  return 20 * std::log10(ra) + 2.0;
}

// What "zezavo-cli info" says of File.
QString InfoOf(const QString& File) {
  QProcess cli;
  cli.start(QStringLiteral(ZEZAVO_CLI), {QStringLiteral("info"), File});
  cli.waitForFinished(kWait);
  return QString::fromUtf8(cli.readAllStandardOutput());
}
} // namespace

class TCalibratedWindowTest : public QObject {
  Q_OBJECT

private slots:
  // A file chosen for an input stays with that input of that driver, in
  // the settings file, and shows what its header says; another input, or
  // the dialog opened again, shows its own; Clear forgets it.
  void microphoneFilePerInput() {
    TCalibrationRig rig;
    WriteText(rig.Path("mic.txt"), "\"Sens Factor =-1.378dB, SERNO: 7000001\"\n"
                                   "20 -3.0\n1000 0.0\n20000 6.0\n");
    rig.Chosen = rig.Path("mic.txt");
    rig.Click("BtMicCal");
    QVERIFY2(rig.Errors.isEmpty(), qPrintable(rig.Errors.join("; ")));
    QCOMPARE(rig.Find<QLineEdit>("EdMicCal")->text(), rig.Path("mic.txt"));
    const QString summary = rig.Find<QLabel>("LbMicCal")->toolTip();
    QVERIFY2(summary.contains("3 points, 20 to 20000 Hz, minimum phase"), qPrintable(summary));
    QVERIFY2(summary.contains("header: \"Sens Factor =-1.378dB, SERNO: 7000001\""),
             qPrintable(summary));
    QCOMPARE(rig.Stored(), QStringList{"Alpha Input 0 Mic Cal=" + rig.Path("mic.txt")});
    QCOMPARE(rig.Dialog->InputCalibration(0).MicCalFile, rig.Path("mic.txt").toStdString());
    QCOMPARE(rig.Dialog->InputCalibration(1).MicCalFile, std::string());

    Choose(rig.Find<QComboBox>("CBInput"), QStringLiteral("In 1"));
    QCOMPARE(rig.Find<QLineEdit>("EdMicCal")->text(), QString());
    QVERIFY(!rig.Find<QPushButton>("BtMicCalClear")->isEnabled());
    Choose(rig.Find<QComboBox>("CBInput"), QStringLiteral("In 0"));
    QCOMPARE(rig.Find<QLineEdit>("EdMicCal")->text(), rig.Path("mic.txt"));

    rig.Dialog = std::make_unique<TFmASIO>(rig.Host, rig.Path("RUR.INI").toStdString());
    QCOMPARE(::Find<QLineEdit>(rig.Dialog.get(), "EdMicCal")->text(), rig.Path("mic.txt"));
    QTest::mouseClick(::Find<QPushButton>(rig.Dialog.get(), "BtMicCalClear"), Qt::LeftButton);
    QCOMPARE(::Find<QLineEdit>(rig.Dialog.get(), "EdMicCal")->text(), QString());
    QCOMPARE(rig.Dialog->InputCalibration(0), TInputCalibration{});
  }

  // A file that is no calibration is refused as it is chosen, naming its
  // line, and what was stored stays.
  void refusedMicrophoneFile_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("says");
    QTest::newRow("no points") << "\"header only\"\n* comment\n"
                               << "holds no point";
    QTest::newRow("not increasing") << "100 0\n1000 1\n500 2\n"
                                    << "line 3";
    QTest::newRow("not finite") << "100 0\n1000 nan\n"
                                << "line 2";
  }
  void refusedMicrophoneFile() {
    QFETCH(QString, text);
    QFETCH(QString, says);
    TCalibrationRig rig;
    WriteText(rig.Path("good.txt"), "100 0\n1000 1\n");
    rig.Chosen = rig.Path("good.txt");
    rig.Click("BtMicCal");
    WriteText(rig.Path("bad.txt"), text.toStdString());
    rig.Chosen = rig.Path("bad.txt");
    rig.Click("BtMicCal");
    QCOMPARE(rig.Errors.size(), 1);
    QVERIFY2(rig.Errors[0].contains(says), qPrintable(rig.Errors[0]));
    QCOMPARE(rig.Find<QLineEdit>("EdMicCal")->text(), rig.Path("good.txt"));
    QCOMPARE(rig.Stored(), QStringList{"Alpha Input 0 Mic Cal=" + rig.Path("good.txt")});
  }

  // "Calibrate...": the level asked less the tone's peak in dBFS of the
  // input as the measurement scales it (the digital gain), stored for the
  // driver's input; a recording that is no calibrator's tone is refused
  // with what was heard, and the stored level stays.
  void calibrateFromTheRecording_data() {
    QTest::addColumn<TSingleArray>("recording");
    QTest::addColumn<double>("level");
    QTest::addColumn<double>("gain"); // dB
    QTest::addColumn<double>("expected");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("-20 dBFS at 94") << Tones({{1000, 0.1}}) << 94.0 << 0.0 << 114.0 << "";
    QTest::newRow("-40 dBFS at 114") << Tones({{1000, 0.01}}) << 114.0 << 0.0 << 154.0 << "";
    QTest::newRow("1020 Hz, -6 dBFS")
        << Tones({{1020, 0.5}}) << 94.0 << 0.0 << 94 - 20 * std::log10(0.5) << "";
    QTest::newRow("+6 dB digital gain")
        << Tones({{1000, 0.1}}) << 94.0 << 6.0 << 94 - (-20 + 6.0) << "";
    QTest::newRow("two tones") << Tones({{1000, 0.1}, {3000, 0.05}}) << 94.0 << 0.0 << 0.0
                               << "not alone";
    QTest::newRow("silence") << TSingleArray(240000, 0.0f) << 94.0 << 0.0 << 0.0 << "silent";
    QTest::newRow("a sweep") << Sweep() << 94.0 << 0.0 << 0.0 << "is not calibrated: ";
  }
  void calibrateFromTheRecording() {
    QFETCH(TSingleArray, recording);
    QFETCH(double, level);
    QFETCH(double, gain);
    QFETCH(double, expected);
    QFETCH(QString, refusal);
    TCalibrationRig rig;
    QVERIFY(rig.Find<QPushButton>("BtCalibrate")->isHidden());
    double askedSeconds = 0;
    rig.Dialog->SetCalibratorRecorder([&](double Seconds) {
      askedSeconds = Seconds;
      return TCalibratorRecording{recording, kRate};
    });
    QVERIFY(!rig.Find<QPushButton>("BtCalibrate")->isHidden());
    ::Type(rig.Find<QDoubleSpinBox>("SEGain"), QString::number(gain));
    // A level stored before, which a refusal keeps.
    WriteInputFullScale(TSettingsFile(rig.Path("RUR.INI").toStdString()), "Alpha", 0, 100.5);
    rig.Level = level;
    rig.Click("BtCalibrate");
    QCOMPARE(askedSeconds, kCalibratorRecordSeconds);
    const std::optional<double> stored = rig.Dialog->InputCalibration(0).FullScaleDbSpl;
    QVERIFY(stored);
    if (!refusal.isEmpty()) {
      QCOMPARE(rig.Errors.size(), 1);
      QVERIFY2(rig.Errors[0].startsWith("Input 0 (In 0) is not calibrated: "),
               qPrintable(rig.Errors[0]));
      QVERIFY2(rig.Errors[0].contains(refusal), qPrintable(rig.Errors[0]));
      QCOMPARE(*stored, 100.5);
      return;
    }
    QVERIFY2(rig.Errors.isEmpty(), qPrintable(rig.Errors.join("; ")));
    QVERIFY2(std::fabs(*stored - expected) < 0.01,
             qPrintable(QStringLiteral("%1, not %2").arg(*stored).arg(expected)));
    QCOMPARE(rig.FullScale(), QString::number(expected, 'f', 1) + " dB SPL");
    QCOMPARE(rig.Infos.size(), 1);
    QVERIFY2(rig.Infos[0].startsWith(
                 QStringLiteral("Input 0 (In 0): full scale %1 dB SPL.").arg(expected, 0, 'f', 1)),
             qPrintable(rig.Infos[0]));
    // Per input and driver: the other input has none.
    QVERIFY(!rig.Dialog->InputCalibration(1).FullScaleDbSpl);
    Choose(rig.Find<QComboBox>("CBInput"), QStringLiteral("In 1"));
    QCOMPARE(rig.FullScale(), QStringLiteral("not calibrated"));
    rig.Click("BtFullScaleClear"); // disabled: nothing to clear
    Choose(rig.Find<QComboBox>("CBInput"), QStringLiteral("In 0"));
    rig.Click("BtFullScaleClear");
    QVERIFY(!rig.Dialog->InputCalibration(0).FullScaleDbSpl);
  }

  // A recording that fails says why, and nothing is stored.
  void aFailedRecordingSaysWhy() {
    TCalibrationRig rig;
    rig.Dialog->SetCalibratorRecorder(
        [](double) -> TCalibratorRecording { throw std::runtime_error("The device stopped."); });
    rig.Click("BtCalibrate");
    QCOMPARE(rig.Errors, QStringList{"The device stopped."});
    QVERIFY(!rig.Dialog->InputCalibration(0).FullScaleDbSpl);
    // Cancelling the level's question records nothing.
    bool recorded = false;
    rig.Dialog->SetCalibratorRecorder([&](double) {
      recorded = true;
      return TCalibratorRecording{};
    });
    rig.Level.reset();
    rig.Click("BtCalibrate");
    QVERIFY(!recorded);
  }

  // "Calibrate..." on the simulated device playing a calibrator's tone of
  // -26 dBFS peak stores 94 + 26 dB SPL for its first input.
  void calibrateOnTheSimulatedDevice() {
    TProgramCalibrationRig rig;
    TSimulatedLoopbackSettings calibrator = SimulatedLoopbackSettings();
    calibrator.InputTone = TSimulatedLoopbackSettings::TInputTone{1000, -26};
    calibrator.NoiseLevel = -120;
    SetSimulatedLoopbackSettings(calibrator);
    rig.Start("[Setup]\nASIO Driver=0\n");
    TFmASIO& dialog = rig.Windows->Device();
    QTest::mouseClick(Find<QPushButton>(&dialog, "BtCalibrate"), Qt::LeftButton);
    QVERIFY2(rig.Errors.isEmpty(), qPrintable(rig.Errors.join("; ")));
    const std::optional<double> stored = dialog.InputCalibration(0).FullScaleDbSpl;
    QVERIFY(stored);
    QVERIFY2(std::fabs(*stored - 120) < 0.01, qPrintable(QString::number(*stored)));
    QCOMPARE(Find<QLabel>(&dialog, "LbFullScale")->text(), QStringLiteral("120.0 dB SPL"));
    const QStringList keys =
        ReadIniWithPython(rig.InFolder("RUR.INI"), QStringLiteral("Calibration"));
    QCOMPARE(keys.size(), 1);
    QVERIFY2(keys[0].startsWith("Simulated Loopback Input 0 Full Scale=1"), qPrintable(keys[0]));
  }

  // The Noisefloor page's "Levels" list the noise floor of the take: the
  // simulated device's uniform noise of peak p (power p^2/3, white) gives,
  // re a full-scale sine and plus the input's full scale, 10 lg(2 p^2/3 B /
  // (fs/2)) in an octave of bandwidth B = fc / sqrt 2 and the A-weighted
  // integral over the band for LAeq; within the spread of a noise estimate
  // (4.34 / sqrt(B T) dB) and the filters' own 0.3 dB. The result's record
  // holds the same.
  void theNoisefloorPageListsTheLevels_data() {
    QTest::addColumn<QString>("fullScale"); // "" for none
    QTest::newRow("calibrated") << "120";
    QTest::newRow("uncalibrated") << "";
  }
  void theNoisefloorPageListsTheLevels() {
    QFETCH(QString, fullScale);
    TProgramCalibrationRig rig;
    const QString room = rig.InFolder("room.wav");
    std::vector<float> impulse(64, 0.0f);
    impulse[0] = 0.5f;
    QVERIFY(WriteWithSndfile(room.toStdString(), impulse, 1, 44100));
    const double peakDBFS = -60;
    TFmMain& window = rig.Start(
        "[Setup]\nASIO Driver=0\n[Simulated Loopback]\nRoom File=" + room.toStdString() +
        "\nRoom Delay=0\nNoise Level=-60\n[Calibration]\nSimulated Loopback Input 0 Full Scale=" +
        fullScale.toStdString() + "\n");
    auto* table = Find<QTableWidget>(&window, "TbNoiseLevels");
    QCOMPARE(table->rowCount(), 1);
    QVERIFY(table->item(0, 0)->text().startsWith("no noise floor measured"));
    const int seconds = 2;
    rig.Measure("noise.wav", seconds);
    QVERIFY2(rig.Errors.isEmpty(), qPrintable(rig.Errors.join("; ")));

    QVERIFY(table->isHidden());
    QTest::mouseClick(Find<QRadioButton>(&window, "RbNFLevels"), Qt::LeftButton);
    QVERIFY(!table->isHidden());
    QVERIFY(Find<QWidget>(&window, "ACNF")->isHidden());
    const double offset = fullScale.isEmpty() ? 0 : fullScale.toDouble();
    QCOMPARE(table->horizontalHeaderItem(0)->text(),
             fullScale.isEmpty() ? QStringLiteral("Leq (dBFS)") : QStringLiteral("Leq (dB SPL)"));
    const QStringList bands{"31.5 Hz", "63 Hz", "125 Hz", "250 Hz", "500 Hz", "1 kHz",
                            "2 kHz",   "4 kHz", "8 kHz",  "16 kHz", "LAeq"};
    QCOMPARE(table->rowCount(), bands.size());
    const double rate = 44100, power = 2 * std::pow(10.0, peakDBFS / 10) / 3;
    for (int row = 0; row < 10; ++row) {
      QCOMPARE(table->verticalHeaderItem(row)->text(), bands[row]);
      // The 16 kHz octave reaches past half of 44.1 kHz: no filter there.
      if (row == 9) {
        QCOMPARE(table->item(row, 0)->text(), QStringLiteral("-"));
        continue;
      }
      const double centre = 1000 * std::pow(2.0, row - 5), bandwidth = centre / std::sqrt(2.0);
      const double expected = offset + 10 * std::log10(power * bandwidth / (rate / 2));
      const double shown = table->item(row, 0)->text().toDouble();
      const double tolerance = 0.3 + 4 * 4.34 / std::sqrt(bandwidth * seconds);
      QVERIFY2(std::fabs(shown - expected) < tolerance,
               qPrintable(QStringLiteral("%1: %2, not %3 within %4")
                              .arg(bands[row])
                              .arg(shown)
                              .arg(expected)
                              .arg(tolerance)));
    }
    double weighted = 0;
    for (double f = 0.5; f < rate / 2; f += 1)
      weighted += std::pow(10.0, AWeighting(f) / 10);
    const double laeq = offset + 10 * std::log10(power * weighted / (rate / 2));
    const double shownA = table->item(10, 0)->text().toDouble();
    QVERIFY2(std::fabs(shownA - laeq) < 0.3,
             qPrintable(QStringLiteral("LAeq %1, not %2").arg(shownA).arg(laeq)));
    const QString info = InfoOf(rig.InFolder("noise.wav"));
    const QString recorded =
        QStringLiteral("Noise floor: LAeq %1 %2")
            .arg(QString::number(shownA), fullScale.isEmpty() ? "dBFS" : "dB SPL");
    QVERIFY2(info.contains(recorded), qPrintable(info + " lacks " + recorded));

    // A take without a noise phase has none to list or record, whatever
    // the last one left in the container.
    rig.Measure("quiet.wav", 0);
    QCOMPARE(table->rowCount(), 1);
    QVERIFY(table->item(0, 0)->text().startsWith("no noise floor measured"));
    QVERIFY(InfoOf(rig.InFolder("quiet.wav")).contains("Noise floor: none"));
  }

  // A measurement divides the input's microphone out (a flat +6 dB file
  // halves a room of one impulse of 0.5) and records the file and the full
  // scale; inputs calibrated differently refuse the start, saying so.
  void aMeasurementUsesTheInputsCalibration() {
    TProgramCalibrationRig rig;
    const QString room = rig.InFolder("room.wav");
    std::vector<float> impulse(64, 0.0f);
    impulse[0] = 0.5f;
    QVERIFY(WriteWithSndfile(room.toStdString(), impulse, 1, 44100));
    WriteText(rig.InFolder("mic.txt"), "*1000Hz -38.6\n10 6\n1000 6\n24000 6\n");
    rig.Start("[Setup]\nASIO Driver=0\n[Simulated Loopback]\nRoom File=" + room.toStdString() +
              "\nRoom Delay=0\nNoise Level=-200\nChannels=2\n[Calibration]\n"
              "Simulated Loopback Input 0 Mic Cal=" +
              rig.InFolder("mic.txt").toStdString() +
              "\nSimulated Loopback Input 0 Full Scale=120\n");
    rig.Measure("cal.wav", 0);
    QVERIFY2(rig.Errors.isEmpty(), qPrintable(rig.Errors.join("; ")));
    const TSndfileRead saved = ReadWithSndfile(rig.InFolder("cal.wav").toStdString());
    float peak = 0;
    for (float v : saved.Samples)
      peak = std::max(peak, std::fabs(v));
    const double expected = 0.5 * std::pow(10.0, -6.0 / 20);
    QVERIFY2(std::fabs(peak - expected) < 1e-3 * expected, qPrintable(QString::number(peak)));
    const QString info = InfoOf(rig.InFolder("cal.wav"));
    QVERIFY2(info.contains("Input full scale: 120 dB SPL"), qPrintable(info));
    QVERIFY2(info.contains("Mic cal: " + rig.InFolder("mic.txt")), qPrintable(info));
    QVERIFY2(info.contains("header: *1000Hz -38.6"), qPrintable(info));

    // A second input with another full scale.
    WriteInputFullScale(TSettingsFile(rig.InFolder("RUR.INI").toStdString()), "Simulated Loopback",
                        1, 110);
    TFmASIO& dialog = rig.Windows->Device();
    QTimer::singleShot(0, [&] {
      const TRejectOnExit closing{&dialog};
      MenuItem(Find<TInputChannelsButton>(&dialog, "BtInputs")->ChoiceMenu(),
               QStringLiteral("Loopback In 2"))
          ->trigger();
      dialog.accept();
    });
    QTest::mouseClick(Find<QPushButton>(&rig.Windows->Main(), "BtASIO"), Qt::LeftButton);
    QCOMPARE(dialog.ExtraInputs(), std::vector<int32_t>{1});
    rig.Measure("two.wav", 0);
    QCOMPARE(rig.Errors.size(), 1);
    QVERIFY2(rig.Errors[0].contains("Inputs 0 and 1 are calibrated differently"),
             qPrintable(rig.Errors[0]));
    QVERIFY(!QFile::exists(rig.InFolder("two.wav")));
  }
};

ZEZAVO_WINDOW_TEST(TCalibratedWindowTest);
#include "CalibratedWindowTest.moc"
