// The window words a failure's advice with its captions: the texts it has
// always shown, although the engine's own text names no caption.
#include "app/WindowErrorText.h"

#include <QTest>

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

  void warningsNameTheCaption() {
    const std::vector<std::string> texts = WindowWarningTexts({UnfinishedWarning()});
    QCOMPARE(texts, std::vector<std::string>{kUnfinishedWindowText});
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
