// The device settings dialog on a real host with scripted drivers: what it
// selects at start-up from the settings file, what it writes back, and what
// each control hands to the host.
#include "app/DeviceDialog.h"
#include "app/InputChannelsButton.h"
#include "measurement/AsioMeasurementHost.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <memory>

#include "FaultDriver.h"
#include "UserActions.h"
#include "WindowRig.h"
#include "WindowTests.h"
#include "asio/AsioHost.h"
#include "asio/drivers/CompiledBackends.h"
#include "asio/drivers/JackDriver.h"
#include "asio/drivers/JackSettings.h"
#include "signal/LevelConversions.h"
#include "support/PythonOracle.h"

namespace {
constexpr int kGiveUp = 30000; // ms: closes a dialog that a failed check left open

// Three drivers of 2 inputs and 2 outputs ("In 0", "In 1", ...), latencies
// 100 + 200 samples; Script may change that before a driver is loaded.
class TDialogRig {
public:
  // The settings file exists (empty) unless the rig is for a first start.
  explicit TDialogRig(bool FirstStart = false)
      : FBackends({FaultBackend(Script, {"Alpha", "Beta", "Gamma"})}),
        Host(std::make_unique<TASIOHost>()) {
    if (!FirstStart) Store("");
  }

  QString SettingsPath() const { return FFolder.filePath(QStringLiteral("RUR.INI")); }
  void Store(const std::string& Text) const {
    std::ofstream(SettingsPath().toStdString(), std::ios::binary) << Text;
  }
  TFmASIO& Open() {
    Dialog = std::make_unique<TFmASIO>(*Host, SettingsPath().toStdString());
    return *Dialog;
  }
  void Close() { Dialog.reset(); }
  QStringList Section(const char* Name) const {
    QStringList keys = ReadIniWithPython(SettingsPath(), QLatin1String(Name));
    keys.sort();
    return keys;
  }

  template <typename Widget>
  Widget* Find(const char* Name) const {
    auto* widget = Dialog->findChild<Widget*>(QLatin1String(Name));
    if (!widget) qFatal("no control named %s", Name);
    return widget;
  }
  int Index(const char* Box) const { return Find<QComboBox>(Box)->currentIndex(); }
  QString Latency() const { return Find<QLabel>("LbLatencySamples")->text(); }
  // As the user types into a spin edit and presses Enter.
  void Type(const char* Edit, const QString& Text) {
    auto* spin = Find<QAbstractSpinBox>(Edit);
    spin->setFocus();
    auto* line = spin->findChild<QLineEdit*>();
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Delete);
    QTest::keyClicks(line, Text);
    QTest::keyClick(line, Qt::Key_Return);
  }

  std::shared_ptr<TFaultScript> Script = std::make_shared<TFaultScript>();

private:
  TScopedAsioDriverBackends FBackends;

public:
  std::unique_ptr<TASIOHost> Host;
  std::unique_ptr<TFmASIO> Dialog;

private:
  QTemporaryDir FFolder;
};

} // namespace

class TDeviceDialogTest : public QObject {
  Q_OBJECT

private slots:
  // A first start selects the first driver and its first channels, so that
  // a new user can measure at once.
  void firstStartSelectsTheFirstDriver() {
    TDialogRig rig(true);
    TFmASIO& dialog = rig.Open();
    QCOMPARE(rig.Index("CBDrivers"), 0);
    QCOMPARE(rig.Host->DriverIndex(), 0);
    QCOMPARE(rig.Index("CBInput"), 0);
    QCOMPARE(rig.Index("CBOutput"), 0);
    QVERIFY(dialog.DeviceSelected());
    QCOMPARE(rig.Latency(), QStringLiteral("300"));
  }

  // A settings file without a driver (here an empty one) selects none.
  void settingsFileWithoutADriver() {
    TDialogRig rig;
    TFmASIO& dialog = rig.Open();
    QCOMPARE(Lines(rig.Find<QComboBox>("CBDrivers")), QStringList({"Alpha", "Beta", "Gamma"}));
    QCOMPARE(rig.Index("CBDrivers"), -1);
    QCOMPARE(rig.Find<QComboBox>("CBInput")->count(), 0);
    QCOMPARE(rig.Find<QComboBox>("CBOutput")->count(), 0);
    QCOMPARE(rig.Latency(), QStringLiteral("0"));
    QCOMPARE(rig.Host->DriverIndex(), -1);
    QVERIFY(!dialog.DeviceSelected());
    QCOMPARE(rig.Find<QSpinBox>("SESampleRate")->value(), 44100);
    QCOMPARE(dialog.InputGainFactor(), 1.0f);
    QCOMPARE(dialog.OutputAttenuationFactor(), 1.0f);

    // The main window on the same host keeps its start button disabled.
    TAsioMeasurementHost host(*rig.Host);
    TWindowRig window(host);
    window.Open().SetDeviceSelection(&dialog);
    window.Type("FE_Result", window.InFolder("ir?.wav"));
    window.ChooseSize("1024");
    QVERIFY(!window.Find<QPushButton>("BtGo")->isEnabled());
    // ... and says why.
    const QString status = window.Find<QLabel>("LbProgress")->text();
    QVERIFY2(status.contains("\"ASIO Setup\""), qPrintable(status));
  }

  void looksAsSpecified() {
    TDialogRig rig;
    TFmASIO& dialog = rig.Open();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("ASIO Settings"));
    QVERIFY(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    // The device's rows, then the input's calibration.
    QCOMPARE(dialog.size(), QSize(336, 130 + 74));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QCOMPARE(dialog.pos(), QPoint(625, 214));
    auto* gain = rig.Find<QDoubleSpinBox>("SEGain");
    auto* attn = rig.Find<QDoubleSpinBox>("SEAttn");
    QCOMPARE(QList<double>({gain->minimum(), gain->maximum(), gain->singleStep()}),
             QList<double>({-40, 40, 0.5}));
    QCOMPARE(QList<double>({attn->minimum(), attn->maximum(), attn->singleStep()}),
             QList<double>({-96, 0, 0.5}));
    QCOMPARE(gain->decimals(), 2);
    QCOMPARE(attn->decimals(), 1);
    QCOMPARE(rig.Find<QSpinBox>("SESampleRate")->minimum(), 1);
    QCOMPARE(rig.Find<QSpinBox>("SESampleRate")->maximum(), 384000);
    // The Measure button waits for a round-trip measurement.
    QVERIFY(rig.Find<QPushButton>("BtMeasure")->isHidden());
  }

  // What the settings file selects at start-up, in the dialog and the host.
  void storedSelection_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("driver");
    QTest::addColumn<int>("input");
    QTest::addColumn<int>("output");
    QTest::addColumn<int>("hostInput");
    QTest::addColumn<int>("hostOutput");
    QTest::newRow("driver and channels") << "ASIO Driver=1\nInput Channel=1\nOutput Channel=0\n"
                                         << 1 << 1 << 0 << 1 << 0;
    QTest::newRow("channels missing: the first ones") << "ASIO Driver=2\n" << 2 << 0 << 0 << 0 << 0;
    // The host keeps the first input, which the driver change chose.
    QTest::newRow("input beyond the list") << "ASIO Driver=0\nInput Channel=5\nOutput Channel=1\n"
                                           << 0 << -1 << 1 << 0 << 1;
    QTest::newRow("driver beyond the list") << "ASIO Driver=7\nInput Channel=1\nOutput Channel=1\n"
                                            << -1 << -1 << -1 << 0 << 0;
    QTest::newRow("no driver") << "ASIO Driver=-1\n" << -1 << -1 << -1 << 0 << 0;
    QTest::newRow("unreadable index") << "ASIO Driver=first\n" << -1 << -1 << -1 << 0 << 0;
  }
  void storedSelection() {
    QFETCH(QString, stored);
    QFETCH(int, driver);
    QFETCH(int, input);
    QFETCH(int, output);
    QFETCH(int, hostInput);
    QFETCH(int, hostOutput);
    TDialogRig rig;
    rig.Store("[Setup]\n" + stored.toStdString());
    TFmASIO& dialog = rig.Open();
    QCOMPARE(rig.Index("CBDrivers"), driver);
    QCOMPARE(rig.Index("CBInput"), input);
    QCOMPARE(rig.Index("CBOutput"), output);
    QCOMPARE(rig.Host->DriverIndex(), driver);
    QCOMPARE(rig.Host->DriverLoaded(), driver >= 0);
    QCOMPARE(rig.Host->InputChannelOffset(), hostInput);
    QCOMPARE(rig.Host->OutputChannelOffset(), hostOutput);
    QCOMPARE(dialog.DeviceSelected(), driver >= 0 && input >= 0 && output >= 0);
    QCOMPARE(rig.Latency(), QString::number(driver >= 0 ? 300 : 0));
    if (driver >= 0) {
      QCOMPARE(Lines(rig.Find<QComboBox>("CBInput")), QStringList({"In 0", "In 1"}));
      QCOMPARE(Lines(rig.Find<QComboBox>("CBOutput")), QStringList({"Out 0", "Out 1"}));
    }
    // Written back as the dialog shows it.
    rig.Close();
    const QStringList setup = rig.Section("Setup");
    QVERIFY(setup.contains("ASIO Driver=" + QString::number(driver)));
    QVERIFY(setup.contains("Input Channel=" + QString::number(input)));
    QVERIFY(setup.contains("Output Channel=" + QString::number(output)));
  }

  // Stored values outside a control's range show clamped and are written
  // back clamped; unreadable ones give the default.
  void storedValuesAreClamped_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("control");
    QTest::addColumn<double>("shown");
    QTest::addColumn<QString>("written");
    QTest::newRow("gain high") << "Input Gain"
                               << "55"
                               << "SEGain" << 40.0 << "40";
    QTest::newRow("gain low") << "Input Gain"
                              << "-55.5"
                              << "SEGain" << -40.0 << "-40";
    QTest::newRow("gain fraction") << "Input Gain"
                                   << "2.5"
                                   << "SEGain" << 2.5 << "2.5";
    QTest::newRow("gain text") << "Input Gain"
                               << "loud"
                               << "SEGain" << 0.0 << "0";
    QTest::newRow("attenuation above 0") << "Output Attenuation"
                                         << "3"
                                         << "SEAttn" << 0.0 << "0";
    QTest::newRow("attenuation low") << "Output Attenuation"
                                     << "-100"
                                     << "SEAttn" << -96.0 << "-96";
    QTest::newRow("latency negative") << "Additionl Latency"
                                      << "-100"
                                      << "SEAddLatency" << -100.0 << "-100";
    // Far beyond any delay, and kept where the engine's sums cannot overflow.
    QTest::newRow("latency huge") << "Additionl Latency"
                                  << "2147483647"
                                  << "SEAddLatency" << 1073741824.0 << "1073741824";
  }
  void storedValuesAreClamped() {
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, control);
    QFETCH(double, shown);
    QFETCH(QString, written);
    TDialogRig rig;
    rig.Store("[Setup]\n" + key.toStdString() + "=" + stored.toStdString() + "\n");
    TFmASIO& dialog = rig.Open();
    auto* spin = rig.Find<QAbstractSpinBox>(control.toLatin1().constData());
    const double value = control == "SEAddLatency" ? static_cast<QSpinBox*>(spin)->value()
                                                   : static_cast<QDoubleSpinBox*>(spin)->value();
    QCOMPARE(value, shown);
    // The values the window reads follow the controls.
    if (control == "SEGain")
      QCOMPARE(dialog.InputGainFactor(), DecibelToAmplitude(static_cast<float>(shown)));
    if (control == "SEAttn")
      QCOMPARE(dialog.OutputAttenuationFactor(), DecibelToAmplitude(static_cast<float>(shown)));
    if (control == "SEAddLatency") QCOMPARE(dialog.AdditionalLatency(), static_cast<int>(shown));
    rig.Close();
    QVERIFY2(rig.Section("Setup").contains(key + "=" + written),
             qPrintable(rig.Section("Setup").join(", ")));
  }

  void settingsFileAsAnotherReaderSeesIt() {
    TDialogRig rig;
    // The main window's section is not the dialog's to touch.
    rig.Store("[Program]\nRepetitions=3\n");
    rig.Open();
    rig.Find<QComboBox>("CBDrivers")->setCurrentIndex(2);
    rig.Find<QComboBox>("CBOutput")->setCurrentIndex(1);
    rig.Find<QDoubleSpinBox>("SEGain")->setValue(-3.5);
    rig.Find<QDoubleSpinBox>("SEAttn")->setValue(-12.5);
    rig.Find<QSpinBox>("SEAddLatency")->setValue(-64);
    rig.Dialog->move(300, 120);
    rig.Close();
    QCOMPARE(rig.Section("Setup"),
             QStringList({"ASIO Driver=2", "Additionl Latency=-64",
                          "Further Inputs=", "Further Outputs=", "Input Channel=0",
                          "Input Gain=-3.5", "Keep Reference=0", "Output Attenuation=-12.5",
                          "Output Channel=1", "Reference Input=-1"}));
    QCOMPARE(rig.Section("Layout"), QStringList({"Setup Left=300", "Setup Top=120"}));
    QCOMPARE(rig.Section("Program"), QStringList({"Repetitions=3"}));

    // A restart shows it all again.
    TFmASIO& dialog = rig.Open();
    QCOMPARE(dialog.pos(), QPoint(300, 120));
    QCOMPARE(rig.Index("CBDrivers"), 2);
    QCOMPARE(rig.Index("CBOutput"), 1);
    QCOMPARE(rig.Host->OutputChannelOffset(), 1);
    QCOMPARE(rig.Find<QDoubleSpinBox>("SEGain")->value(), -3.5);
    QCOMPARE(dialog.AdditionalLatency(), -64);
  }

  void positionNoScreenShowsIsCentred() {
    TDialogRig rig;
    rig.Store("[Layout]\nSetup Left=-5000\nSetup Top=9000\n");
    TFmASIO& dialog = rig.Open();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(screen.contains(dialog.frameGeometry().center()));
  }

  void choosingADriverSelectsItsFirstChannels() {
    TDialogRig rig;
    rig.Store("[Setup]\nASIO Driver=0\nInput Channel=1\nOutput Channel=1\n");
    TFmASIO& dialog = rig.Open();
    QCOMPARE(rig.Host->InputChannelOffset(), 1);
    rig.Script->Inputs = 4;
    rig.Find<QComboBox>("CBDrivers")->setCurrentIndex(1);
    QCOMPARE(rig.Host->DriverName(), std::string("Beta"));
    QCOMPARE(Lines(rig.Find<QComboBox>("CBInput")), QStringList({"In 0", "In 1", "In 2", "In 3"}));
    QCOMPARE(rig.Index("CBInput"), 0);
    QCOMPARE(rig.Index("CBOutput"), 0);
    QCOMPARE(rig.Host->InputChannelOffset(), 0);
    QCOMPARE(rig.Host->OutputChannelOffset(), 0);
    QVERIFY(dialog.DeviceSelected());
    // A channel list hands its channel to the host at once.
    rig.Find<QComboBox>("CBInput")->setCurrentIndex(3);
    QCOMPARE(rig.Host->InputChannelOffset(), 3);
  }

  // The button beside the input list: more inputs and a timing reference,
  // kept under their own keys while "Input Channel" keeps the first; the
  // first input is never among the further ones; another driver starts
  // afresh.
  void furtherInputsAndTheReferenceAreChosenAndKept() {
    TDialogRig rig;
    rig.Script->Inputs = 5;
    rig.Store("[Setup]\nASIO Driver=0\nInput Channel=1\nFurther Inputs=3, 0,x,9\n"
              "Reference Input=4\nKeep Reference=1\n");
    TFmASIO& dialog = rig.Open();
    // Input 9 does not exist; "x" is no number.
    QCOMPARE(dialog.ExtraInputs(), (std::vector<int32_t>{0, 3}));
    QCOMPARE(dialog.ReferenceInput(), 4);
    QVERIFY(dialog.KeepReference());
    auto* button = rig.Find<TInputChannelsButton>("BtInputs");
    QCOMPARE(button->text(), QStringLiteral("+2 R"));
    // The caption whole, the input list ending before the button.
    const auto fits = [&] {
      return button->width() >= button->sizeHint().width() &&
             rig.Find<QComboBox>("CBInput")->geometry().right() < button->x();
    };
    QVERIFY(fits());
    QMenu* menu = button->ChoiceMenu();
    const auto action = [&](const char* Text, int Which) {
      return MenuItem(menu, QLatin1String(Text), Which);
    };
    // "Also record" lists every input; the first (In 1) cannot be checked,
    // nor be the reference, whose needs the menu names.
    QVERIFY(!action("In 1", 0)->isEnabled());
    QVERIFY(!action("In 1", 1)->isEnabled());
    QVERIFY(action("In 2", 1)->isEnabled());
    QVERIFY(!action("A reference needs a loop-back: an input wired straight from the output", 0)
                 ->isEnabled());
    action("In 2", 0)->trigger();
    action("In 3", 0)->trigger(); // unchecks it
    action("None", 0)->trigger();
    QCOMPARE(dialog.ExtraInputs(), (std::vector<int32_t>{0, 2}));
    QCOMPARE(dialog.ReferenceInput(), -1);
    QVERIFY(fits());
    // Choosing a further input as the first drops it from the others.
    rig.Find<QComboBox>("CBInput")->setCurrentIndex(2);
    QCOMPARE(dialog.ExtraInputs(), (std::vector<int32_t>{0}));
    action("In 4", 1)->trigger(); // the reference list's
    QCOMPARE(dialog.ReferenceInput(), 4);
    rig.Close();
    const QStringList setup = rig.Section("Setup");
    QVERIFY(setup.contains("Input Channel=2"));
    QVERIFY(setup.contains("Further Inputs=0"));
    QVERIFY(setup.contains("Reference Input=4"));
    QVERIFY(setup.contains("Keep Reference=1"));

    TFmASIO& again = rig.Open();
    QCOMPARE(again.ExtraInputs(), (std::vector<int32_t>{0}));
    rig.Find<QComboBox>("CBDrivers")->setCurrentIndex(1);
    QCOMPARE(again.ExtraInputs(), std::vector<int32_t>{});
    QCOMPARE(again.ReferenceInput(), -1);
  }

  void additionalLatencyAddsToTheDrivers() {
    TDialogRig rig;
    rig.Store("[Setup]\nASIO Driver=0\n");
    TFmASIO& dialog = rig.Open();
    QCOMPARE(rig.Latency(), QStringLiteral("300"));
    rig.Type("SEAddLatency", QStringLiteral("-100"));
    QCOMPARE(dialog.AdditionalLatency(), -100);
    QCOMPARE(rig.Latency(), QStringLiteral("200"));
  }

  // The rate reaches the driver once the typing is done, not digit by digit.
  void sampleRateIsHandedToTheDriver() {
    TDialogRig rig;
    rig.Store("[Setup]\nASIO Driver=0\n");
    rig.Open();
    // At start the host runs at the driver's own rate.
    QCOMPARE(rig.Host->SampleRate(), 48000.0);
    rig.Script->SetRates.clear();
    rig.Type("SESampleRate", QStringLiteral("96000"));
    QCOMPARE(rig.Host->SampleRate(), 96000.0);
    QCOMPARE(rig.Script->SetRates, std::vector<double>({96000.0}));
    // A rate past the range's end is taken when the typing ends, clamped:
    // only 384000 Hz reaches the driver.
    rig.Script->SetRates.clear();
    rig.Type("SESampleRate", QStringLiteral("500000"));
    QCOMPARE(rig.Find<QSpinBox>("SESampleRate")->value(), 384000);
    QCOMPARE(rig.Host->SampleRate(), 384000.0);
    QCOMPARE(rig.Script->SetRates, std::vector<double>({384000.0}));
  }

  void gainAndAttenuationGiveLinearFactors_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<double>("decibels");
    QTest::newRow("gain +6 dB") << "SEGain" << 6.0;
    QTest::newRow("gain -20 dB") << "SEGain" << -20.0;
    QTest::newRow("attenuation -6 dB") << "SEAttn" << -6.0;
    QTest::newRow("attenuation -96 dB") << "SEAttn" << -96.0;
  }
  void gainAndAttenuationGiveLinearFactors() {
    QFETCH(QString, control);
    QFETCH(double, decibels);
    TDialogRig rig;
    TFmASIO& dialog = rig.Open();
    rig.Find<QDoubleSpinBox>(control.toLatin1().constData())->setValue(decibels);
    const float expected = static_cast<float>(std::pow(10.0, decibels / 20.0));
    const float factor =
        control == "SEGain" ? dialog.InputGainFactor() : dialog.OutputAttenuationFactor();
    QVERIFY2(std::fabs(factor - expected) <= 1e-6f * expected, qPrintable(QString::number(factor)));
  }

  void controlPanelOpensTheDriversOwn() {
    TDialogRig rig;
    rig.Store("[Setup]\nASIO Driver=1\n");
    rig.Open();
    rig.Script->Calls.clear();
    QTest::mouseClick(rig.Find<QPushButton>("BtControlPanel"), Qt::LeftButton);
    QCOMPARE(rig.Script->Calls, std::vector<std::string>({"controlPanel"}));
  }

  // A driver that asks to be reset with more channels, and reports new
  // latencies: the lists and the total follow once the host has serviced it.
  void driverResetAndLatencyNotices() {
    TDialogRig rig;
    rig.Store("[Setup]\nASIO Driver=0\nInput Channel=1\nOutput Channel=1\n");
    rig.Open();
    rig.Script->Inputs = 3;
    rig.Script->Driver()->Message(kAsioResetRequest, 0);
    QCOMPARE(rig.Find<QComboBox>("CBInput")->count(), 2); // not inside the callback
    QVERIFY(rig.Host->ServiceDriverRequests());
    QCOMPARE(Lines(rig.Find<QComboBox>("CBInput")), QStringList({"In 0", "In 1", "In 2"}));
    QCOMPARE(rig.Index("CBInput"), 1);
    QCOMPARE(rig.Index("CBOutput"), 1);
    QCOMPARE(rig.Host->InputChannelOffset(), 1);

    rig.Script->InputLatency = 1000;
    rig.Script->Driver()->Message(kAsioLatenciesChanged, 0);
    QVERIFY(rig.Host->ServiceDriverRequests());
    QCOMPARE(rig.Latency(), QStringLiteral("1200"));
  }

  void measureButtonOffersTheRoundTrip() {
    TDialogRig rig;
    TFmASIO& dialog = rig.Open();
    QStringList errors;
    dialog.ErrorBox = [&](const QString& Message) { errors << Message; };
    std::optional<int32_t> answer = 37;
    int runs = 0;
    dialog.SetRoundTripMeasurement([&] {
      ++runs;
      if (!answer) throw std::runtime_error("no clear return of the sweep");
      return *answer;
    });
    QStringList questions;
    bool agree = false;
    dialog.QuestionBox = [&](const QString& Message) {
      questions << Message;
      return agree;
    };
    auto* measure = rig.Find<QPushButton>("BtMeasure");
    QVERIFY(!measure->isHidden());
    // The round trip is shown first, and taken only when the user agrees.
    const int32_t reported = rig.Host->InputLatency() + rig.Host->OutputLatency();
    QTest::mouseClick(measure, Qt::LeftButton);
    QCOMPARE(questions.size(), 1);
    QCOMPARE(questions[0],
             QStringLiteral("The round trip measures %1 samples; the driver reports %2 (input %3, "
                            "output %4).\n\nSet \"Add. Latency:\" to 37 samples (now 0)?")
                 .arg(reported + 37)
                 .arg(reported)
                 .arg(rig.Host->InputLatency())
                 .arg(rig.Host->OutputLatency()));
    QCOMPARE(dialog.AdditionalLatency(), 0);
    agree = true;
    QTest::mouseClick(measure, Qt::LeftButton);
    QCOMPARE(dialog.AdditionalLatency(), 37);
    QVERIFY(errors.isEmpty());
    // A failed measurement says why and leaves the latency as it was.
    answer.reset();
    QTest::mouseClick(measure, Qt::LeftButton);
    QCOMPARE(runs, 3);
    QCOMPARE(questions.size(), 2);
    QCOMPARE(errors, QStringList({"no clear return of the sweep"}));
    QCOMPARE(dialog.AdditionalLatency(), 37);
    dialog.SetRoundTripMeasurement({});
    QVERIFY(measure->isHidden());
  }

  // A driver that will not load says why, at the change or, for the stored
  // one, when the dialog is first shown; the lists stay empty.
  void aDriverThatWillNotLoadSaysWhy() {
    TDialogRig rig;
    rig.Script->InitResult = ASIOFalse;
    TFmASIO& dialog = rig.Open();
    QStringList errors;
    dialog.ErrorBox = [&](const QString& Message) { errors << Message; };
    Choose(rig.Find<QComboBox>("CBDrivers"), QStringLiteral("Beta"));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].startsWith("The driver \"Beta\" could not be loaded: "),
             qPrintable(errors[0]));
    QVERIFY2(errors[0].contains("choose another driver"), qPrintable(errors[0]));
    QCOMPARE(rig.Find<QComboBox>("CBInput")->count(), 0);
    QVERIFY(!dialog.DeviceSelected());
    rig.Close();

    rig.Store("[Setup]\nASIO Driver=2\n");
    TFmASIO& again = rig.Open();
    errors.clear();
    again.ErrorBox = [&](const QString& Message) {
      errors << Message;
      again.reject();
    };
    QTimer::singleShot(kGiveUp, &again, &QDialog::reject);
    again.ShowModal();
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].startsWith("The driver \"Gamma\" could not be loaded: "),
             qPrintable(errors[0]));
  }

  // JACK without a server: the message says that none runs and how to start
  // one.
  void jackWithoutAServerSaysHowToStartOne() {
    TJackSettings jack;
    jack.ServerName = "zezavo-absent-" + std::to_string(QCoreApplication::applicationPid());
    SetJackSettings(jack);
    TScopedAsioDriverBackends compiled(CompiledAsioDriverBackends());
    QTemporaryDir folder;
    { QFile(folder.filePath("RUR.INI")).open(QIODevice::WriteOnly); }
    TASIOHost host;
    TFmASIO dialog(host, folder.filePath("RUR.INI").toStdString());
    QStringList errors;
    dialog.ErrorBox = [&](const QString& Message) { errors << Message; };
    Choose(Find<QComboBox>(&dialog, "CBDrivers"), QString::fromLatin1(kJackDriverName));
    SetJackSettings({});
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].contains("No JACK server answers"), qPrintable(errors[0]));
    QVERIFY2(errors[0].contains("jackd") && errors[0].contains("PipeWire"), qPrintable(errors[0]));
    QCOMPARE(Find<QComboBox>(&dialog, "CBInput")->count(), 0);
    QVERIFY(!dialog.DeviceSelected());
    // The main window's status line says it too, while its start is grey.
    TAsioMeasurementHost measurementHost(host);
    TWindowRig window(measurementHost);
    window.Open().SetDeviceSelection(&dialog);
    window.Type("FE_Result", window.InFolder("ir?.wav"));
    window.ChooseSize("1024");
    QVERIFY(!window.Find<QPushButton>("BtGo")->isEnabled());
    const QString status = window.Find<QLabel>("LbProgress")->text();
    QVERIFY2(status.contains("No JACK server answers") && status.contains("\"ASIO Setup\""),
             qPrintable(status));
  }

  void asioSetupShowsItModally() {
    TDialogRig rig;
    TFmASIO& dialog = rig.Open();
    TAsioMeasurementHost host(*rig.Host);
    TWindowRig window(host);
    window.Open().SetDeviceSelection(&dialog);
    QWidget* shown = nullptr;
    QTimer::singleShot(0, [&] {
      shown = QApplication::activeModalWidget();
      // The user chooses a driver; its first channels come with it.
      rig.Find<QComboBox>("CBDrivers")->setCurrentIndex(0);
      dialog.accept();
    });
    window.Type("FE_Result", window.InFolder("ir?.wav"));
    window.ChooseSize("1024");
    QVERIFY(!window.Find<QPushButton>("BtGo")->isEnabled());
    QTest::mouseClick(window.Find<QPushButton>("BtASIO"), Qt::LeftButton);
    QCOMPARE(shown, &dialog);
    QVERIFY(!dialog.isVisible());
    QVERIFY(window.Find<QPushButton>("BtGo")->isEnabled());
  }
};

ZEZAVO_WINDOW_TEST(TDeviceDialogTest);
#include "DeviceDialogTest.moc"
