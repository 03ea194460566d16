#include "app/MainWindow.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <fstream>

#include "WindowRig.h"
#include "WindowTests.h"
#include "measurement/LoopbackTestHost.h"
#include "signal/Generators.h"
#include "support/PythonOracle.h"

namespace {
// The excitation a log sweep of Size samples at Rate should hold, made the
// way the generators are meant to be used, independently of the window.
TSingleArray ReferenceLogSweep(uint32_t Size, double Rate) {
  TTimeDomain domain;
  domain.SetMaximumTime(Size);
  domain.Channels().Add();
  GenerateLogSweep(domain.Channels().Items(0), static_cast<float>(20.0 / Rate), 0.5f);
  return domain.Channels().Items(0).ChannelData;
}

const TSingleArray& Excitation(TFmMain& Window) {
  return Window.SweepTime().Channels().Items(0).ChannelData;
}

// A loop-back host whose sample rate the test may change.
class TRateHost : public TLoopbackTestHost {
public:
  TRateHost() : TLoopbackTestHost(256, 44100, 0, 512, 512) {}
  double Rate = 44100;
  double SampleRate() const override { return Rate; }
};

void WriteSettings(const QString& Path, const std::string& Text) {
  std::ofstream(Path.toStdString(), std::ios::binary) << Text;
}
} // namespace

class TMainWindowTest : public QObject {
  Q_OBJECT

private slots:
  // No settings file yet: a size and a result name in the start folder, so
  // that the first click measures.
  void firstStartWithoutSettingsFile() {
    TRateHost host;
    TWindowRig rig(host, TWindowRig::sFirst);
    TFmMain& window = rig.Open();
    QCOMPARE(rig.Find<QComboBox>("CBSize")->currentText(), QStringLiteral("65536"));
    QCOMPARE(Excitation(window), ReferenceLogSweep(65536, 44100));
    QCOMPARE(rig.Find<QLineEdit>("FE_Result")->text(), QDir::current().filePath("ir?.wav"));
    QVERIFY(rig.Find<QPushButton>("BtGo")->isEnabled());
    QVERIFY(rig.Errors.isEmpty());
    // Both are kept: the next start reads them as any settings.
    rig.Close();
    rig.Open();
    QCOMPARE(rig.Find<QComboBox>("CBSize")->currentText(), QStringLiteral("65536"));
    QCOMPARE(rig.Find<QLineEdit>("FE_Result")->text(), QDir::current().filePath("ir?.wav"));
  }

  // A settings file that exists is read as specified, even an empty one.
  void emptySettingsFile() {
    TRateHost host;
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    QCOMPARE(rig.Find<QComboBox>("CBSize")->currentText(), QString());
    QCOMPARE(rig.Find<QLineEdit>("FE_Result")->text(), QString());
    QCOMPARE(window.SweepTime().MaximumTime(), 8192u);
    QCOMPARE(Excitation(window), TSingleArray(8192, 0.0f));
    QVERIFY(!rig.Find<QPushButton>("BtGo")->isEnabled());
    QCOMPARE(rig.Find<QSpinBox>("SEMaxLength")->value(), 20);
    QCOMPARE(rig.Find<QSpinBox>("SENoiseFloor")->value(), 2);
    QCOMPARE(rig.Find<QSpinBox>("SEReps")->value(), 1);
    QVERIFY(rig.Find<QCheckBox>("CBUseDeConv")->isChecked());
    QVERIFY(rig.Find<QCheckBox>("CBNormalize")->isChecked());
    QVERIFY(!rig.Find<QCheckBox>("CPMinimumPhase")->isChecked());
    QCOMPARE(window.focusWidget(), rig.Find<QSpinBox>("SEReps"));
    QVERIFY(rig.Errors.isEmpty());
  }

  void hintsShowAfterASecondForTwoAndAHalf() {
    TRateHost host;
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    int hints = 0;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
      if (widget->toolTip().isEmpty()) continue;
      ++hints;
      QVERIFY2(widget->toolTipDuration() == 2500, qPrintable(widget->objectName()));
      QVERIFY2(widget->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, widget) == 1000,
               qPrintable(widget->objectName()));
    }
    // The settings page's own 13, the Harmonics setting's, the sweep range's, the Analysis
    // page's four, the Impulse Response page's tools' four, its channel and output choices.
    QCOMPARE(hints, 25);
  }

  void doubleClickResetsTheExcitationChart() {
    TRateHost host;
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    rig.ChooseSize("8192");
    window.ACSweep().SetTimeRange(100, 300);
    QTest::mouseDClick(window.ACSweep().Widget(), Qt::LeftButton);
    QCOMPARE(window.ACSweep().TimeLower(), 0u);
    QCOMPARE(window.ACSweep().TimeUpper(), 8192u);
  }

  // The start button needs a size, a result name and the device settings;
  // while it is disabled the status line says what is missing.
  void goButtonNeedsSizeNameAndDevice_data() {
    QTest::addColumn<bool>("size");
    QTest::addColumn<bool>("name");
    QTest::addColumn<bool>("device");
    for (int i = 0; i < 8; ++i)
      QTest::addRow("size %d name %d device %d", i & 1, (i >> 1) & 1, (i >> 2) & 1)
          << bool(i & 1) << bool(i & 2) << bool(i & 4);
  }
  void goButtonNeedsSizeNameAndDevice() {
    QFETCH(bool, size);
    QFETCH(bool, name);
    QFETCH(bool, device);
    TRateHost host;
    TWindowRig rig(host);
    rig.Device.Selected = device;
    rig.Open();
    // Name first, size second: the button follows whichever comes last.
    if (name) rig.Type("FE_Result", rig.InFolder("ir?.wav"));
    if (size) rig.ChooseSize("1024");
    QCOMPARE(rig.Find<QPushButton>("BtGo")->isEnabled(), size && name && device);
    // The first thing missing, in the order device, size, name.
    const QString status = rig.Find<QLabel>("LbProgress")->text();
    const char* says = !device ? "\"ASIO Setup\""
                       : !size ? "\"Size:\""
                       : !name ? "\"Save to:\""
                               : "";
    if (*says)
      QVERIFY2(status.contains(QLatin1String(says)), qPrintable(status));
    else
      QCOMPARE(status, QString());
  }

  void valuesReadBackAfterRestart() {
    TRateHost host;
    TWindowRig rig(host);
    rig.Open();
    rig.Find<QSpinBox>("SEMaxLength")->setValue(7);
    rig.Find<QSpinBox>("SENoiseFloor")->setValue(0);
    rig.Find<QSpinBox>("SEReps")->setValue(3);
    rig.Find<QCheckBox>("CBUseDeConv")->setChecked(false);
    rig.Find<QCheckBox>("CBNormalize")->setChecked(false);
    rig.Type("FE_Result", rig.InFolder("ir?.wav"));
    rig.Type("FE_Gear", rig.InFolder("gear.wav"));
    rig.ChooseSize("4096");
    rig.Close();

    TFmMain& window = rig.Open();
    QCOMPARE(rig.Find<QSpinBox>("SEMaxLength")->value(), 7);
    QCOMPARE(rig.Find<QSpinBox>("SENoiseFloor")->value(), 0);
    QCOMPARE(rig.Find<QSpinBox>("SEReps")->value(), 3);
    QVERIFY(!rig.Find<QCheckBox>("CBUseDeConv")->isChecked());
    QVERIFY(!rig.Find<QCheckBox>("CBNormalize")->isChecked());
    QCOMPARE(rig.Find<QLineEdit>("FE_Result")->text(), rig.InFolder("ir?.wav"));
    QCOMPARE(rig.Find<QLineEdit>("FE_Gear")->text(), rig.InFolder("gear.wav"));
    QCOMPARE(rig.Find<QComboBox>("CBSize")->currentText(), QStringLiteral("4096"));
    QCOMPARE(Excitation(window), ReferenceLogSweep(4096, 44100));
    QVERIFY(rig.Find<QPushButton>("BtGo")->isEnabled());
    // A take asks for the restored values, not the engine's defaults.
    const TMeasurementRequest request = window.MeasurementRequest();
    QCOMPARE(request.Take.MaximumLengthSeconds, 7);
    QCOMPARE(request.Take.NoiseFloorSeconds, 0);
    QCOMPARE(request.Take.Repetitions, 3);
    QCOMPARE(request.Take.UseDeconvolution, false);
    QVERIFY(request.Finish.Result);
    QCOMPARE(QString::fromStdString(request.Finish.Result->FileName), rig.InFolder("ir?.wav"));
    QCOMPARE(QString::fromStdString(window.ResultFile()->FileName), rig.InFolder("ir1.wav"));
  }

  void settingsFileAsAnotherReaderSeesIt() {
    TRateHost host;
    TWindowRig rig(host);
    // The device dialog's sections are not the window's to touch.
    WriteSettings(rig.SettingsPath(), "[Setup]\nInput Gain=2.5\n[Layout]\nSetup Top=214\n");
    rig.Open();
    rig.ChooseSize("2048");
    rig.Find<QSpinBox>("SEReps")->setValue(2);
    rig.Type("FE_Result", QStringLiteral("r?.wav"));
    rig.Type("FE_Gear", QStringLiteral("g.wav"));
    rig.Find<QSpinBox>("SEMaxLength")->setValue(9);
    rig.Find<QCheckBox>("CBNormalize")->setChecked(false);
    rig.Close();

    QStringList program = ReadIniWithPython(rig.SettingsPath(), QStringLiteral("Program"));
    program.sort();
    QCOMPARE(program,
             QStringList({"Gear=g.wav", "Last File=r?.wav", "Maximum Measurement Length=9",
                          "Minimum Phase Transform=0", "Noise Floor Measurement Length=2",
                          "Normalize=0", "Repetitions=2", "Sweep Size=2048", "Use Deconvolver=1"}));
    QCOMPARE(ReadIniWithPython(rig.SettingsPath(), QStringLiteral("Setup")),
             QStringList({"Input Gain=2.5"}));
    QCOMPARE(ReadIniWithPython(rig.SettingsPath(), QStringLiteral("Layout")),
             QStringList({"Setup Top=214"}));
    // As plain text: the section header and key=value lines without spaces
    // around the equals sign.
    QFile file(rig.SettingsPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    QVERIFY(lines.contains("[Program]"));
    QVERIFY(lines.contains("Maximum Measurement Length=9"));
    QVERIFY(lines.contains("Noise Floor Measurement Length=2"));
  }

  // Stored values outside a control's range show clamped and are written back
  // clamped; unreadable ones give the default.
  void storedValuesAreClamped_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("written");
    // The first four are written at shutdown; "Repetitions" only when the
    // control changes, so a stored value that shows as the default stays.
    QTest::newRow("max length high") << "Maximum Measurement Length"
                                     << "500"
                                     << "SEMaxLength" << 99 << "99";
    QTest::newRow("max length low") << "Maximum Measurement Length"
                                    << "-4"
                                    << "SEMaxLength" << 0 << "0";
    QTest::newRow("max length text") << "Maximum Measurement Length"
                                     << "ten"
                                     << "SEMaxLength" << 20 << "20";
    QTest::newRow("noise high") << "Noise Floor Measurement Length"
                                << "55"
                                << "SENoiseFloor" << 9 << "9";
    QTest::newRow("repetitions high") << "Repetitions"
                                      << "500"
                                      << "SEReps" << 99 << "99";
    QTest::newRow("repetitions low") << "Repetitions"
                                     << "0"
                                     << "SEReps" << 1 << "0";
    QTest::newRow("repetitions text") << "Repetitions"
                                      << "x1"
                                      << "SEReps" << 1 << "x1";
  }
  void storedValuesAreClamped() {
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, control);
    QFETCH(int, shown);
    QFETCH(QString, written);
    TRateHost host;
    TWindowRig rig(host);
    WriteSettings(rig.SettingsPath(),
                  "[Program]\n" + key.toStdString() + "=" + stored.toStdString() + "\n");
    rig.Open();
    QCOMPARE(rig.Find<QSpinBox>(control.toLatin1().constData())->value(), shown);
    rig.Close();
    QVERIFY(ReadIniWithPython(rig.SettingsPath(), QStringLiteral("Program"))
                .contains(key + "=" + written));
  }

  void storedBooleans_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("checked");
    QTest::newRow("zero") << "0" << false;
    QTest::newRow("one") << "1" << true;
    QTest::newRow("any non-zero") << "7" << true;
    QTest::newRow("text gives the default") << "yes" << true;
  }
  void storedBooleans() {
    QFETCH(QString, stored);
    QFETCH(bool, checked);
    TRateHost host;
    TWindowRig rig(host);
    WriteSettings(rig.SettingsPath(), "[Program]\nUse Deconvolver=" + stored.toStdString() + "\n");
    TFmMain& window = rig.Open();
    QCOMPARE(rig.Find<QCheckBox>("CBUseDeConv")->isChecked(), checked);
    QCOMPARE(window.MeasurementRequest().Take.UseDeconvolution, checked);
  }

  void fileTypeSetsTheResolution_data() {
    QTest::addColumn<int>("fileType");
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("isFloat");
    QTest::newRow("16 bit") << 1 << 16 << false;
    QTest::newRow("24 bit") << 2 << 24 << false;
    QTest::newRow("32 bit float") << 3 << 32 << true;
    QTest::newRow("other keeps 16 bit") << 9 << 16 << false;
  }
  void fileTypeSetsTheResolution() {
    QFETCH(int, fileType);
    QFETCH(int, bits);
    QFETCH(bool, isFloat);
    TRateHost host;
    host.Rate = 48000;
    TWindowRig rig(host);
    WriteSettings(rig.SettingsPath(), "[Program]\nFile Type=" + std::to_string(fileType) + "\n");
    TFmMain& window = rig.Open();
    QVERIFY(window.ResultFile());
    QCOMPARE(window.ResultFile()->BitsPerSample, bits);
    QCOMPARE(window.ResultFile()->Float, isFloat);
    QCOMPARE(window.ResultFile()->SampleRate, 48000.0);
  }

  // Size index + repetitions stays within the 11 sizes.
  void sizeAndRepetitionsCoupling_data() {
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("repetitions");
    QTest::addColumn<QString>("shownSize");
    QTest::addColumn<int>("shownRepetitions");
    QTest::addColumn<uint>("excitation");
    // Size chosen last.
    QTest::newRow("524288 allows 1") << "524288" << 3 << "524288" << 1 << 524288u;
    QTest::newRow("262144 allows 2") << "262144" << 5 << "262144" << 2 << 262144u;
    QTest::newRow("512 allows 11") << "512" << 11 << "512" << 11 << 512u;
    QTest::newRow("4096 keeps 3") << "4096" << 3 << "4096" << 3 << 4096u;
  }
  void sizeAndRepetitionsCoupling() {
    QFETCH(QString, size);
    QFETCH(int, repetitions);
    QFETCH(QString, shownSize);
    QFETCH(int, shownRepetitions);
    QFETCH(uint, excitation);
    TRateHost host;
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    rig.Find<QSpinBox>("SEReps")->setValue(repetitions);
    rig.ChooseSize(size);
    QCOMPARE(rig.Find<QComboBox>("CBSize")->currentText(), shownSize);
    QCOMPARE(rig.Find<QSpinBox>("SEReps")->value(), shownRepetitions);
    QCOMPARE(window.SweepTime().MaximumTime(), excitation);
    // The excitation chart shows the whole excitation.
    QCOMPARE(window.ACSweep().TimeLower(), 0u);
    QCOMPARE(window.ACSweep().TimeUpper(), excitation);
    QCOMPARE(window.MeasurementRequest().Take.Repetitions, shownRepetitions);
    // A change the coupling made is said, with why.
    const QString status = rig.Find<QLabel>("LbProgress")->text();
    if (shownRepetitions != repetitions)
      QCOMPARE(status, QStringLiteral("Repetitions lowered from %1 to %2: a sweep of %3 samples "
                                      "allows at most %2 (long sweeps allow fewer).")
                           .arg(repetitions)
                           .arg(shownRepetitions)
                           .arg(size));
    else
      QVERIFY2(!status.contains("lowered"), qPrintable(status));
  }

  void repetitionsPickASmallerSize_data() {
    QTest::addColumn<int>("repetitions");
    QTest::addColumn<QString>("shownSize");
    QTest::newRow("5 with 65536 gives 32768") << 5 << "32768";
    QTest::newRow("4 keeps 65536") << 4 << "65536";
    QTest::newRow("11 gives 512") << 11 << "512";
  }
  void repetitionsPickASmallerSize() {
    QFETCH(int, repetitions);
    QFETCH(QString, shownSize);
    TRateHost host;
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    rig.ChooseSize("65536");
    rig.Find<QSpinBox>("SEReps")->setValue(repetitions);
    QCOMPARE(rig.Find<QComboBox>("CBSize")->currentText(), shownSize);
    // The excitation is regenerated at the new size.
    QCOMPARE(Excitation(window), ReferenceLogSweep(shownSize.toUInt(), 44100));
    QCOMPARE(
        TSettingsFile(rig.SettingsPath().toStdString()).ReadInteger("Program", "Sweep Size", 0),
        shownSize.toInt());
    const QString status = rig.Find<QLabel>("LbProgress")->text();
    if (shownSize != QLatin1String("65536"))
      QVERIFY2(status.startsWith(QStringLiteral("Size lowered from 65536 to %1 samples: %2 "
                                                "repetitions allow at most %1")
                                     .arg(shownSize)
                                     .arg(repetitions)),
               qPrintable(status));
    else
      QVERIFY2(!status.contains("lowered"), qPrintable(status));
  }

  void moreThanElevenRepetitionsLeaveNoSize() {
    TRateHost host;
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    rig.Type("FE_Result", QStringLiteral("r.wav"));
    rig.ChooseSize("512");
    QVERIFY(rig.Find<QPushButton>("BtGo")->isEnabled());
    const TSingleArray before = Excitation(window);
    rig.Find<QSpinBox>("SEReps")->setValue(12);
    QCOMPARE(rig.Find<QComboBox>("CBSize")->currentText(), QString());
    QCOMPARE(Excitation(window), before);
    QVERIFY(!rig.Find<QPushButton>("BtGo")->isEnabled());
    // Not without a word: the status line says why, and what to do.
    QCOMPARE(rig.Find<QLabel>("LbProgress")->text(),
             QStringLiteral("No size in the list allows 12 repetitions (at most 11, with 512 "
                            "samples): lower \"Repititions:\" or type a size."));
    // A size typed then is taken.
    rig.TypeSize(QStringLiteral("3000"));
    QVERIFY(rig.Find<QPushButton>("BtGo")->isEnabled());
    QCOMPARE(window.SweepTime().MaximumTime(), 3000u);
  }

  // A size typed in range that is no item is taken as it stands: the
  // excitation has that length, Start is enabled, and a restart shows it
  // again. It is not coupled with the repetitions.
  void typedSizeOutsideTheList_data() {
    QTest::addColumn<uint>("size");
    QTest::newRow("1000") << 1000u;
    QTest::newRow("50000") << 50000u;
    QTest::newRow("100") << 100u;
  }
  void typedSizeOutsideTheList() {
    QFETCH(uint, size);
    const QString text = QString::number(size);
    TRateHost host;
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    rig.Type("FE_Result", QStringLiteral("r.wav"));
    rig.TypeSize(text);
    QCOMPARE(window.SweepTime().MaximumTime(), size);
    QCOMPARE(Excitation(window), ReferenceLogSweep(size, 44100));
    QVERIFY(rig.Find<QPushButton>("BtGo")->isEnabled());
    QCOMPARE(rig.Find<QLabel>("LbProgress")->text(), QString());
    rig.Find<QSpinBox>("SEReps")->setValue(50);
    QCOMPARE(rig.Find<QComboBox>("CBSize")->currentText(), text);
    QVERIFY(rig.Find<QPushButton>("BtGo")->isEnabled());
    QVERIFY(rig.Errors.isEmpty());

    rig.Close();
    TFmMain& again = rig.Open();
    QCOMPARE(rig.Find<QComboBox>("CBSize")->currentText(), text);
    QCOMPARE(again.SweepTime().MaximumTime(), size);
    QCOMPARE(Excitation(again), ReferenceLogSweep(size, 44100));
    QVERIFY(rig.Find<QPushButton>("BtGo")->isEnabled());
  }

  void unusableTypedSizeIsReported() {
    TRateHost host;
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    rig.ChooseSize("2048");
    const TSingleArray before = Excitation(window);
    rig.TypeSize(QStringLiteral("0"));
    QCOMPARE(rig.Errors.size(), 1);
    QVERIFY2(rig.Errors[0].contains("'0'"), qPrintable(rig.Errors[0]));
    QCOMPARE(Excitation(window), before);
    // The box shows again the size the excitation has.
    QCOMPARE(rig.Find<QComboBox>("CBSize")->currentText(), QStringLiteral("2048"));
    // Past the largest size: said once the typing ends, not on the way.
    rig.TypeSize(QStringLiteral("20000000"));
    QCOMPARE(rig.Errors.size(), 2);
    QVERIFY2(rig.Errors[1].contains("16777216"), qPrintable(rig.Errors[1]));
    QCOMPARE(Excitation(window), before);
  }

  void excitationTypes_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("sweep");
    QTest::newRow("Log. Sweep") << 0 << true;
    QTest::newRow("Lin. Sweep") << 1 << true;
    QTest::newRow("MLS Noise") << 2 << false;
    QTest::newRow("Random Noise") << 3 << false;
  }
  void excitationTypes() {
    QFETCH(int, type);
    QFETCH(bool, sweep);
    TRateHost host;
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    rig.ChooseSize("1024");
    rig.Find<QComboBox>("CBType")->setCurrentIndex(type);
    const TSingleArray& data = Excitation(window);
    QCOMPARE(data.size(), std::size_t{1024});
    if (type == 1) {
      TTimeDomain reference;
      reference.SetMaximumTime(1024);
      GenerateLinearSweep(reference.Channels().Add(), static_cast<float>(20.0 / 44100), 0.5f);
      QCOMPARE(data, reference.Channels().Items(0).ChannelData);
    }
    if (type == 0) QCOMPARE(data, ReferenceLogSweep(1024, 44100));
    if (type == 2)
      for (float v : data)
        QVERIFY(v == 1.0f || v == -1.0f);
    if (type == 3) {
      float low = 0, high = 0;
      for (float v : data) {
        low = std::min(low, v);
        high = std::max(high, v);
      }
      QVERIFY(low < -0.5f && high > 0.5f && low >= -1.0f && high <= 1.0f);
    }
    QCOMPARE(rig.Find<QComboBox>("CBSize")->isHidden(), false);
    QCOMPARE(rig.Find<QLineEdit>("EdExFile")->isHidden(), true);
    Q_UNUSED(sweep);
  }

  void fileExcitationWithoutAFileIsAnImpulse_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("missing") << QStringLiteral("/nonexistent/sweep.wav");
    QTest::newRow("a folder") << QStringLiteral("/tmp");
  }
  void fileExcitationWithoutAFileIsAnImpulse() {
    QFETCH(QString, name);
    TRateHost host;
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    rig.ChooseSize("4096");
    rig.Find<QComboBox>("CBType")->setCurrentIndex(4);
    if (!name.isEmpty()) rig.Type("EdExFile", name);
    TSingleArray impulse(64, 0.0f);
    impulse[0] = 1.0f;
    QCOMPARE(Excitation(window), impulse);
    QCOMPARE(window.SweepTime().MaximumTime(), 64u);
    for (const char* shown : {"EdExFile", "BtExFile", "LbExFile"})
      QVERIFY2(!rig.Find<QWidget>(shown)->isHidden(), shown);
    for (const char* hidden : {"CBSize", "LbSweep", "LbSamples"})
      QVERIFY2(rig.Find<QWidget>(hidden)->isHidden(), hidden);
    QVERIFY(rig.Errors.isEmpty());
  }

  void unreadableExcitationFileIsReported() {
    TRateHost host;
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    rig.ChooseSize("4096");
    rig.Find<QComboBox>("CBType")->setCurrentIndex(4);
    const TSingleArray impulse = Excitation(window);
    const QString garbage = rig.InFolder("garbage.wav");
    WriteSettings(garbage, "this is not a wave file");
    window.FileDialog = [&](const TFileDialogRequest& Request) {
      return Request.Save ? std::nullopt : std::optional<TFileChoice>({garbage, 2});
    };
    QTest::mouseClick(rig.Find<QPushButton>("BtExFile"), Qt::LeftButton);
    QCOMPARE(rig.Find<QLineEdit>("EdExFile")->text(), garbage);
    QCOMPARE(rig.Errors.size(), 1);
    QCOMPARE(Excitation(window), impulse);
    // Opening a file leaves the result's resolution alone.
    const TSettingsFile settings(rig.SettingsPath().toStdString());
    QCOMPARE(settings.ReadInteger("Program", "File Type", -1), -1);
    QCOMPARE(QString::fromStdString(settings.ReadString("Program", "Initial Directory", "")),
             rig.Folder());
  }

  void resultDialogSetsNameAndResolution() {
    TRateHost host;
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    TFileDialogRequest asked;
    window.FileDialog = [&](const TFileDialogRequest& Request) {
      asked = Request;
      return std::optional<TFileChoice>({rig.InFolder("out?.wav"), 2});
    };
    QTest::mouseClick(rig.Find<QPushButton>("BtSelect"), Qt::LeftButton);
    QVERIFY(asked.Save);
    QCOMPARE(asked.FilterIndex, 1);
    QCOMPARE(rig.Find<QLineEdit>("FE_Result")->text(), rig.InFolder("out?.wav"));
    QCOMPARE(rig.Find<QLineEdit>("FE_Gear")->text(), QString());
    QCOMPARE(QString::fromStdString(window.ResultFile()->FileName), rig.InFolder("out1.wav"));
    QCOMPARE(window.ResultFile()->BitsPerSample, 24);
    const TSettingsFile settings(rig.SettingsPath().toStdString());
    QCOMPARE(settings.ReadInteger("Program", "File Type", 0), 2);
    // The next dialog starts where this one ended.
    QTest::mouseClick(rig.Find<QPushButton>("BtSelect"), Qt::LeftButton);
    QCOMPARE(asked.FilterIndex, 2);
    QCOMPARE(asked.Directory, rig.Folder());
    // A restart keeps the resolution.
    rig.Close();
    QCOMPARE(rig.Open().ResultFile()->BitsPerSample, 24);
  }

  void gearDialogSetsTheGearOnly() {
    TRateHost host;
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    window.FileDialog = [&](const TFileDialogRequest& Request) {
      return Request.Save ? std::nullopt
                          : std::optional<TFileChoice>({rig.InFolder("gear.wav"), 3});
    };
    QTest::mouseClick(rig.Find<QPushButton>("BtGear"), Qt::LeftButton);
    QCOMPARE(QString::fromStdString(window.GearFileName()), rig.InFolder("gear.wav"));
    QCOMPARE(rig.Find<QLineEdit>("FE_Result")->text(), QString());
    QCOMPARE(window.ResultFile()->BitsPerSample, 16);
    QCOMPARE(QString::fromStdString(
                 TSettingsFile(rig.SettingsPath().toStdString()).ReadString("Program", "Gear", "")),
             rig.InFolder("gear.wav"));
  }

  void resultNameNumbersAfreshAtEachChange() {
    TRateHost host;
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    WriteSettings(rig.InFolder("ir1.wav"), "");
    WriteSettings(rig.InFolder("ir2.wav"), "");
    rig.Type("FE_Result", rig.InFolder("ir?.wav"));
    QCOMPARE(QString::fromStdString(window.ResultFile()->FileName), rig.InFolder("ir3.wav"));
    rig.Type("FE_Result", rig.InFolder("ir.wav"));
    QCOMPARE(QString::fromStdString(window.ResultFile()->FileName), rig.InFolder("ir.wav"));
  }

  void sampleRateFollowsTheHost() {
    TRateHost host;
    host.Rate = 48000;
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    rig.ChooseSize("2048");
    QCOMPARE(Excitation(window), ReferenceLogSweep(2048, 48000));
    QCOMPARE(window.ResultFile()->SampleRate, 48000.0);
    for (TFrequencyDomain* domain :
         {&window.SweepFreq(), &window.NoiseFloorFreq(), &window.IRFreq()})
      QCOMPARE(domain->Samplerate(), 48000.0);

    host.Rate = 96000;
    window.ASIOHostSampleRateChanged();
    QCOMPARE(window.ResultFile()->SampleRate, 48000.0); // applied on the window thread, later
    QTRY_COMPARE(window.ResultFile()->SampleRate, 96000.0);
    QCOMPARE(Excitation(window), ReferenceLogSweep(2048, 96000));
    QCOMPARE(window.IRFreq().Samplerate(), 96000.0);
  }

  void dragAreasMoveTheWindow_data() {
    QTest::addColumn<QString>("area");
    QTest::addColumn<bool>("moves");
    QTest::newRow("status line") << "LbProgress" << true;
    QTest::newRow("page control") << "PC" << true;
    QTest::newRow("settings page") << "TSSettings" << true;
    QTest::newRow("group box") << "GBExcitation" << true;
    QTest::newRow("a label on the group box") << "LbType" << true;
    QTest::newRow("a spin edit") << "SEReps" << false;
    QTest::newRow("progress bar") << "PB" << false;
  }
  void dragAreasMoveTheWindow() {
    QFETCH(QString, area);
    QFETCH(bool, moves);
    TRateHost host;
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    window.move(100, 80);
    QWidget* widget = rig.Find<QWidget>(area.toLatin1().constData());
    const QPoint local(5, 5);
    auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
      QMouseEvent event(type, QPointF(local), QPointF(global),
                        type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                        Qt::NoModifier);
      QApplication::sendEvent(widget, &event);
    };
    const QPoint start = widget->mapToGlobal(local);
    send(QEvent::MouseMove, start, Qt::NoButton);
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(QEvent::MouseMove, start + QPoint(13, -7), Qt::LeftButton);
    send(QEvent::MouseMove, start + QPoint(20, 3), Qt::LeftButton);
    QCOMPARE(window.pos(), moves ? QPoint(120, 83) : QPoint(100, 80));
  }

  void closingStopsTheHost() {
    TRateHost host;
    TWindowRig rig(host);
    rig.Open();
    host.SetActive(true);
    QTest::mouseClick(rig.Find<QPushButton>("BtExit"), Qt::LeftButton);
    QVERIFY(!host.Active());
    QVERIFY(!rig.Window->isVisible());
  }

  void deviceButtonOpensTheDialog() {
    TRateHost host;
    TWindowRig rig(host);
    rig.Device.Selected = false;
    rig.Open();
    rig.Type("FE_Result", QStringLiteral("r.wav"));
    rig.ChooseSize("1024");
    QVERIFY(!rig.Find<QPushButton>("BtGo")->isEnabled());
    rig.Device.Selected = true; // the user chooses a driver and channels
    QTest::mouseClick(rig.Find<QPushButton>("BtASIO"), Qt::LeftButton);
    QCOMPARE(rig.Device.Shown, 1);
    QVERIFY(rig.Find<QPushButton>("BtGo")->isEnabled());
  }

  void viewButtonsSwitchTheCharts_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("chart");
    QTest::addColumn<int>("view");
    QTest::newRow("noise power") << "RbNFPower"
                                 << "ACNF" << int(TChartView::cvPower);
    QTest::newRow("noise phase") << "RbNFPhase"
                                 << "ACNF" << int(TChartView::cvPhase);
    QTest::newRow("time power") << "RBPower"
                                << "ACTime" << int(TChartView::cvPower);
    QTest::newRow("IR power") << "RBIRPower"
                              << "ACIR" << int(TChartView::cvPower);
    QTest::newRow("IR phase") << "RBPhase"
                              << "ACIR" << int(TChartView::cvPhase);
  }
  void viewButtonsSwitchTheCharts() {
    QFETCH(QString, button);
    QFETCH(QString, chart);
    QFETCH(int, view);
    TRateHost host;
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    IWindowChart& target = chart == "ACNF"   ? window.ACNF()
                           : chart == "ACIR" ? window.ACIR()
                                             : window.ACTime();
    rig.Find<QTabWidget>("PC")->setCurrentWidget(target.Widget()->parentWidget());
    QCOMPARE(int(target.View()), int(TChartView::cvTime));
    QTest::mouseClick(rig.Find<QWidget>(button.toLatin1().constData()), Qt::LeftButton,
                      Qt::NoModifier, QPoint(4, 6));
    QCOMPARE(int(target.View()), view);
  }
};

ZEZAVO_WINDOW_TEST(TMainWindowTest);
#include "MainWindowTest.moc"
