// The About box: its layout, which clicks close it, and that it opens
// centred over the main window wherever that has been moved.
#include <QFrame>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "WindowRig.h"
#include "WindowTests.h"
#include "app/AboutBox.h"
#include "chart/widgets/Label32.h"
#include "measurement/LoopbackTestHost.h"

namespace {
// The centre of the label's rectangle, in the box's pixels.
QPoint CentreOf(const QWidget* Widget, const QWidget* Box) {
  return Widget->mapTo(Box, Widget->rect().center());
}

void ClickAt(QWidget& Box, QPoint Point) {
  QWidget* target = Box.childAt(Point);
  if (!target) target = &Box;
  QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&Box, Point));
}
} // namespace

class TAboutBoxTest : public QObject {
  Q_OBJECT

private slots:
  void aBorderlessPanelWithTwoAntiAliasedTexts() {
    TFmAbout box;
    QCOMPARE(box.size(), QSize(372, 63));
    QVERIFY(box.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(box.windowTitle(), QStringLiteral("About"));
    QCOMPARE(box.Panel()->geometry(), QRect(0, 0, 372, 63));

    struct TExpected {
      TLabel32* Label;
      QRect Place;
      const char* Text;
      int32_t FontHeight;
    };
    for (const TExpected& e :
         {TExpected{box.Title(), {9, 2, 357, 38}, "Zezavo", 32},
          TExpected{box.LbWrittenBy(), {88, 43, 201, 13}, "written by: Revevezu", 11}}) {
      QCOMPARE(e.Label->parentWidget(), box.Panel());
      QCOMPARE(e.Label->geometry(), e.Place);
      QCOMPARE(e.Label->Text(), std::string(e.Text));
      QCOMPARE(e.Label->Alignment(), TAlignment::taCenter);
      QCOMPARE(int(e.Label->AntiAliasQuality()), 2);
      QVERIFY(!e.Label->Transparent());
      QVERIFY(!e.Label->AutoSize());
      QCOMPARE(e.Label->Font().Name, std::string("Verdana"));
      QCOMPARE(e.Label->Font().Height, e.FontHeight);
      QVERIFY(e.Label->Font().Bold);
    }
  }

  // The version the saved results carry, at the author line's right; Return
  // closes the box as a click on a text does.
  void itShowsTheVersionAndReturnClosesIt_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
  }
  void itShowsTheVersionAndReturnClosesIt() {
    QFETCH(int, key);
    TFmAbout box;
    QCOMPARE(box.LbVersion()->Text(), std::string(ZEZAVO_TEST_VERSION));
    QVERIFY(!box.LbVersion()->geometry().intersects(box.LbWrittenBy()->geometry()));
    QVERIFY(box.Panel()->rect().contains(box.LbVersion()->geometry()));
    box.show();
    QVERIFY(box.isVisible());
    QTest::keyClick(&box, Qt::Key(key));
    QVERIFY(!box.isVisible());
  }

  void aThinBlackFrameAroundTheButtonFace() {
    TFmAbout box;
    box.show();
    const QImage shown = box.grab().toImage();
    const QRgb black = qRgb(0, 0, 0);
    for (const QPoint p : {QPoint(0, 0), QPoint(0, 30), QPoint(371, 30), QPoint(200, 62)})
      QCOMPARE(shown.pixel(p), black);
    // The button face (the classic 0xC8D0D4, as 0x00BBGGRR) just inside.
    QCOMPARE(shown.pixel(1, 30), qRgb(0xD4, 0xD0, 0xC8));
    QCOMPARE(shown.pixel(4, 30), qRgb(0xD4, 0xD0, 0xC8));
    // The title is drawn: some of its pixels are dark.
    int dark = 0;
    for (int x = 9; x < 366; ++x)
      for (int y = 2; y < 40; ++y)
        dark += qGray(shown.pixel(x, y)) < 64;
    QVERIFY(dark > 50);
  }

  void onlyTheTextsCloseIt_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("closes");
    QTest::newRow("title") << "title" << true;
    QTest::newRow("author line") << "author" << true;
    QTest::newRow("panel left of the author line") << "left" << false;
    QTest::newRow("panel right of the author line") << "right" << false;
    QTest::newRow("panel frame") << "frame" << false;
  }
  void onlyTheTextsCloseIt() {
    QFETCH(QString, where);
    QFETCH(bool, closes);
    TFmAbout box;
    box.show();
    const QPoint point = where == "title"    ? CentreOf(box.Title(), &box)
                         : where == "author" ? CentreOf(box.LbWrittenBy(), &box)
                         : where == "left"   ? QPoint(40, 50)
                         : where == "right"  ? QPoint(330, 50)
                                             : QPoint(0, 30);
    ClickAt(box, point);
    QCOMPARE(box.isVisible(), !closes);
  }

  void itOpensCentredOverTheMainWindowWhereverThatIs() {
    TLoopbackTestHost host(256, 44100, 0, 512, 512);
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    TFmAbout about(&window);
    window.SetAboutBox(&about);
    for (const QPoint place : {QPoint(100, 80), QPoint(420, 260)}) {
      window.move(place);
      QPoint centre, owner;
      bool modal = false;
      // Runs inside the box's modal loop: note where it is, then close it
      // as the user would.
      QTimer::singleShot(0, &about, [&] {
        modal = about.isVisible() && about.isModal();
        centre = about.frameGeometry().center();
        owner = window.frameGeometry().center();
        ClickAt(about, CentreOf(about.Title(), &about));
      });
      QTest::mouseClick(rig.Find<QPushButton>("BtHelp"), Qt::LeftButton);
      QVERIFY(modal);
      QVERIFY(!about.isVisible());
      QVERIFY2((centre - owner).manhattanLength() <= 1,
               qPrintable(QStringLiteral("box at %1,%2, window at %3,%4")
                              .arg(centre.x())
                              .arg(centre.y())
                              .arg(owner.x())
                              .arg(owner.y())));
      QCOMPARE(window.pos(), place);
    }
  }
};

ZEZAVO_WINDOW_TEST(TAboutBoxTest);
#include "AboutBoxTest.moc"
