// Text in the window at its first size and maximised: the charts' text keeps
// one height, the corner labels keep apart, the Analysis table's columns
// take what their figures need, every combo box shows each item whole.
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QMimeData>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QUrl>

#include <cmath>
#include <random>
#include <vector>

#include "UserActions.h"
#include "WindowRig.h"
#include "WindowTests.h"
#include "app/AnalysisPage.h"
#include "app/ComboWidth.h"
#include "app/FigureChart.h"
#include "app/ResponseTools.h"
#include "chart/widgets/AudioChartWidget.h"
#include "measurement/LoopbackTestHost.h"
#include "support/SndfileOracle.h"

namespace {
constexpr int kWait = 60000; // ms: a bound against a hang, not a speed goal
constexpr int kRate = 48000;
const QSize kMaximised(1920, 1080);

// A decaying noise of Channels channels, each its own (T 0.3 s, 0.5 s, ...)
// over a floor 70 dB down, as a WAV file.
QString WriteRoom(const TWindowRig& Rig, const QString& Name, int Channels) {
  std::mt19937 random(5);
  std::normal_distribution<double> gauss(0.0, 1.0);
  const std::size_t frames = kRate;
  std::vector<float> interleaved(frames * static_cast<std::size_t>(Channels));
  for (std::size_t n = 0; n < frames; ++n)
    for (int c = 0; c < Channels; ++c)
      interleaved[n * static_cast<std::size_t>(Channels) + static_cast<std::size_t>(c)] =
          static_cast<float>(0.25 * (std::pow(10.0, -3.0 * n / kRate / (0.3 + 0.2 * c)) + 3e-4) *
                             gauss(random));
  const QString path = Rig.InFolder(Name);
  if (!WriteWithSndfile(path.toStdString(), interleaved, Channels, kRate))
    qFatal("cannot write %s", qPrintable(path));
  return path;
}

// The window at Size with a two-channel room dropped onto its response chart.
struct TDroppedWindow {
  explicit TDroppedWindow(QSize Size) {
    Window.resize(Size);
    QTRY_COMPARE(Window.size(), Size);
    Drop(Window.ACIR().Widget(), WriteRoom(Rig, QStringLiteral("room.wav"), 2));
    QTRY_VERIFY_WITH_TIMEOUT(!Window.AnalysisPage().Analysing(), kWait);
  }
  void ShowPage(const char* Name) {
    Rig.Find<QTabWidget>("PC")->setCurrentWidget(Rig.Find<QWidget>(Name));
  }
  TLoopbackTestHost Host{256, 44100, 0, 512, 512};
  TWindowRig Rig{Host};
  TFmMain& Window = Rig.Open();
};

void Click(QWidget* Widget) {
  QTest::mouseClick(Widget, Qt::LeftButton, Qt::NoModifier, QPoint(4, Widget->height() / 2));
}

bool Ink(QRgb Pixel) {
  return qGray(Pixel) < 160;
}

void AddSizes() {
  QTest::addColumn<QSize>("size");
  QTest::newRow("first size") << QSize(454, 273);
  QTest::newRow("1920 x 1080") << kMaximised;
}
} // namespace

class TWindowTextFitTest : public QObject {
  Q_OBJECT

private slots:
  // The figure charts' text is as high maximised as at the first size.
  void chartTextKeepsItsHeight_data() { AddSizes(); }
  void chartTextKeepsItsHeight() {
    QFETCH(QSize, size);
    TDroppedWindow w(size);
    const auto paintedHeight = [](TFigureChart& Chart) {
      Chart.grab();
      return Chart.PaintedChart() ? Chart.PaintedChart()->Font().Height : 0;
    };
    w.ShowPage("TSIR");
    Click(w.Rig.Find<QRadioButton>("RBIRMagnitude"));
    TFigureChart& response = w.Window.ResponseTools().Figure();
    QVERIFY(response.isVisible()); // smoothed by default
    QCOMPARE(paintedHeight(response), kFigureChartFontHeight);
    w.ShowPage("TSAnalysis");
    Click(w.Rig.Find<QRadioButton>("RbAnDecay"));
    QCOMPARE(paintedHeight(w.Window.AnalysisPage().DecayChart()), kFigureChartFontHeight);
  }

  // The unsmoothed Magnitude view: the lowest value label ends above the
  // plot's bottom row, so nothing of it reaches the band of the frequency
  // labels left of where "20Hz" begins.
  void cornerLabelsKeepApart_data() { AddSizes(); }
  void cornerLabelsKeepApart() {
    QFETCH(QSize, size);
    TDroppedWindow w(size);
    w.ShowPage("TSIR");
    Click(w.Rig.Find<QRadioButton>("RBIRMagnitude"));
    Choose(w.Rig.Find<QComboBox>("CBIRSmoothing"), QStringLiteral("none"));
    auto* control = dynamic_cast<TAudioChartWidget*>(w.Window.ACIR().Widget());
    QVERIFY(control && control->isVisible());
    TAudioChart& chart = control->Chart();
    // A range whose bottom row holds a label.
    chart.YAxis().SetLimits(-140, 10);
    chart.YAxis().SetValueRange(-140, 10);
    const QImage image = control->grab().toImage();
    const int bottom = chart.PlotBottom(), left = chart.PlotLeft();
    const int height = chart.Buffer().TextHeight("20Hz");
    const int free = left - chart.Buffer().TextWidth("20Hz") / 2 - 1;
    QVERIFY(free > 4);
    auto inkIn = [&](int Top, int Bottom) {
      int count = 0;
      for (int y = std::max(Top, 0); y < std::min(Bottom, image.height()); ++y)
        for (int x = 0; x < free; ++x)
          count += Ink(image.pixel(x, y));
      return count;
    };
    QVERIFY2(inkIn(bottom - height, bottom) > 0, "no value label at the plot's bottom");
    QCOMPARE(inkIn(bottom, bottom + height), 0);
  }

  // Maximised, each column of figures is as wide as its heading and figures
  // need, not the rest of the screen.
  void analysisColumnsFitTheirContents() {
    TDroppedWindow w(kMaximised);
    w.ShowPage("TSAnalysis");
    auto* table = w.Rig.Find<QTableWidget>("TbRoomFigures");
    QVERIFY(table->rowCount() > 1);
    for (int c = 0; c < table->columnCount(); ++c) {
      int widest = table->horizontalHeader()->sectionSizeHint(c);
      for (int r = 0; r < table->rowCount(); ++r)
        widest =
            std::max(widest, table->fontMetrics().horizontalAdvance(table->item(r, c)->text()));
      QVERIFY2(
          table->columnWidth(c) >= widest,
          qPrintable(
              QStringLiteral("column %1: %2 < %3").arg(c).arg(table->columnWidth(c)).arg(widest)));
      QVERIFY2(
          table->columnWidth(c) <= std::max(widest + 24, 120),
          qPrintable(QStringLiteral("column %1 is %2 wide").arg(c).arg(table->columnWidth(c))));
    }
  }

  // The Decay view's legend stands where the curves left the plot as its
  // grid is: its box shows the same pixels without the legend as a figure
  // without curves shows there. Where no corner is free and no room is
  // left beside the plot (at the first size) it is not drawn at all.
  void decayLegendCoversNoCurve_data() { AddSizes(); }
  void decayLegendCoversNoCurve() {
    QFETCH(QSize, size);
    TDroppedWindow w(size);
    w.ShowPage("TSAnalysis");
    Click(w.Rig.Find<QRadioButton>("RbAnDecay"));
    TFigureChart& decay = w.Window.AnalysisPage().DecayChart();
    const QImage shown = decay.grab().toImage();
    const TLegendBox box = decay.Legend();
    TPlotFigure curves = decay.Figure();
    curves.Legend.clear();
    TPlotFigure grid = curves;
    grid.Series.clear();
    grid.Samples.clear();
    const auto picture = [&](const TPlotFigure& Figure) {
      TFigureChart chart;
      chart.resize(decay.size());
      chart.SetFigure(Figure);
      return chart.grab().toImage();
    };
    const QImage drawn = picture(curves), empty = picture(grid);
    QVERIFY(drawn != empty); // the curves are drawn: the comparison sees them
    if (size == kMaximised) QVERIFY2(box.Right > box.Left, "no legend");
    if (box == TLegendBox{}) {
      QCOMPARE(shown, drawn);
      return;
    }
    int hidden = 0;
    for (int y = box.Top; y < box.Bottom; ++y)
      for (int x = box.Left; x < box.Right; ++x)
        hidden += drawn.pixel(x, y) != empty.pixel(x, y);
    QCOMPARE(hidden, 0);
  }

  // A dropped file of two channels: both in the Time view, each a choice in
  // the channel list, the chosen one's figures on the Analysis page.
  void droppedChannelsAreOffered() {
    TDroppedWindow w(QSize(454, 273));
    QCOMPARE(w.Window.IRTime().Channels().Count(), 2);
    auto* list = w.Rig.Find<QComboBox>("CBIRChannel");
    w.ShowPage("TSIR");
    QVERIFY(list->isVisible());
    QCOMPARE(Lines(list), QStringList({QStringLiteral("channel 1"), QStringLiteral("channel 2")}));
    const auto t30 = [&] { return w.Window.AnalysisPage().Analysis()->Bands.front().T30.Value; };
    QVERIFY(t30().has_value());
    const double first = *t30();
    Choose(list, QStringLiteral("channel 2"));
    QTRY_VERIFY_WITH_TIMEOUT(!w.Window.AnalysisPage().Analysing(), kWait);
    Click(w.Rig.Find<QRadioButton>("RBIRMagnitude"));
    QVERIFY2(w.Window.ResponseTools().Figure().Figure().Legend.front().Text.find(
                 "room.wav, channel 2") != std::string::npos,
             w.Window.ResponseTools().Figure().Figure().Legend.front().Text.c_str());
    // The second channel decays with T 0.5 s, the first with 0.3 s.
    QVERIFY(t30().has_value());
    QVERIFY2(std::fabs(first - 0.3) < 0.03 && std::fabs(*t30() - 0.5) < 0.05,
             qPrintable(QStringLiteral("T30 %1 and %2 s").arg(first).arg(*t30())));
  }

  // The plain Phase view and the smoothed one (a figure) share their axes:
  // -180 ... 180 degrees in steps of 45, 20 Hz ... 20 kHz; back in Magnitude
  // the plain view's step is its own again.
  void phaseViewsShareOneAxis() {
    TDroppedWindow w(QSize(454, 273));
    w.ShowPage("TSIR");
    Click(w.Rig.Find<QRadioButton>("RBPhase"));
    auto* control = dynamic_cast<TAudioChartWidget*>(w.Window.ACIR().Widget());
    QVERIFY(control && control->isVisible());
    const TAudioChartYAxis& axis = control->Chart().YAxis();
    QCOMPARE(axis.ValueGranularity(), 45.0);
    QCOMPARE(axis.ValueLower(), -180.0);
    QCOMPARE(axis.ValueUpper(), 180.0);
    const double lower = control->Chart().XAxis().FreqLower(),
                 upper = control->Chart().XAxis().FreqUpper();
    Choose(w.Rig.Find<QComboBox>("CBIRSmoothing"), QStringLiteral("1/6"));
    const TPlotFigure& figure = w.Window.ResponseTools().Figure().Figure();
    QVERIFY(w.Window.ResponseTools().Figure().isVisible());
    QCOMPARE(figure.YStep, 45.0);
    QCOMPARE(figure.YLower, -180.0);
    QCOMPARE(figure.YUpper, 180.0);
    // One frequency axis, ending where the plain view's does.
    QCOMPARE(figure.XUpper, upper);
    QVERIFY2(std::fabs(figure.XLower - lower) < 1,
             qPrintable(QStringLiteral("%1 Hz, %2 Hz").arg(figure.XLower).arg(lower)));
    Click(w.Rig.Find<QRadioButton>("RBIRMagnitude"));
    Choose(w.Rig.Find<QComboBox>("CBIRSmoothing"), QStringLiteral("none"));
    QVERIFY(control->isVisible());
    QVERIFY(axis.ValueGranularity() != 45.0);
  }

  // The unsmoothed Magnitude and Phase views name what they draw as the figures do, in
  // a corner that hides no curve: the legend's pixels are all the chart
  // shows without curves there. A flat response leaves the corners free;
  // two noisy ones may leave none, and then no legend is drawn.
  void plainViewNamesItsCurves_data() {
    QTest::addColumn<bool>("flat");
    QTest::addColumn<QString>("view");
    QTest::newRow("a flat response") << true << "RBIRMagnitude";
    QTest::newRow("two rooms") << false << "RBIRMagnitude";
    // The phase of noise fills the plot: no corner is free.
    QTest::newRow("two rooms' phase") << false << "RBPhase";
  }
  void plainViewNamesItsCurves() {
    QFETCH(bool, flat);
    QFETCH(QString, view);
    TLoopbackTestHost host(256, 44100, 0, 512, 512);
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    std::vector<float> impulse(4800, 0.0f);
    impulse[10] = 0.5f;
    const QString path = flat ? rig.InFolder(QStringLiteral("flat.wav"))
                              : WriteRoom(rig, QStringLiteral("room.wav"), 2);
    if (flat) QVERIFY(WriteWithSndfile(path.toStdString(), impulse, 1, kRate));
    Drop(window.ACIR().Widget(), path);
    rig.Find<QTabWidget>("PC")->setCurrentWidget(rig.Find<QWidget>("TSIR"));
    Click(rig.Find<QRadioButton>(qPrintable(view)));
    Choose(rig.Find<QComboBox>("CBIRSmoothing"), QStringLiteral("none"));
    auto* control = dynamic_cast<TAudioChartWidget*>(window.ACIR().Widget());
    QVERIFY(control && control->isVisible());
    const auto shown = [&] {
      window.ACIR().Invalidate();
      return control->grab().toImage();
    };
    const QImage named = shown();
    const bool drawn = window.ACIR().LegendDrawn();
    if (flat) QVERIFY(drawn);
    window.ACIR().SetLegend({});
    const QImage curves = shown();
    QCOMPARE(named != curves, drawn);
    TFrequencyDomain& frequency = window.IRFreq();
    for (int32_t c = 0; c < frequency.Channels().Count(); ++c)
      frequency.Channels().Items(c).SetVisible(false);
    const QImage empty = shown();
    QVERIFY(curves != empty);
    int hidden = 0;
    for (int y = 0; y < named.height(); ++y)
      for (int x = 0; x < named.width(); ++x)
        hidden +=
            named.pixel(x, y) != curves.pixel(x, y) && curves.pixel(x, y) != empty.pixel(x, y);
    QCOMPARE(hidden, 0);
  }

  // Every item of the Impulse Response and Analysis pages' lists fits its
  // box beside the arrow, the input channels of a dropped file included.
  void comboItemsFitTheirBoxes_data() { AddSizes(); }
  void comboItemsFitTheirBoxes() {
    QFETCH(QSize, size);
    TDroppedWindow w(size);
    Choose(w.Rig.Find<QComboBox>("CBAnBands"), QStringLiteral("Thirds"));
    QTRY_VERIFY_WITH_TIMEOUT(!w.Window.AnalysisPage().Analysing(), kWait);
    for (const char* name :
         {"CBIRSmoothing", "CBIRPhase", "CBIRChannel", "CBAnBands", "CBAnBand"}) {
      auto* box = w.Rig.Find<QComboBox>(name);
      QVERIFY2(box->count() > 1, name);
      for (int i = 0; i < box->count(); ++i)
        QVERIFY2(box->fontMetrics().horizontalAdvance(box->itemText(i)) <= ComboTextRoom(box),
                 qPrintable(QStringLiteral("%1: \"%2\"").arg(name, box->itemText(i))));
    }
    // Side by side, none over another.
    const QRect smoothing = w.Rig.Find<QComboBox>("CBIRSmoothing")->geometry();
    QVERIFY(smoothing.right() < w.Rig.Find<QComboBox>("CBIRPhase")->x());
    QVERIFY(w.Rig.Find<QComboBox>("CBAnBands")->geometry().right() <
            w.Rig.Find<QComboBox>("CBAnBand")->x());
  }
};

ZEZAVO_WINDOW_TEST(TWindowTextFitTest);
#include "WindowTextFitTest.moc"
