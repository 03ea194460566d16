#pragma once
// The chart module's cursor images and the application's cursor table.
// "CURSOR1": an upward arrow, hot spot at its tip, registered as number 2;
// "CURSOR2": a downward arrow, hot spot at its tip, number 1;
// "CURSOR3": a vertical double arrow across a horizontal bar, hot spot in
// the centre, number 3;
// "CURSOR4": a glyph of small text, hot spot in the centre, number 4.
// The images are drawn here, black with a white rim, 32 x 32 pixels.
//
// Window thread only; a QGuiApplication must exist.
#include <QCursor>
#include <QImage>
#include <QPoint>

#include <string>

struct TCursorImage {
  QImage Image; // ARGB32, transparent around the shape
  QPoint HotSpot;
};

// The image of a cursor resource by name; throws std::invalid_argument for
// a name that is none of the four.
TCursorImage ChartCursorImage(const std::string& Name);

// Puts the four cursors into the table under their numbers; later calls do
// nothing.
void RegisterChartCursors();

// The cursor registered under Number, nullptr for a number without one.
const QCursor* ApplicationCursor(int Number);
