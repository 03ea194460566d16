// The charts of the main window are chart controls: the settings each page
// gives its chart, the view switching behind IWindowChart, and the mouse
// gestures on a chart in the window.
#include <QMouseEvent>
#include <QTabWidget>
#include <QTest>

#include <stdexcept>
#include <string>
#include <vector>

#include "WindowRig.h"
#include "WindowTests.h"
#include "chart/widgets/AudioChartWidget.h"
#include "measurement/LoopbackTestHost.h"

namespace {
TAudioChartWidget& ControlOf(IWindowChart& Chart) {
  auto* widget = dynamic_cast<TAudioChartWidget*>(Chart.Widget());
  if (!widget) qFatal("the window's chart is no chart control");
  return *widget;
}

void Move(QWidget* Widget, QPoint Position, Qt::MouseButtons Buttons) {
  QMouseEvent event(QEvent::MouseMove, QPointF(Position), QPointF(Widget->mapToGlobal(Position)),
                    Qt::NoButton, Buttons, Qt::NoModifier);
  QApplication::sendEvent(Widget, &event);
}

void Drag(QWidget* Widget, Qt::MouseButton Button, QPoint From, QPoint To) {
  QTest::mousePress(Widget, Button, {}, From);
  Move(Widget, To, Button);
  QTest::mouseRelease(Widget, Button, {}, To);
}

// A main window on a test host, open at its Impulse Response page.
struct TOpenWindow {
  TOpenWindow() { Rig.Find<QTabWidget>("PC")->setCurrentWidget(Rig.Find<QWidget>("TSIR")); }
  TLoopbackTestHost Host{256, 44100, 0, 512, 512};
  TWindowRig Rig{Host};
  TFmMain& Window = Rig.Open();
};
} // namespace

class TWindowChartTest : public QObject {
  Q_OBJECT

private slots:
  void eachPageGivesItsChartTheWindowsSettings() {
    TOpenWindow open;
    TFmMain& window = open.Window;
    struct TExpected {
      IWindowChart* Chart;
      const char* Name;
      double YStep;
      bool AutoYStep;
      bool Shadow;
      double LowestFrequency;
    };
    const TExpected charts[] = {{&window.ACSweep(), "ACSweep", 0.5, false, true, 0},
                                {&window.ACNF(), "ACNF", 0.2, true, true, 0},
                                {&window.ACTime(), "ACTime", 0.2, true, false, 0},
                                {&window.ACIR(), "ACIR", 0.2, true, false, 0.01}};
    const TColor shadow = ColorToRGB(SystemColor::clBtnShadow), grid = 13669216;
    for (const TExpected& e : charts) {
      const TAudioChart& chart = ControlOf(*e.Chart).Chart();
      const QByteArray name = e.Name;
      QVERIFY2(chart.MouseOperations() ==
                   (TMouseOperations{TMouseOperation::moDrag, TMouseOperation::moZoom,
                                     TMouseOperation::moAxis}),
               name);
      QVERIFY2(chart.DrawingStyle() == TDrawingStyle::dsComplete, name);
      QCOMPARE(chart.Font().Height, 8);
      QCOMPARE(chart.XAxis().LabelPosition(), TXAxisLabelPosition::xalpBottomOutside);
      QVERIFY2(chart.XAxis().MaximumTimeLimit(), name);
      // Only the Impulse Response chart takes files (a response to show).
      QVERIFY2(ControlOf(*e.Chart).AcceptFiles() == (e.Chart == &window.ACIR()), name);
      QVERIFY2(chart.YAxis().AutoGranularity() == e.AutoYStep, name);
      if (!e.AutoYStep) QCOMPARE(chart.YAxis().ValueGranularity(), e.YStep);
      const TColor colour = e.Shadow ? shadow : grid;
      QCOMPARE(chart.XAxis().ColorDark(), colour);
      QCOMPARE(chart.XAxis().ColorLight(), colour);
      QCOMPARE(chart.YAxis().ColorDark(), colour);
      QCOMPARE(chart.YAxis().ColorLight(), colour);
      // The zoom rectangle shows on every page's white plot.
      QCOMPARE(chart.RectColor(), shadow);
      QCOMPARE(chart.XAxis().LowestFrequency(), e.LowestFrequency);
      QCOMPARE(ControlOf(*e.Chart).objectName(), QString::fromLatin1(e.Name));
    }
  }

  void viewsMapOntoTheChartsDomains() {
    TOpenWindow open;
    TFmMain& window = open.Window;
    IWindowChart& ir = window.ACIR();
    const TAudioChart& chart = ControlOf(ir).Chart();
    struct TCase {
      TChartView View;
      TDomainType Domain;
      int Type; // time or frequency view type
    };
    for (const TCase& c :
         {TCase{TChartView::cvPower, TDomainType::dtTimeDomain, int(TTimeDomainType::tdtPower)},
          TCase{TChartView::cvMagnitude, TDomainType::dtFrequencyDomain,
                int(TFrequencyDomainType::fdtMagnitude)},
          TCase{TChartView::cvPhase, TDomainType::dtFrequencyDomain,
                int(TFrequencyDomainType::fdtPhase)},
          TCase{TChartView::cvTime, TDomainType::dtTimeDomain, int(TTimeDomainType::tdtTime)}}) {
      ir.ShowView(c.View);
      QCOMPARE(ir.View(), c.View);
      QCOMPARE(chart.DomainType(), c.Domain);
      QCOMPARE(c.Domain == TDomainType::dtTimeDomain ? int(chart.TimeDomainType())
                                                     : int(chart.FrequencyDomainType()),
               c.Type);
    }
    // The phase preset: degrees from -180 to 180.
    ir.ShowView(TChartView::cvPhase);
    QCOMPARE(chart.YAxis().ValueUpper(), 180.0);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ir.SetTimeRange(10, 5));
  }

  void theMouseZoomsResetsAndPansTheImpulseResponse() {
    TOpenWindow open;
    TFmMain& window = open.Window;
    IWindowChart& ir = window.ACIR();
    QWidget* widget = ir.Widget();
    QVERIFY(widget->isVisible());
    // The page's width.
    QCOMPARE(widget->size(), QSize(widget->parentWidget()->width(), 208));

    Drag(widget, Qt::LeftButton, QPoint(100, 20), QPoint(200, 80));
    const TFrame lower = ir.TimeLower(), upper = ir.TimeUpper();
    QVERIFY(lower > 0 && upper < 8192 && lower < upper);
    Drag(widget, Qt::RightButton, QPoint(200, 100), QPoint(300, 100));
    QVERIFY(ir.TimeLower() < lower);
    QCOMPARE(ir.TimeUpper() - ir.TimeLower(), upper - lower);
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(200, 100));
    QCOMPARE(ir.TimeLower(), 0u);
    QCOMPARE(ir.TimeUpper(), 8192u);
  }

  void aRefusedGestureReportsItsError() {
    TOpenWindow open;
    TFmMain& window = open.Window;
    IWindowChart& ir = window.ACIR();
    ir.ShowView(TChartView::cvMagnitude);
    std::vector<std::string> errors;
    ir.OnError = [&](const std::string& Message) { errors.push_back(Message); };
    Drag(ir.Widget(), Qt::RightButton, QPoint(430, 100), QPoint(10, 100));
    QCOMPARE(errors, std::vector<std::string>{"Lower>Upper!"});
    QVERIFY(open.Rig.Errors.isEmpty());
  }
};

ZEZAVO_WINDOW_TEST(TWindowChartTest);
#include "WindowChartTest.moc"
