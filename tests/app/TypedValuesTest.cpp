// What the user types into the number fields of the main window and the
// device dialog, keystroke by keystroke: a number past the range is taken
// and clamped when the typing ends, letters are refused where the user sees
// it, and a size is applied at Enter, not on the way.
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <memory>

#include "DialogRig.h"
#include "UserActions.h"
#include "WindowRig.h"
#include "WindowTests.h"
#include "app/DeviceDialog.h"
#include "asio/AsioHost.h"
#include "measurement/LoopbackTestHost.h"
#include "signal/LevelConversions.h"

class TTypedValuesTest : public QObject {
  Q_OBJECT

private slots:
  // Every number field of the main window: what the field holds while it
  // is typed, and the value it takes at Enter.
  void mainWindowFieldsClampWhenTypingEnds_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value");
    QTest::newRow("noise floor 12 gives 9") << "SENoiseFloor"
                                            << "12" << 9;
    QTest::newRow("max length 150 gives 99") << "SEMaxLength"
                                             << "150" << 99;
    QTest::newRow("repetitions 150 gives 99") << "SEReps"
                                              << "150" << 99;
    QTest::newRow("repetitions 0 gives 1") << "SEReps"
                                           << "0" << 1;
    QTest::newRow("max length in range") << "SEMaxLength"
                                         << "35" << 35;
  }
  void mainWindowFieldsClampWhenTypingEnds() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(int, value);
    TLoopbackTestHost host(256, 44100, 0, 512, 512);
    TWindowRig rig(host);
    rig.Open();
    auto* edit = rig.Find<QSpinBox>(field.toLatin1().constData());
    QLineEdit* line = edit->findChild<QLineEdit*>();
    edit->setFocus();
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Delete);
    QTest::keyClicks(line, typed);
    // Every keystroke is in the field, none is dropped.
    QCOMPARE(line->text(), typed);
    QTest::keyClick(line, Qt::Key_Return);
    QCOMPARE(edit->value(), value);
    QCOMPARE(line->text(), QString::number(value));
  }

  // The device dialog: "500000" in Samplerate gives 384000, "55" in Gain 40,
  // "-100" in Attn. -96; values in range are kept as typed.
  void dialogFieldsClampWhenTypingEnds_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("value");
    QTest::newRow("samplerate 500000") << "SESampleRate"
                                       << "500000" << 384000.0;
    QTest::newRow("samplerate 0") << "SESampleRate"
                                  << "0" << 1.0;
    QTest::newRow("gain 55") << "SEGain"
                             << "55" << 40.0;
    QTest::newRow("gain -41.5") << "SEGain"
                                << "-41.5" << -40.0;
    QTest::newRow("gain 6.5") << "SEGain"
                              << "6.5" << 6.5;
    QTest::newRow("attenuation -100") << "SEAttn"
                                      << "-100" << -96.0;
    QTest::newRow("attenuation 3") << "SEAttn"
                                   << "3" << 0.0;
  }
  void dialogFieldsClampWhenTypingEnds() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(double, value);
    TOpenDialog open;
    auto* edit = Find<QAbstractSpinBox>(open.Dialog.get(), field.toLatin1().constData());
    Type(edit, typed);
    if (auto* integer = qobject_cast<QSpinBox*>(edit))
      QCOMPARE(double(integer->value()), value);
    else
      QCOMPARE(qobject_cast<QDoubleSpinBox*>(edit)->value(), value);
    if (field == "SESampleRate") QCOMPARE(open.Host.SampleRate(), value);
    if (field == "SEGain")
      QCOMPARE(open.Dialog->InputGainFactor(), DecibelToAmplitude(static_cast<float>(value)));
  }

  // A letter is refused, and the field says so: its border turns red and
  // a hint names what it takes, until the next accepted keystroke.
  void lettersAreRefusedVisibly_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("takes");
    QTest::newRow("repetitions") << "SEReps"
                                 << "a whole number from 1 to 99";
    QTest::newRow("size") << "CBSize"
                          << "a whole number of samples from 1 to 16777216";
  }
  void lettersAreRefusedVisibly() {
    QFETCH(QString, field);
    QFETCH(QString, takes);
    TLoopbackTestHost host(256, 44100, 0, 512, 512);
    TWindowRig rig(host);
    rig.Open();
    auto* widget = rig.Find<QWidget>(field.toLatin1().constData());
    QLineEdit* line = widget->findChild<QLineEdit*>();
    widget->setFocus();
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Delete);
    QTest::keyClicks(line, QStringLiteral("4"));
    QVERIFY(!widget->property("refused").toBool());
    QTest::keyClicks(line, QStringLiteral("x"));
    QCOMPARE(line->text(), QStringLiteral("4"));
    QVERIFY(widget->property("refused").toBool());
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), "This field takes " + takes + ".");
    QTest::keyClicks(line, QStringLiteral("2"));
    QCOMPARE(line->text(), QStringLiteral("42"));
    QVERIFY(!widget->property("refused").toBool());
    QToolTip::hideText();
  }

  // Typing a size makes no excitation on the way: the sweep of the size in
  // the field is made at Enter, or when the field is left.
  void sizeAppliesWhenTypingEnds_data() {
    QTest::addColumn<bool>("byEnter");
    QTest::newRow("Enter") << true;
    QTest::newRow("leaving the field") << false;
  }
  void sizeAppliesWhenTypingEnds() {
    QFETCH(bool, byEnter);
    TLoopbackTestHost host(256, 44100, 0, 512, 512);
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    // Focus moves between the fields of the active window only.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    rig.ChooseSize("2048");
    auto* box = rig.Find<QComboBox>("CBSize");
    box->setFocus();
    box->lineEdit()->selectAll();
    QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
    for (const QChar digit : QStringLiteral("1000")) {
      QTest::keyClicks(box->lineEdit(), QString(digit));
      QCOMPARE(window.SweepTime().MaximumTime(), 2048u);
    }
    if (byEnter)
      QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    else
      rig.Find<QSpinBox>("SEReps")->setFocus();
    QTRY_COMPARE(window.SweepTime().MaximumTime(), 1000u);
    QVERIFY(rig.Errors.isEmpty());
  }

  // Typing into the field of a chosen size appends to it: "65536" and
  // "1000" make 655361000, which is no size. Said once, at Enter; the
  // excitation stays as it was and no sweep of millions of samples is made.
  void sizeTypedAfterTheChosenOneIsRefusedAtEnter() {
    TLoopbackTestHost host(256, 44100, 0, 512, 512);
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    rig.ChooseSize("65536");
    auto* box = rig.Find<QComboBox>("CBSize");
    box->setFocus();
    box->lineEdit()->end(false);
    QTest::keyClicks(box->lineEdit(), QStringLiteral("1000"));
    QCOMPARE(box->currentText(), QStringLiteral("655361000"));
    QVERIFY(rig.Errors.isEmpty());
    QCOMPARE(window.SweepTime().MaximumTime(), 65536u);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    QCOMPARE(rig.Errors.size(), 1);
    QVERIFY2(rig.Errors[0].contains("'655361000'"), qPrintable(rig.Errors[0]));
    QCOMPARE(window.SweepTime().MaximumTime(), 65536u);
    QCOMPARE(box->currentText(), QStringLiteral("65536"));
    // Leaving the field does not say it again.
    rig.Find<QSpinBox>("SEReps")->setFocus();
    QCOMPARE(rig.Errors.size(), 1);
  }
};

ZEZAVO_WINDOW_TEST(TTypedValuesTest);
#include "TypedValuesTest.moc"
