#pragma once
// The mouse operations of a chart: axis-strip drags, the right-button pan,
// the zoom rectangle with its three reset directions, marker grabbing and
// the double-click marker reset. Driven by plain mouse events in client
// pixels, so that it runs without a window; the chart widget feeds it Qt's
// events. It changes the chart only through the axes, the markers and the
// chart's gesture state (MouseState, ZoomStart, ZoomCurrent), which the
// painter reads for the zoom feedback.
//
// Errors: a range setter may refuse a gesture's step with
// EChartError("Lower>Upper!"); the range stays as it was and the error
// leaves the handler. A release always ends the gesture, error or not.
//
// Window thread only, like the chart.
#include <cstdint>
#include <functional>

#include "chart/ChartTypes.h"
#include "signal/Frames.h"

class TAudioChart;

enum class TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };
// Keys and buttons down during a mouse event.
enum class TShiftStateItem : uint8_t {
  ssShift,
  ssAlt,
  ssCtrl,
  ssLeft,
  ssRight,
  ssMiddle,
  ssDouble
};
using TShiftState = TSmallSet<TShiftStateItem>;

// The cursors a chart selects as the mouse passes over it.
enum class TChartCursor : uint8_t { crDefault, crSizeWE, crSizeNS };

// Raised after the chart's own handling; Sender is the chart.
using TMouseEvent = std::function<void(const void* Sender, TMouseButton Button, TShiftState Shift,
                                       int32_t X, int32_t Y)>;
using TMouseMoveEvent =
    std::function<void(const void* Sender, TShiftState Shift, int32_t X, int32_t Y)>;

class TChartInteraction {
public:
  explicit TChartInteraction(TAudioChart& Chart);
  TChartInteraction(const TChartInteraction&) = delete;
  TChartInteraction& operator=(const TChartInteraction&) = delete;

  // A button went down at (X, Y). Ignored entirely right after a double
  // click (the press that comes with it).
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  // The mouse moved to (X, Y); Shift holds the buttons still down.
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y);
  // A button came up: ends every drag and finishes a zoom gesture.
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  // A double click: OnDblClick, then the markers go to the ends of the
  // whole range, and the next press is ignored.
  void DblClick();

  // The last x of an x-strip or right-button drag, -1 when none.
  int32_t AxisDragX() const { return FAxisDragX; }
  // The last y of a y-strip or right-button drag, -1 when none.
  int32_t AxisDragY() const { return FAxisDragY; }
  bool SkipNextPress() const { return FSkipNextPress; }
  // The cursor the last move without a gesture chose.
  TChartCursor Cursor() const { return FCursor; }

  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TNotifyEvent OnDblClick;

private:
  void Press(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  bool GrabMarker(int32_t X);
  void PlaceMarker(int32_t X);
  void ExchangeMarkers(bool RaiseEvents);
  void MoveMarker(int32_t X);
  void Drag(TShiftState Shift, int32_t X, int32_t Y);
  void StripDrag(TShiftState Shift, int32_t X, int32_t Y);
  void FinishZoom();
  void Zoom(TPoint Start, TPoint Current);
  void UpdateCursor(int32_t X, int32_t Y);

  // Pans the time range by C samples towards its start (C < 0: towards its
  // end), keeping the span: the range stops at sample 0 and, while the
  // view is limited to the container, at its end.
  void PanTime(TFrame C);
  // Moves only the end of the time range by -C samples; at least one sample
  // stays in view.
  void StretchTime(TFrame C);

  // The column of a marker value in the current style; infinite when the
  // view is empty. A time marker left of the view never matches: its
  // distance from TimeLower is TimeSpan's, which puts it past the view's end.
  double MarkerColumn(TFrame TimeValue, double FrequencyValue) const;
  bool TimeStyle() const;
  // (X - PlotLeft) / PlotWidth; 0 for an empty plot.
  double PlotPosition(int32_t X) const;
  TFrame SampleUnder(int32_t X) const;

  TAudioChart& FChart;
  int32_t FAxisDragX = -1;
  int32_t FAxisDragY = -1;
  bool FSkipNextPress = false;
  TChartCursor FCursor = TChartCursor::crDefault;
};
