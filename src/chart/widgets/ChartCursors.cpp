#include "chart/widgets/ChartCursors.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygon>

#include <map>
#include <stdexcept>

namespace {
constexpr int kSize = 32;

std::map<int, QCursor>& CursorTable() {
  static std::map<int, QCursor> table;
  return table;
}

// Black shapes with a one-pixel white rim, so that they show on any
// background; no anti-aliasing, as cursors are drawn on the pixel grid.
QImage Draw(const QPainterPath& Shape) {
  QImage image(kSize, kSize, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(Qt::white, 1));
  painter.setBrush(Qt::black);
  painter.drawPath(Shape);
  return image;
}

QPainterPath Polygon(std::initializer_list<QPoint> Points) {
  QPainterPath path;
  path.addPolygon(QPolygonF(QPolygon(QList<QPoint>(Points))));
  path.closeSubpath();
  return path;
}

TCursorImage UpArrow() {
  return {Draw(Polygon({{15, 0}, {24, 9}, {18, 9}, {18, 27}, {12, 27}, {12, 9}, {6, 9}})), {15, 0}};
}

TCursorImage DownArrow() {
  return {Draw(Polygon({{15, 27}, {24, 18}, {18, 18}, {18, 0}, {12, 0}, {12, 18}, {6, 18}})),
          {15, 27}};
}

TCursorImage DoubleArrowWithBar() {
  QPainterPath shape = Polygon({{15, 1},
                                {21, 7},
                                {17, 7},
                                {17, 23},
                                {21, 23},
                                {15, 29},
                                {9, 23},
                                {13, 23},
                                {13, 7},
                                {9, 7}});
  QPainterPath bar;
  bar.addRect(5, 14, 20, 2);
  return {Draw(shape.united(bar)), {15, 15}};
}

TCursorImage SmallText() {
  // Three lines of "text": short words of two-pixel-high strokes.
  QPainterPath words;
  for (const QRect& word : {QRect(6, 9, 7, 2), QRect(15, 9, 10, 2), QRect(6, 14, 11, 2),
                            QRect(19, 14, 6, 2), QRect(6, 19, 9, 2)})
    words.addRect(word);
  return {Draw(words), {15, 15}};
}
} // namespace

TCursorImage ChartCursorImage(const std::string& Name) {
  if (Name == "CURSOR1") return UpArrow();
  if (Name == "CURSOR2") return DownArrow();
  if (Name == "CURSOR3") return DoubleArrowWithBar();
  if (Name == "CURSOR4") return SmallText();
  throw std::invalid_argument("No cursor named '" + Name +
                              "': the chart cursors are CURSOR1 to CURSOR4.");
}

void RegisterChartCursors() {
  std::map<int, QCursor>& table = CursorTable();
  if (!table.empty()) return;
  // Pixmaps must go before the application does.
  qAddPostRoutine([] { CursorTable().clear(); });
  const std::pair<const char*, int> entries[] = {
      {"CURSOR1", 2}, {"CURSOR2", 1}, {"CURSOR3", 3}, {"CURSOR4", 4}};
  for (const auto& [name, number] : entries) {
    const TCursorImage cursor = ChartCursorImage(name);
    table.emplace(
        number, QCursor(QPixmap::fromImage(cursor.Image), cursor.HotSpot.x(), cursor.HotSpot.y()));
  }
}

const QCursor* ApplicationCursor(int Number) {
  const std::map<int, QCursor>& table = CursorTable();
  const auto found = table.find(Number);
  return found == table.end() ? nullptr : &found->second;
}
