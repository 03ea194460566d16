// The window words a failure's advice with its captions: the texts it has
// always shown, although the engine's own text names no caption.
#include "app/WindowErrorText.h"

#include <QTest>

#include "MeasuredWindow.h"
#include "WindowTests.h"
#include "measurement/AdvisingFailures.h"

class TWindowErrorTextTest : public QObject {
  Q_OBJECT

private slots:
  void adviceNamesTheCaption() {
    for (const TAdvisingFailure& failure : AdvisingFailures()) {
      const std::string shown = WindowErrorText(failure.Error);
      QVERIFY2(shown == failure.WindowText, failure.Name);
      QVERIFY2(shown != failure.Error.what(), failure.Name);
    }
  }

  // The engine's refusal reaches the user through "Start >>" in the
  // window's words.
  void startRefusedInTheWindowsWords() {
    TMeasuredWindow measured;
    measured.Rig.ChooseSize("65536");
    auto* go = measured.Rig.Find<QPushButton>("BtGo");
    QVERIFY(go->isEnabled());
    QTest::mouseClick(go, Qt::LeftButton);
    QCOMPARE(measured.Rig.Errors,
             QStringList({QString::fromStdString(AdvisingFailures().front().WindowText)}));
    QVERIFY(!measured.Window.Engine().Busy());
  }

  void warningsNameTheCaption() {
    const std::vector<std::string> texts = WindowWarningTexts({UnfinishedWarning()});
    QCOMPARE(texts, std::vector<std::string>{kUnfinishedWindowText});
  }

  // Each advice in the window's words, the setting's caption in them.
  void adviceWords_data() {
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("words");
    const auto length = static_cast<int>(TMeasurementSetting::msMaximumLength);
    const auto harmonics = static_cast<int>(TMeasurementSetting::msHarmonics);
    QTest::newRow("raise the length")
        << length << static_cast<int>(TSettingChange::scRaise) << "raise \"Max. Length\"";
    QTest::newRow("shorten the length")
        << length << static_cast<int>(TSettingChange::scLower) << "set a shorter \"Max. Length\"";
    QTest::newRow("no harmonics") << harmonics << static_cast<int>(TSettingChange::scOff)
                                  << "set Harmonics to 0";
  }
  void adviceWords() {
    QFETCH(int, setting);
    QFETCH(int, change);
    QFETCH(QString, words);
    const TSettingAdvice advice{static_cast<TMeasurementSetting>(setting),
                                static_cast<TSettingChange>(change)};
    QCOMPARE(QString::fromStdString(WindowSettingAdvice(advice)), words);
  }

  void otherErrorsShowTheirText() {
    QCOMPARE(WindowErrorText(
                 EMeasurementError(TMeasurementErrorCode::meWrongIrSize, "Wrong IR Size: 0")),
             std::string("Wrong IR Size: 0"));
    QCOMPARE(WindowErrorText(std::runtime_error("Disk full.")), std::string("Disk full."));
  }
};

ZEZAVO_WINDOW_TEST(TWindowErrorTextTest);
#include "WindowErrorTextTest.moc"
