// The window's layout as a user finds it: every specified position at the
// specified size, the charts and text fields growing with a larger window
// while the rest keeps its place, the page control's strip maximising,
// captions clear of their fields in the face that stands in for Verdana,
// and a visible keyboard focus.
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

#include "DialogRig.h"
#include "UserActions.h"
#include "WindowRig.h"
#include "WindowTests.h"
#include "app/DeviceDialog.h"
#include "asio/AsioHost.h"
#include "measurement/LoopbackTestHost.h"

namespace {
constexpr QSize kDesign(454, 273);

// A control's specified geometry at the design size, and how it follows
// a larger window: which of its edges keep their distance to the window's
// right and bottom edges.
struct TPlace {
  const char* Name;
  QRect Design;
  bool Widens, MovesRight, Heightens, MovesDown;
};

// Design rectangles as specified; the chart pages' charts fill the page
// (its width inside the page control's 1-pixel border).
const TPlace kPlaces[] = {
    {"PC", {0, 0, 453, 254}, true, false, true, false},
    {"PB", {0, 257, 453, 16}, true, false, false, true},
    {"LbProgress", {1, 258, 451, 14}, true, false, false, true},
    {"BtHelp", {404, 3, 15, 15}, false, true, false, false},
    {"BtExit", {438, 3, 15, 15}, false, true, false, false},
    {"GBExcitation", {3, 3, 439, 118}, true, false, true, false},
    {"CBType", {56, 15, 105, 21}, false, false, false, false},
    {"CBSize", {279, 15, 71, 21}, false, false, false, false},
    {"ACSweep", {3, 38, 430, 78}, true, false, true, false},
    {"SENoiseFloor", {112, 125, 25, 19}, false, false, false, true},
    {"SEReps", {398, 125, 41, 19}, false, false, false, true},
    {"FE_Gear", {37, 168, 308, 19}, true, false, false, true},
    {"BtGear", {328, 170, 15, 15}, false, true, false, true},
    {"BtASIO", {352, 168, 89, 19}, false, true, false, true},
    {"FE_Result", {56, 200, 289, 19}, true, false, false, true},
    {"BtSelect", {328, 202, 15, 15}, false, true, false, true},
    {"BtGo", {352, 197, 89, 24}, false, true, false, true},
    {"ACTime", {0, 0, 451, 208}, true, false, true, false},
    {"ACIR", {0, 0, 451, 208}, true, false, true, false},
};

QRect Expected(const TPlace& P, QSize Grown) {
  QRect r = P.Design;
  if (P.Widens) r.setWidth(r.width() + Grown.width());
  if (P.MovesRight) r.translate(Grown.width(), 0);
  if (P.Heightens) r.setHeight(r.height() + Grown.height());
  if (P.MovesDown) r.translate(0, Grown.height());
  return r;
}

// The rectangle a label's text takes, as it is drawn (left-aligned).
QRect TextRect(const QLabel* Label) {
  const QRect contents = Label->contentsRect();
  return QRect(Label->mapToParent(contents.topLeft()),
               QSize(Label->fontMetrics().horizontalAdvance(Label->text()), contents.height()));
}

// Every caption of Window clear of every other visible control of its
// parent; Allowed pairs overlap by design (the status text over the
// progress bar).
void ExpectNoOverlaps(QWidget* Window, const QStringList& Allowed) {
  int captions = 0;
  for (QLabel* label : Window->findChildren<QLabel*>()) {
    if (!label->isVisibleTo(Window) || label->text().isEmpty()) continue;
    ++captions;
    const QRect text = TextRect(label);
    for (QWidget* other :
         label->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (other == label || !other->isVisibleTo(Window)) continue;
      if (Allowed.contains(label->objectName() + "/" + other->objectName())) continue;
      QVERIFY2(!text.intersects(other->geometry()),
               qPrintable(QStringLiteral("\"%1\" at %2,%3 (%4 wide) runs into %5 at %6")
                              .arg(label->text())
                              .arg(text.x())
                              .arg(text.y())
                              .arg(text.width())
                              .arg(other->objectName().isEmpty()
                                       ? QString::fromLatin1(other->metaObject()->className())
                                       : other->objectName())
                              .arg(other->x())));
    }
  }
  QVERIFY(captions > 5);
}

// A spin edit shows the whole text of its extreme values.
void ExpectWholeValues(QAbstractSpinBox* Edit) {
  for (const bool lowest : {true, false}) {
    if (auto* integer = qobject_cast<QSpinBox*>(Edit))
      integer->setValue(lowest ? integer->minimum() : integer->maximum());
    else if (auto* decimal = qobject_cast<QDoubleSpinBox*>(Edit))
      decimal->setValue(lowest ? decimal->minimum() : decimal->maximum());
    QLineEdit* line = Edit->findChild<QLineEdit*>();
    QVERIFY2(line->fontMetrics().horizontalAdvance(line->text()) <= line->width(),
             qPrintable(Edit->objectName() + ": " + line->text()));
  }
}

} // namespace

class TWindowLayoutTest : public QObject {
  Q_OBJECT

private slots:
  // At 454 x 273 every control is where it is specified; larger, the
  // charts and the text fields grow, the rest keeps its place; back at
  // the specified size all is as it was. Smaller is not allowed.
  void controlsFollowTheWindowsSize_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("specified") << kDesign;
    QTest::newRow("1280 x 800") << QSize(1280, 800);
    QTest::newRow("wider only") << QSize(600, 273);
    QTest::newRow("back to the specified") << kDesign;
  }
  void controlsFollowTheWindowsSize() {
    QFETCH(QSize, size);
    TLoopbackTestHost host(256, 44100, 0, 512, 512);
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    QCOMPARE(window.size(), kDesign);
    window.resize(1000, 700);
    window.resize(size);
    QCOMPARE(window.size(), size);
    const QSize grown = size - kDesign;
    for (const char* page : {"TSSettings", "TSTime", "TSIR"}) {
      rig.Find<QTabWidget>("PC")->setCurrentWidget(rig.Find<QWidget>(page));
      for (const TPlace& place : kPlaces) {
        QWidget* widget = rig.Find<QWidget>(place.Name);
        if (widget->parentWidget() != rig.Find<QWidget>(page) &&
            !rig.Find<QWidget>(page)->isAncestorOf(widget) &&
            rig.Find<QWidget>("PC")->isAncestorOf(widget))
          continue;
        QCOMPARE(widget->geometry(), Expected(place, grown));
      }
    }
    // The view buttons stay below their chart, at its left.
    QCOMPARE(rig.Find<QRadioButton>("RBPower")->y(), 210 + grown.height());
    QCOMPARE(rig.Find<QRadioButton>("RBTime")->x(), 4);
    // The charts fill their pages.
    QCOMPARE(window.ACIR().Widget()->width(), window.ACIR().Widget()->parentWidget()->width());
    window.resize(300, 200);
    QCOMPARE(window.size(), kDesign);
  }

  // A double click on the page control's strip beside the tabs maximises
  // the window and restores it; one on a tab does neither.
  void theStripBesideTheTabsMaximises() {
    TLoopbackTestHost host(256, 44100, 0, 512, 512);
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    auto* pc = rig.Find<QTabWidget>("PC");
    // Midway between the last tab and the title-bar buttons.
    const int end = pc->tabBar()->width(), buttons = rig.Find<QWidget>("BtHelp")->x();
    QVERIFY2(buttons - end >= 6, qPrintable(QStringLiteral("tabs end at %1").arg(end)));
    const int beside = (end + buttons) / 2;
    QTest::mouseDClick(pc->tabBar(), Qt::LeftButton, {}, pc->tabBar()->tabRect(1).center());
    QVERIFY(!window.isMaximized());
    QTest::mouseDClick(pc, Qt::LeftButton, {}, QPoint(beside, 8));
    QTRY_VERIFY(window.isMaximized());
    QTRY_VERIFY(window.width() > kDesign.width());
    QTest::mouseDClick(pc, Qt::LeftButton, {}, QPoint(beside, 8));
    QTRY_VERIFY(!window.isMaximized());
    QTRY_COMPARE(window.size(), kDesign);
  }

  // In the face that stands in for Verdana nothing overlaps: captions end
  // before their fields, spin edits show their whole values.
  void captionsAndValuesStayClear() {
    TLoopbackTestHost host(256, 44100, 0, 512, 512);
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    ExpectNoOverlaps(&window, {"LbProgress/PB"});
    for (QAbstractSpinBox* edit : window.findChildren<QAbstractSpinBox*>())
      ExpectWholeValues(edit);

    TOpenDialog open;
    ExpectNoOverlaps(open.Dialog.get(), {});
    for (const char* name : {"SEGain", "SEAttn", "SESampleRate"})
      ExpectWholeValues(Find<QAbstractSpinBox>(open.Dialog.get(), name));
  }

  // The keyboard focus shows on the lists, the title-bar buttons and the
  // dialog's lists: the control looks different with the focus.
  void keyboardFocusShows_data() {
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<QString>("control");
    for (const char* name :
         {"CBType", "CBSize", "BtHelp", "BtMinimize", "BtExit", "BtGo", "SEReps"})
      QTest::newRow(name) << false << name;
    for (const char* name : {"CBDrivers", "CBInput", "CBOutput", "BtControlPanel"})
      QTest::newRow(name) << true << name;
  }
  void keyboardFocusShows() {
    QFETCH(bool, dialog);
    QFETCH(QString, control);
    TLoopbackTestHost host(256, 44100, 0, 512, 512);
    TWindowRig rig(host);
    TFmMain& main = rig.Open();
    rig.Type("FE_Result", rig.InFolder("ir?.wav"));
    rig.ChooseSize("1024");
    TOpenDialog open;
    QWidget* window = dialog ? static_cast<QWidget*>(open.Dialog.get()) : &main;
    if (dialog) open.Dialog->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto* widget = Find<QWidget>(window, control.toLatin1().constData());
    // The focus elsewhere first: on a plain edit of the same window.
    QWidget* elsewhere =
        dialog ? Find<QWidget>(window, "SEAddLatency") : rig.Find<QWidget>("FE_Gear");
    elsewhere->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(elsewhere->hasFocus());
    const QImage without = widget->grab().toImage();
    widget->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(widget->hasFocus());
    const QImage with = widget->grab().toImage();
    QVERIFY(with != without);
    if (dialog) open.Dialog->hide();
  }

  // What a user reads off the controls: the progress fill stands apart from
  // the bar (WCAG contrast 3:1 at least) and from the status text over it; a
  // disabled spin edit looks disabled (the face colour, grey text); spin
  // edits show their arrows; the gain fields say "dB".
  void progressDisabledFieldsArrowsAndUnitsShow() {
    TLoopbackTestHost host(256, 44100, 0, 512, 512);
    TWindowRig rig(host);
    TFmMain& main = rig.Open();
    const auto luminance = [](QColor c) {
      const auto linear = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
      };
      return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const auto contrast = [&](QColor a, QColor b) {
      const double la = luminance(a), lb = luminance(b);
      return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    main.View().SetProgress(50);
    const QImage bar = rig.Find<QWidget>("PB")->grab().toImage();
    const QColor fill = bar.pixelColor(bar.width() / 8, bar.height() / 2);
    const QColor empty = bar.pixelColor(bar.width() * 7 / 8, bar.height() / 2);
    QVERIFY2(contrast(fill, empty) >= 3.0, qPrintable(fill.name() + " on " + empty.name()));
    QVERIFY2(contrast(fill, Qt::black) >= 4.5, qPrintable(fill.name()));

    // Harmonics is disabled for noise; Repetitions stays enabled.
    rig.ChooseSize("1024");
    rig.Find<QComboBox>("CBType")->setCurrentIndex(2);
    auto* harmonics = rig.Find<QSpinBox>("SEHarmonics");
    auto* repetitions = rig.Find<QSpinBox>("SEReps");
    QVERIFY(!harmonics->isEnabled());
    const QImage off = harmonics->grab().toImage(), on = repetitions->grab().toImage();
    const QPoint inside(3, off.height() / 2);
    QVERIFY2(off.pixelColor(inside) != on.pixelColor(inside),
             qPrintable(off.pixelColor(inside).name()));
    // The up arrow: dark pixels in the enabled box's button column.
    int dark = 0;
    for (int y = 0; y < on.height() / 2; ++y)
      for (int x = on.width() - 9; x < on.width() - 1; ++x)
        dark += qGray(on.pixel(x, y)) < 96;
    QVERIFY2(dark >= 4, qPrintable(QString::number(dark)));

    TOpenDialog open;
    for (const char* unit : {"LbGainUnit", "LbAttnUnit"}) {
      auto* label = Find<QLabel>(open.Dialog.get(), unit);
      QCOMPARE(label->text(), QStringLiteral("dB"));
      QVERIFY(open.Dialog->rect().contains(label->geometry()));
    }
    QCOMPARE(Find<QLabel>(open.Dialog.get(), "LbAddLatencyUnit")->text(),
             QStringLiteral("samples"));
  }
};

ZEZAVO_WINDOW_TEST(TWindowLayoutTest);
#include "WindowLayoutTest.moc"
