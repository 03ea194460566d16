// The four cursor images of the chart module: their numbers in the cursor
// table, hot spots and shapes (where the ink lies, not its exact pixels).
#include <QTest>

#include <stdexcept>
#include <vector>

#include "WindowTests.h"
#include "chart/widgets/ChartCursors.h"

namespace {
// Inked pixels per row.
std::vector<int> RowInk(const QImage& Image) {
  std::vector<int> ink(Image.height());
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x)
      ink[y] += qAlpha(Image.pixel(x, y)) != 0;
  return ink;
}

int WidestRow(const std::vector<int>& Ink) {
  return static_cast<int>(std::max_element(Ink.begin(), Ink.end()) - Ink.begin());
}

// Runs of inked rows separated by empty ones.
int Bands(const std::vector<int>& Ink) {
  int bands = 0;
  for (std::size_t y = 0; y < Ink.size(); ++y)
    if (Ink[y] > 0 && (y == 0 || Ink[y - 1] == 0)) ++bands;
  return bands;
}
} // namespace

class TChartCursorsTest : public QObject {
  Q_OBJECT

private slots:
  void theTableHoldsTheFourUnderTheirNumbers_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("hotSpot");
    QTest::newRow("up arrow") << 2 << "CURSOR1" << QPoint(15, 0);
    QTest::newRow("down arrow") << 1 << "CURSOR2" << QPoint(15, 27);
    QTest::newRow("double arrow") << 3 << "CURSOR3" << QPoint(15, 15);
    QTest::newRow("text") << 4 << "CURSOR4" << QPoint(15, 15);
  }
  void theTableHoldsTheFourUnderTheirNumbers() {
    QFETCH(int, number);
    QFETCH(QString, name);
    QFETCH(QPoint, hotSpot);
    RegisterChartCursors();
    const QCursor* cursor = ApplicationCursor(number);
    QVERIFY(cursor);
    QCOMPARE(cursor->hotSpot(), hotSpot);
    const TCursorImage image = ChartCursorImage(name.toStdString());
    QCOMPARE(image.HotSpot, hotSpot);
    QCOMPARE(cursor->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
             image.Image.convertToFormat(QImage::Format_ARGB32));
    // A point is always on the shape: its hot spot is inked.
    QVERIFY(qAlpha(image.Image.pixel(hotSpot)) != 0);
  }

  void shapesPointWhereTheirNamesSay() {
    const std::vector<int> up = RowInk(ChartCursorImage("CURSOR1").Image);
    const std::vector<int> down = RowInk(ChartCursorImage("CURSOR2").Image);
    const std::vector<int> twoWay = RowInk(ChartCursorImage("CURSOR3").Image);
    const std::vector<int> text = RowInk(ChartCursorImage("CURSOR4").Image);
    // The head is the widest part: at the top of the up arrow, at the
    // bottom of the down arrow.
    QVERIFY(WidestRow(up) < 12);
    QVERIFY(WidestRow(down) > 15);
    QCOMPARE(up.front(), down[27]);
    // The bar across the middle, heads at both ends.
    QVERIFY(std::abs(WidestRow(twoWay) - 15) <= 1);
    QVERIFY(twoWay[2] > 0 && twoWay[28] > 0);
    QVERIFY(twoWay[WidestRow(twoWay)] > 2 * twoWay[10]);
    // Lines of small text.
    QVERIFY(Bands(text) >= 3);
  }

  void otherNumbersAndNamesHaveNone() {
    RegisterChartCursors();
    const QCursor* first = ApplicationCursor(1);
    RegisterChartCursors();
    QCOMPARE(ApplicationCursor(1), first);
    QVERIFY(!ApplicationCursor(0));
    QVERIFY(!ApplicationCursor(5));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ChartCursorImage("CURSOR5"));
  }
};

ZEZAVO_WINDOW_TEST(TChartCursorsTest);
#include "ChartCursorsTest.moc"
