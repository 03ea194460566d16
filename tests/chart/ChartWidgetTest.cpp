// The chart widget under Qt's own mouse and drag-and-drop events: the
// gestures reach the chart, the cursor follows the strips, errors come out
// once per gesture, the buffer is repainted only when asked, container
// changes are applied, and drops reach the chart and its owner in order.
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>
#include <string>
#include <vector>

#include "WindowTests.h"
#include "app/MainWindowCharts.h"
#include "chart/widgets/AudioChartWidget.h"

namespace {
// A chart as the main window sets up its charts, shown.
std::unique_ptr<TAudioChartWidget> MainWindowChart() {
  auto widget = std::make_unique<TAudioChartWidget>();
  ApplyMainWindowChartSettings(widget->Chart());
  widget->resize(443, 208);
  widget->show();
  return widget;
}

// A mouse move with the given buttons and keys held (QTest's moves carry
// no keys).
void Move(QWidget* Widget, QPoint Position, Qt::MouseButtons Buttons,
          Qt::KeyboardModifiers Keys = Qt::NoModifier) {
  QMouseEvent event(QEvent::MouseMove, QPointF(Position), QPointF(Widget->mapToGlobal(Position)),
                    Qt::NoButton, Buttons, Keys);
  QApplication::sendEvent(Widget, &event);
}

void Drag(QWidget* Widget, Qt::MouseButton Button, QPoint From, QPoint To,
          Qt::KeyboardModifiers Keys = Qt::NoModifier) {
  QTest::mousePress(Widget, Button, Keys, From);
  Move(Widget, To, Button, Keys);
  QTest::mouseRelease(Widget, Button, Keys, To);
}

QImage Shown(QWidget& Widget) {
  return Widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// A drag of local files entering and dropping at Point.
bool Enter(QWidget& Widget, const QMimeData& Data, QPoint Point) {
  QDragEnterEvent event(Point, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&Widget, &event);
  return event.isAccepted();
}
bool Drop(QWidget& Widget, const QMimeData& Data, QPoint Point) {
  QDropEvent event(QPointF(Point), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&Widget, &event);
  return event.isAccepted();
}

std::string Local(const QString& Path) {
  return QFile::encodeName(Path).toStdString();
}

// An owner window that is handed the drops its charts pass through.
class TOwner : public QWidget, public IDroppedFilesReceiver {
public:
  void FilesDropped(const TQZDropFilesHelper& Files, TPoint Point) override {
    Log->push_back("owner " + std::to_string(Files.DroppedFiles().size()) + " at " +
                   std::to_string(Point.X) + "," + std::to_string(Point.Y));
  }
  std::vector<std::string>* Log = nullptr;
};
} // namespace

class TChartWidgetTest : public QObject {
  Q_OBJECT

private slots:
  void aLeftClickResetsAndALeftDragZooms() {
    auto widget = MainWindowChart();
    TAudioChart& chart = widget->Chart();
    chart.XAxis().SetTimeRange(1000, 2000);
    QTest::mouseClick(widget.get(), Qt::LeftButton, {}, QPoint(200, 100));
    QCOMPARE(chart.XAxis().TimeLower(), 0u);
    QCOMPARE(chart.XAxis().TimeUpper(), 8192u);

    const double samplesPerPixel = 8192.0 / chart.PlotWidth();
    const int left = chart.PlotLeft();
    Drag(widget.get(), Qt::LeftButton, QPoint(100, 20), QPoint(200, 80));
    QCOMPARE(chart.XAxis().TimeLower(), TFrame(std::lround((100 - left) * samplesPerPixel)));
    QCOMPARE(chart.XAxis().TimeUpper(), TFrame(std::lround((200 - left) * samplesPerPixel)));
    QVERIFY(chart.YAxis().ValueUpper() < 1.1);
    QCOMPARE(chart.MouseState(), TChartMouseState::cmsNone);
  }

  void aRightDragPans() {
    auto widget = MainWindowChart();
    TAudioChart& chart = widget->Chart();
    chart.XAxis().SetTimeRange(1000, 2000);
    const double samplesPerPixel = 1000.0 / chart.PlotWidth();
    Drag(widget.get(), Qt::RightButton, QPoint(300, 100), QPoint(250, 100));
    const TFrame shift = TFrame(std::lround(50 * samplesPerPixel));
    QCOMPARE(chart.XAxis().TimeLower(), 1000 + shift);
    QCOMPARE(chart.XAxis().TimeUpper(), 2000 + shift);
  }

  void ctrlOnTheYStripWidensTheTimeViewAtBothEnds() {
    auto widget = MainWindowChart();
    TAudioChart& chart = widget->Chart();
    chart.YAxis().SetCenter(false);
    chart.YAxis().SetValueRange(-0.5, 0.5);
    const double unitsPerPixel = chart.YAxis().UnitsPerPixel();
    const QPoint strip(chart.PlotLeft() - 3, 100);
    Drag(widget.get(), Qt::LeftButton, strip, strip + QPoint(0, 10), Qt::ControlModifier);
    QCOMPARE(chart.YAxis().ValueLower(), -0.5 - 10 * unitsPerPixel);
    QCOMPARE(chart.YAxis().ValueUpper(), 0.5 + 10 * unitsPerPixel);
  }

  void aDoubleClickResetsTheMarkersAndItsPressStartsNothing() {
    auto widget = MainWindowChart();
    TAudioChart& chart = widget->Chart();
    int doubleClicks = 0;
    widget->Interaction().OnDblClick = [&](const void* Sender) {
      QCOMPARE(Sender, static_cast<const void*>(&chart));
      ++doubleClicks;
    };
    chart.XAxis().Marker().SetValueTimeA(300);
    // As Qt reports a double click: press, release, double click, release.
    const QPoint p(200, 100);
    QTest::mouseClick(widget.get(), Qt::LeftButton, {}, p);
    chart.XAxis().SetTimeRange(1000, 2000);
    QTest::mouseDClick(widget.get(), Qt::LeftButton, {}, p);
    QCOMPARE(doubleClicks, 1);
    QCOMPARE(chart.XAxis().Marker().ValueTimeA(), 0u);
    QCOMPARE(chart.XAxis().Marker().ValueTimeB(), 8192u);
    QCOMPARE(chart.MouseState(), TChartMouseState::cmsNone);
    QTest::mouseRelease(widget.get(), Qt::LeftButton, {}, p);
    // No zoom gesture came of it, so its release reset nothing.
    QCOMPARE(chart.XAxis().TimeLower(), 1000u);
    // And the next click is an ordinary one.
    QTest::mouseClick(widget.get(), Qt::LeftButton, {}, p);
    QCOMPARE(chart.XAxis().TimeLower(), 0u);
  }

  void theCursorFollowsTheStrips() {
    auto widget = MainWindowChart();
    TAudioChart& chart = widget->Chart();
    Move(widget.get(), QPoint(200, chart.PlotBottom() + 4), Qt::NoButton);
    QCOMPARE(widget->cursor().shape(), Qt::SizeHorCursor);
    Move(widget.get(), QPoint(chart.PlotLeft() - 2, 100), Qt::NoButton);
    QCOMPARE(widget->cursor().shape(), Qt::SizeVerCursor);
    Move(widget.get(), QPoint(200, 100), Qt::NoButton);
    QCOMPARE(widget->cursor().shape(), Qt::ArrowCursor);
  }

  void anErrorComesOutOncePerGesture() {
    auto widget = MainWindowChart();
    TAudioChart& chart = widget->Chart();
    chart.SetDomainType(TDomainType::dtFrequencyDomain);
    std::vector<std::string> errors;
    widget->OnError = [&](const std::string& Message) { errors.push_back(Message); };
    for (int gesture = 1; gesture <= 2; ++gesture) {
      QTest::mousePress(widget.get(), Qt::RightButton, {}, QPoint(400, 100));
      // Far to the left, again and again: past half the sample rate.
      for (int x = 100; x >= 40; x -= 20)
        Move(widget.get(), QPoint(x, 100), Qt::RightButton);
      QTest::mouseRelease(widget.get(), Qt::RightButton, {}, QPoint(40, 100));
      QCOMPARE(errors, std::vector<std::string>(gesture, "Lower>Upper!"));
      QCOMPARE(chart.XAxis().FreqLower(), 20.0);
      QCOMPARE(chart.MouseState(), TChartMouseState::cmsNone);
    }
  }

  void theBufferIsRepaintedOnlyWhenTheChartAsks() {
    auto widget = MainWindowChart();
    TAudioChart& chart = widget->Chart();
    int paints = 0;
    chart.OnPaint = [&](TAudioChart&, TBitmap32&) { ++paints; };
    const QImage first = Shown(*widget);
    QCOMPARE(first, chart.Buffer().Image());
    const int afterFirst = paints;
    QVERIFY(afterFirst >= 1);
    Shown(*widget);
    QCOMPARE(paints, afterFirst);
    chart.YAxis().SetValueRange(-0.5, 0.5);
    QVERIFY(!widget->BufferValid());
    QVERIFY(Shown(*widget) != first);
    QCOMPARE(paints, afterFirst + 1);
  }

  void theZoomRectangleIsShownWhileDragging() {
    auto widget = MainWindowChart();
    TAudioChart& chart = widget->Chart();
    chart.SetColor(0x000000);
    const QRgb white = qRgb(255, 255, 255);
    QTest::mousePress(widget.get(), Qt::LeftButton, {}, QPoint(100, 20));
    Move(widget.get(), QPoint(200, 80), Qt::LeftButton);
    const QImage dragging = Shown(*widget);
    QCOMPARE(dragging.pixel(100, 50), white); // left edge
    QCOMPARE(dragging.pixel(150, 20), white); // top edge
    QCOMPARE(dragging.pixel(199, 50), white); // right edge, exclusive end
    QVERIFY(dragging.pixel(200, 50) != white);
    QVERIFY(dragging.pixel(150, 50) != white);
    QTest::mouseRelease(widget.get(), Qt::LeftButton, {}, QPoint(200, 80));
    QVERIFY(Shown(*widget).pixel(100, 50) != white);
  }

  void aHiddenChartTakesItsSizeBeforeItIsShown() {
    TAudioChartWidget widget;
    widget.setGeometry(0, 0, 300, 120);
    QVERIFY(!widget.isVisible());
    widget.Refresh();
    QCOMPARE(widget.Chart().Width(), 300);
    QCOMPARE(widget.Chart().Height(), 120);
    QCOMPARE(widget.Chart().PlotRight(), 300);
  }

  void refreshAppliesWhatTheContainerReported() {
    TTimeDomain domain;
    domain.Channels().Add();
    domain.SetMaximumTime(1000);
    TAudioChartWidget widget;
    widget.resize(200, 100);
    widget.Chart().SetTimeDomain(&domain);
    QCOMPARE(widget.Chart().XAxis().MaximumTime(), 1000u);
    widget.ValidateBuffer();
    // As the recording grows on the audio thread: noted, not yet applied.
    domain.SetMaximumTime(5000);
    QCOMPARE(widget.Chart().XAxis().MaximumTime(), 1000u);
    QVERIFY(widget.BufferValid());
    QVERIFY(widget.Refresh());
    QCOMPARE(widget.Chart().XAxis().MaximumTime(), 5000u);
    QVERIFY(!widget.BufferValid());
    QVERIFY(!widget.Refresh());
  }

  void dropsArriveOnlyWithAcceptFiles() {
    QTemporaryDir folder;
    QFile(folder.filePath("a.wav")).open(QIODevice::WriteOnly);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(folder.filePath("a.wav"))});
    TAudioChartWidget widget;
    widget.resize(200, 100);
    int drops = 0;
    widget.DropFiles().OnDropFiles = [&](const void*) { ++drops; };
    QVERIFY(!widget.acceptDrops());
    QVERIFY(!Enter(widget, data, QPoint(10, 10)));
    QVERIFY(!Drop(widget, data, QPoint(10, 10)));
    QCOMPARE(drops, 0);
    widget.SetAcceptFiles(true);
    QVERIFY(widget.acceptDrops());
    QVERIFY(Enter(widget, data, QPoint(10, 10)));
    QVERIFY(Drop(widget, data, QPoint(10, 10)));
    QCOMPARE(drops, 1);
    // A drag of something else than files is refused.
    QMimeData text;
    text.setText(QStringLiteral("a.wav"));
    QVERIFY(!Enter(widget, text, QPoint(10, 10)));
  }

  void aDropWalksFoldersAndReachesTheOwnerBeforeItsLastEvent() {
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("takes/old"));
    for (const char* name : {"takes/one.wav", "takes/old/two.wav", "notes.txt"})
      QFile(folder.filePath(QLatin1String(name))).open(QIODevice::WriteOnly);
    std::vector<std::string> log;
    TOwner owner;
    owner.Log = &log;
    owner.resize(600, 400);
    auto* widget = new TAudioChartWidget(&owner);
    widget->setGeometry(50, 60, 443, 208);
    widget->SetAcceptFiles(true);
    widget->SetPassThrough(true);
    widget->SetDropFilesOptions({TQZDropFilesOption::dfoIncludeFiles,
                                 TQZDropFilesOption::dfoIncludeFolders,
                                 TQZDropFilesOption::dfoRecurseFolders});
    TQZDropFilesHelper& files = widget->DropFiles();
    files.OnBeforeDrop = [&](const void* Sender) {
      log.push_back(Sender == &widget->Chart() ? "before" : "?");
    };
    files.OnFileFilter = [&](TQZDropFilesHelper&, const std::string& Name, bool IsFolder,
                             bool& Accept) {
      Accept = IsFolder || QString::fromStdString(Name).endsWith(QStringLiteral(".wav"));
      log.push_back("filter " + QFileInfo(QString::fromStdString(Name)).fileName().toStdString());
    };
    files.OnDropFiles = [&](const void* Sender) {
      log.push_back(Sender == &widget->Chart() ? "dropped" : "?");
    };
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(folder.filePath("takes")),
                  QUrl::fromLocalFile(folder.filePath("notes.txt"))});
    QVERIFY(Enter(*widget, data, QPoint(30, 40)));
    QVERIFY(Drop(*widget, data, QPoint(30, 40)));
    QCOMPARE(log, (std::vector<std::string>{"before", "filter takes", "filter old",
                                            "filter two.wav", "filter one.wav", "filter notes.txt",
                                            "owner 4 at 80,100", "dropped"}));
    const std::string takes = Local(folder.filePath("takes"));
    QCOMPARE(files.DroppedFiles(), (std::vector<TDroppedFile>{{takes, true},
                                                              {takes + "/old", true},
                                                              {takes + "/old/two.wav", false},
                                                              {takes + "/one.wav", false}}));
    QCOMPARE(files.DropPoint(), (TPoint{30, 40}));

    // Without PassThrough the owner hears nothing.
    log.clear();
    widget->SetPassThrough(false);
    QVERIFY(Enter(*widget, data, QPoint(30, 40)));
    QVERIFY(Drop(*widget, data, QPoint(30, 40)));
    QCOMPARE(log.size(), 7u);
    QCOMPARE(log.back(), std::string("dropped"));
  }
};

ZEZAVO_WINDOW_TEST(TChartWidgetTest);
#include "ChartWidgetTest.moc"
