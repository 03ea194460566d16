// The sweep's range and fades in the window: "Range…" beside the excitation
// type, its dialog's checks (the command line's, naming the window's
// fields), the settings file's keys, and the excitation they shape, read
// against the closed form of a log sweep (its instantaneous frequency
// f1 (f2/f1)^(t/T), from zero crossings) and of a half-cosine fade.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <fstream>
#include <numbers>

#include "UserActions.h"
#include "WindowRig.h"
#include "WindowTests.h"
#include "app/SweepRangeDialog.h"
#include "measurement/LoopbackTestHost.h"
#include "support/PythonOracle.h"

namespace {
constexpr double kRate = 44100;
constexpr int kSize = 65536;

void WriteSettings(const QString& Path, const std::string& Text) {
  std::ofstream(Path.toStdString(), std::ios::binary) << Text;
}

const TSingleArray& Excitation(TFmMain& Window) {
  return Window.SweepTime().Channels().Items(0).ChannelData;
}

// The frequency zero crossings give over Width samples from Start.
double CrossingFrequency(const TSingleArray& X, std::size_t Start, std::size_t Width) {
  int crossings = 0;
  for (std::size_t n = Start + 1; n < Start + Width; ++n)
    if ((X[n - 1] < 0) != (X[n] < 0)) ++crossings;
  return crossings / 2.0 * kRate / static_cast<double>(Width);
}

// The dialog "Range…" opens, filled in and confirmed; what its error box
// said, empty when it took the range (then it has closed).
QString EnterRange(TFmMain& Window, double From, double To, double FadeIn, double FadeOut) {
  QString said;
  QTimer::singleShot(0, [&] {
    auto* dialog = dynamic_cast<TSweepRangeDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    const TRejectOnExit closing{dialog};
    dialog->ErrorBox = [&](const QString& Message) { said = Message; };
    const std::pair<const char*, double> fields[] = {
        {"SESweepFrom", From}, {"SESweepTo", To}, {"SEFadeIn", FadeIn}, {"SEFadeOut", FadeOut}};
    for (const auto& [name, value] : fields)
      Find<QDoubleSpinBox>(dialog, name)->setValue(value);
    dialog->accept();
  });
  QTest::mouseClick(Find<QPushButton>(&Window, "BtSweepRange"), Qt::LeftButton);
  return said;
}
} // namespace

class TSweepRangeWindowTest : public QObject {
  Q_OBJECT

private slots:
  // A stored range and fades shape the log sweep: it starts at f1 and ends
  // at f2 along the exponential law, rises from and falls to silence under
  // half-cosine envelopes, and the finish step gets the range for the
  // harmonics' positions; the other types play their own.
  void theStoredRangeShapesTheSweep() {
    TLoopbackTestHost host(256, kRate, 0, 512, 512);
    TWindowRig rig(host);
    WriteSettings(rig.SettingsPath(), "[Program]\nSweep Size=65536\nSweep From=200\n"
                                      "Sweep To=2000\nSweep Fade In=50\nSweep Fade Out=100\n");
    TFmMain& window = rig.Open();
    QVERIFY2(rig.Errors.isEmpty(), qPrintable(rig.Errors.join("; ")));
    const TSingleArray x = Excitation(window);
    QCOMPARE(x.size(), std::size_t{kSize});
    const std::size_t width = 2048;
    for (const std::size_t start : {std::size_t{0}, std::size_t{20000}, kSize - width}) {
      const double t = (static_cast<double>(start) + width / 2.0) / kSize;
      const double expected = 200 * std::pow(10.0, t);
      const double heard = CrossingFrequency(x, start, width);
      QVERIFY2(
          std::fabs(heard / expected - 1) < 0.03,
          qPrintable(QStringLiteral("at %1: %2 Hz, not %3").arg(start).arg(heard).arg(expected)));
    }
    const auto fadeIn = static_cast<std::size_t>(0.050 * kRate);
    const auto fadeOut = static_cast<std::size_t>(0.100 * kRate);
    const auto envelope = [](std::size_t N, std::size_t Length) {
      return 0.5 * (1 - std::cos(std::numbers::pi * static_cast<double>(N) / Length));
    };
    // Under the envelope, and reaching it at the sweep's crests.
    double reach = 0;
    for (std::size_t n = 0; n < fadeIn; ++n) {
      QVERIFY2(std::fabs(x[n]) <= envelope(n, fadeIn) + 1e-3, qPrintable(QString::number(n)));
      if (n > fadeIn / 8) reach = std::max(reach, std::fabs(x[n]) / envelope(n, fadeIn));
    }
    QVERIFY2(reach > 0.98, qPrintable(QString::number(reach)));
    for (std::size_t n = 0; n < fadeOut; ++n)
      QVERIFY2(std::fabs(x[kSize - 1 - n]) <= envelope(n + 1, fadeOut) + 1e-3,
               qPrintable(QString::number(n)));
    float middle = 0;
    for (std::size_t n = fadeIn; n < kSize - fadeOut; ++n)
      middle = std::max(middle, std::fabs(x[n]));
    QVERIFY(middle > 0.999f);
    QCOMPARE(window.FinishOptions().Sweep, (TSweepRange{200, 2000, 50, 100}));

    // MLS plays its own, and offers no range.
    Choose(rig.Find<QComboBox>("CBType"), QStringLiteral("MLS Noise"));
    QVERIFY(rig.Find<QPushButton>("BtSweepRange")->isHidden());
    QCOMPARE(window.FinishOptions().Sweep, TSweepRange{});
    for (const char* sweep : {"Lin. Sweep", "Sync. Sweep", "Log. Sweep"}) {
      Choose(rig.Find<QComboBox>("CBType"), QString::fromUtf8(sweep));
      QVERIFY2(!rig.Find<QPushButton>("BtSweepRange")->isHidden(), sweep);
    }
  }

  // The dialog takes a range that suits and refuses the rest with the
  // command line's checks, naming its fields; what it took is stored and
  // read again at the next start.
  void theDialogChecksAndStores_data() {
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<double>("fadeIn");
    QTest::addColumn<double>("fadeOut");
    QTest::addColumn<QString>("refusal"); // empty: taken
    QTest::newRow("falling") << 5000.0 << 1000.0 << 0.0 << 0.0
                             << "The sweep must rise: give \"From:\" below \"To:\".";
    QTest::newRow("beyond half the rate")
        << 20.0 << 30000.0 << 0.0 << 0.0
        << "within 1 Hz and half the rate (22050 Hz): choose \"From:\" and \"To:\"";
    QTest::newRow("below 1 Hz") << 0.5 << 0.0 << 0.0 << 0.0 << "within 1 Hz";
    QTest::newRow("fades longer than the sweep")
        << 20.0 << 0.0 << 1000.0 << 1000.0 << "longer than the sweep";
    QTest::newRow("taken") << 100.0 << 10000.0 << 10.0 << 20.0 << "";
    QTest::newRow("to half the rate") << 50.0 << 0.0 << 0.0 << 5.0 << "";
  }
  void theDialogChecksAndStores() {
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(double, fadeIn);
    QFETCH(double, fadeOut);
    QFETCH(QString, refusal);
    TLoopbackTestHost host(256, kRate, 0, 512, 512);
    TWindowRig rig(host);
    WriteSettings(rig.SettingsPath(), "[Program]\nSweep Size=65536\n");
    TFmMain& window = rig.Open();
    const TSingleArray before = Excitation(window);
    const QString said = EnterRange(window, from, to, fadeIn, fadeOut);
    const QStringList stored = ReadIniWithPython(rig.SettingsPath(), QStringLiteral("Program"))
                                   .filter(QStringLiteral("Sweep "));
    if (!refusal.isEmpty()) {
      QVERIFY2(said.contains(refusal), qPrintable(said));
      QCOMPARE(Excitation(window), before);
      QCOMPARE(stored, QStringList{"Sweep Size=65536"});
      QCOMPARE(window.FinishOptions().Sweep, TSweepRange{});
      return;
    }
    QVERIFY2(said.isEmpty(), qPrintable(said));
    const TSweepRange taken{from, to > 0 ? std::optional(to) : std::nullopt, fadeIn, fadeOut};
    QCOMPARE(window.FinishOptions().Sweep, taken);
    QVERIFY(Excitation(window) != before);
    QVERIFY2(rig.Find<QPushButton>("BtSweepRange")->toolTip().contains(SweepRangeText(taken)),
             qPrintable(rig.Find<QPushButton>("BtSweepRange")->toolTip()));
    QCOMPARE(stored.size(), 5);
    QVERIFY(stored.contains("Sweep From=" + QString::number(from)));
    QVERIFY(stored.contains("Sweep To=" + QString::number(to)));
    const TSingleArray shaped = Excitation(window);
    rig.Close();
    TFmMain& again = rig.Open();
    QCOMPARE(again.FinishOptions().Sweep, taken);
    QCOMPARE(Excitation(again), shaped);
  }

  // A stored range the device's rate no longer allows plays the default
  // and refuses the start, saying what to change.
  void aRangeTheRateNoLongerAllowsRefusesTheStart() {
    TLoopbackTestHost host(256, kRate, 0, 512, 512);
    TWindowRig rig(host);
    WriteSettings(rig.SettingsPath(), "[Program]\nSweep Size=65536\nSweep To=30000\n");
    TFmMain& window = rig.Open();
    rig.Type("FE_Result", rig.InFolder("ir?.wav"));
    QTest::mouseClick(rig.Find<QPushButton>("BtGo"), Qt::LeftButton);
    QCOMPARE(rig.Errors.size(), 1);
    QVERIFY2(rig.Errors[0].contains("half the rate (22050 Hz): choose \"From:\" and \"To:\" "
                                    "within it. (\"Range…\" beside the excitation type)"),
             qPrintable(rig.Errors[0]));
    QVERIFY(!window.Engine().Busy());
  }
};

ZEZAVO_WINDOW_TEST(TSweepRangeWindowTest);
#include "SweepRangeWindowTest.moc"
