#include "chart/ChartInteraction.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/AudioChart.h"
#include "chart/Rounding.h"

namespace {
// A marker is grabbed within this many pixels of its column (exclusive).
constexpr double kMarkerReach = 2;

// A sample position under the mouse: not before the first sample.
TFrame ToSample(TFrame Value) {
  return std::max<TFrame>(Value, 0);
}

bool ButtonHeld(TShiftState Shift) {
  return Shift.Contains(TShiftStateItem::ssLeft) || Shift.Contains(TShiftStateItem::ssRight);
}
} // namespace

TChartInteraction::TChartInteraction(TAudioChart& Chart) : FChart(Chart) {}

bool TChartInteraction::TimeStyle() const {
  return FChart.XAxis().Style() == TXAxisStyle::xasTime;
}

double TChartInteraction::PlotPosition(int32_t X) const {
  const int32_t width = FChart.PlotWidth();
  return width == 0 ? 0.0 : static_cast<double>(X - FChart.PlotLeft()) / width;
}

TFrame TChartInteraction::SampleUnder(int32_t X) const {
  const TAudioChartXAxis& x = FChart.XAxis();
  return ToSample(Round(PlotPosition(X) * static_cast<double>(x.SampleCount()) +
                        static_cast<double>(x.TimeLower())));
}

double TChartInteraction::MarkerColumn(TFrame TimeValue, double FrequencyValue) const {
  const TAudioChartXAxis& x = FChart.XAxis();
  const double left = FChart.PlotLeft(), width = FChart.PlotWidth();
  constexpr double kNowhere = std::numeric_limits<double>::infinity();
  switch (x.Style()) {
  case TXAxisStyle::xasTime: {
    if (x.SampleCount() == 0) return kNowhere;
    const TFrame offset = TimeSpan(x.TimeLower(), TimeValue);
    return left + static_cast<double>(offset) * width / static_cast<double>(x.SampleCount());
  }
  case TXAxisStyle::xasFrequencyLinear:
    if (x.FrequencySpan() == 0) return kNowhere;
    return left + (FrequencyValue - x.FreqLower()) * width / x.FrequencySpan();
  case TXAxisStyle::xasFrequencyLogarithmic:
    break;
  }
  return left + x.FrequencyToPosition(static_cast<float>(FrequencyValue)) * width;
}

// --- Press ----------------------------------------------------------------------

void TChartInteraction::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (FSkipNextPress) {
    FSkipNextPress = false;
    return;
  }
  Press(Button, Shift, X, Y);
  if (OnMouseDown) OnMouseDown(&FChart, Button, Shift, X, Y);
}

void TChartInteraction::Press(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  const TMouseOperations operations = FChart.MouseOperations();
  if (Button == TMouseButton::mbRight && operations.Contains(TMouseOperation::moDrag)) {
    FChart.SetMouseState(TChartMouseState::cmsDrag);
    FAxisDragX = X;
    FAxisDragY = Y;
    return;
  }
  // The x strip exists only below a time axis; the y strip in every view.
  if (operations.Contains(TMouseOperation::moAxis)) {
    if (Y > FChart.PlotBottom() && TimeStyle()) {
      FAxisDragX = X;
      return;
    }
    if (X < FChart.PlotLeft()) {
      FAxisDragY = Y;
      return;
    }
  }
  if (operations.Contains(TMouseOperation::moMarker) && GrabMarker(X)) return;
  if (operations.Contains(TMouseOperation::moZoom) || Shift.Contains(TShiftStateItem::ssAlt)) {
    FChart.SetMouseState(TChartMouseState::cmsZoom);
    FChart.SetZoomStart({X, Y});
    FChart.SetZoomCurrent({X, Y});
    return;
  }
  if (operations.Contains(TMouseOperation::moMarker)) PlaceMarker(X);
}

void TChartInteraction::ExchangeMarkers(bool RaiseEvents) {
  TAudioChartXAxisMarker& marker = FChart.XAxis().Marker();
  if (TimeStyle())
    marker.ExchangeTimeValues();
  else
    marker.ExchangeFrequencyValues();
  if (!RaiseEvents) return;
  if (FChart.OnMarkerAChanged) FChart.OnMarkerAChanged(&FChart);
  if (FChart.OnMarkerBChanged) FChart.OnMarkerBChanged(&FChart);
}

bool TChartInteraction::GrabMarker(int32_t X) {
  // Whichever marker is grabbed, the one dragged is A: B is grabbed by
  // trading places with A first.
  const TAudioChartXAxisMarker& marker = FChart.XAxis().Marker();
  auto near = [&](TFrame Time, double Frequency) {
    return std::fabs(MarkerColumn(Time, Frequency) - X) < kMarkerReach;
  };
  if (near(marker.ValueTimeA(), marker.ValueFreqA())) {
    FChart.SetMouseState(TChartMouseState::cmsMarker);
  } else if (near(marker.ValueTimeB(), marker.ValueFreqB())) {
    ExchangeMarkers(true);
    FChart.SetMouseState(TChartMouseState::cmsMarker);
    FChart.Invalidate();
  }
  return FChart.MouseState() == TChartMouseState::cmsMarker;
}

void TChartInteraction::PlaceMarker(int32_t X) {
  TAudioChartXAxisMarker& marker = FChart.XAxis().Marker();
  const double toA = std::fabs(MarkerColumn(marker.ValueTimeA(), marker.ValueFreqA()) - X);
  const double toB = std::fabs(MarkerColumn(marker.ValueTimeB(), marker.ValueFreqB()) - X);
  // The nearer marker is the one placed; the frequency styles trade quietly.
  if (toB < toA) ExchangeMarkers(TimeStyle());
  if (TimeStyle())
    marker.SetValueTimeA(SampleUnder(X));
  else
    marker.SetValueFreqA(FChart.XAxis().PositionToFrequency(static_cast<float>(PlotPosition(X))));
  FChart.SetMouseState(TChartMouseState::cmsMarker);
  FChart.Invalidate();
}

// --- Move -----------------------------------------------------------------------

void TChartInteraction::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  switch (FChart.MouseState()) {
  case TChartMouseState::cmsZoom:
    if (ButtonHeld(Shift)) {
      FChart.SetZoomCurrent({X, Y});
      FChart.Invalidate();
    }
    break;
  case TChartMouseState::cmsDrag:
    if (ButtonHeld(Shift)) Drag(Shift, X, Y);
    break;
  case TChartMouseState::cmsMarker:
    if (ButtonHeld(Shift)) MoveMarker(X);
    break;
  case TChartMouseState::cmsNone:
    UpdateCursor(X, Y);
    StripDrag(Shift, X, Y);
    break;
  }
  if (OnMouseMove) OnMouseMove(&FChart, Shift, X, Y);
}

void TChartInteraction::UpdateCursor(int32_t X, int32_t Y) {
  if (Y > FChart.PlotBottom() && TimeStyle())
    FCursor = TChartCursor::crSizeWE;
  else if (X < FChart.PlotLeft())
    FCursor = TChartCursor::crSizeNS;
  else
    FCursor = TChartCursor::crDefault;
}

void TChartInteraction::MoveMarker(int32_t X) {
  TAudioChartXAxis& x = FChart.XAxis();
  switch (x.Style()) {
  case TXAxisStyle::xasTime:
    x.Marker().SetValueTimeA(SampleUnder(X));
    break;
  case TXAxisStyle::xasFrequencyLinear:
    x.Marker().SetValueFreqA(PlotPosition(X) * x.FrequencySpan() + x.FreqLower());
    break;
  case TXAxisStyle::xasFrequencyLogarithmic:
    x.Marker().SetValueFreqA(x.PositionToFrequency(static_cast<float>(PlotPosition(X))));
    break;
  }
}

void TChartInteraction::PanTime(TFrame C) {
  const TAudioChartXAxis& x = FChart.XAxis();
  const TFrame lower = x.TimeLower(), upper = x.TimeUpper();
  if (lower - C < 0) C = lower;
  // Past the container's end the upper bound would be clipped while the
  // lower one moved on, turning the range inside out.
  if (C < 0 && x.MaximumTimeLimit() && upper - C > x.MaximumTime())
    C = std::min<TFrame>(upper - x.MaximumTime(), 0);
  FChart.XAxis().SetTimeRange(ToSample(lower - C), ToSample(upper - C));
}

void TChartInteraction::StretchTime(TFrame C) {
  const TAudioChartXAxis& x = FChart.XAxis();
  const TFrame upper = std::max<TFrame>(x.TimeUpper() - C, x.TimeLower() + 1);
  FChart.XAxis().SetTimeUpper(ToSample(upper));
}

void TChartInteraction::Drag(TShiftState Shift, int32_t X, int32_t Y) {
  TAudioChartXAxis& x = FChart.XAxis();
  TAudioChartYAxis& y = FChart.YAxis();
  const bool ctrl = Shift.Contains(TShiftStateItem::ssCtrl);
  const double d = (Y - FAxisDragY) * y.UnitsPerPixel();
  y.SetValueRange(y.ValueLower() + d, y.ValueUpper() + d);
  if (TimeStyle()) {
    TFrame c = Round((X - FAxisDragX) * x.SamplesPerPixel());
    if (x.TimeLower() - c < 0) c = x.TimeLower();
    if (ctrl)
      StretchTime(c);
    else
      PanTime(c);
  } else {
    // The content follows the mouse; one client width of movement shifts
    // the view by three times its logarithmic span.
    const double w = FChart.Width();
    if (w > 0) {
      const double q = x.PositionToFrequency(static_cast<float>(FAxisDragX / w)) /
                       x.PositionToFrequency(static_cast<float>(X / w));
      const double f = q * q * q;
      if (ctrl)
        x.SetFreqUpper(x.FreqUpper() * f);
      else
        x.SetFrequencyRange(x.FreqLower() * f, x.FreqUpper() * f);
    }
  }
  FAxisDragX = X;
  FAxisDragY = Y;
  FChart.Invalidate();
}

void TChartInteraction::StripDrag(TShiftState Shift, int32_t X, int32_t Y) {
  // No button test: a strip drag lasts from its press to the next release.
  const bool ctrl = Shift.Contains(TShiftStateItem::ssCtrl);
  if (FAxisDragX >= 0) {
    const TFrame c = Round((X - FAxisDragX) * FChart.XAxis().SamplesPerPixel());
    if (ctrl)
      StretchTime(c);
    else
      PanTime(c);
    FAxisDragX = X;
  } else if (FAxisDragY >= 0) {
    TAudioChartYAxis& y = FChart.YAxis();
    const double d = (Y - FAxisDragY) * y.UnitsPerPixel();
    if (!ctrl)
      y.SetValueRange(y.ValueLower() + d, y.ValueUpper() + d);
    else if (TimeStyle())
      // Down widens the range at both ends, up narrows it.
      y.SetValueRange(y.ValueLower() - d, y.ValueUpper() + d);
    else
      y.SetValueLower(y.ValueLower() + 2 * d);
    FAxisDragY = Y;
  }
}

// --- Release and double click ----------------------------------------------------

void TChartInteraction::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  FAxisDragX = -1;
  FAxisDragY = -1;
  // The gesture ends here even when a range setter refuses its result.
  struct TEndGesture {
    TAudioChart& Chart;
    ~TEndGesture() { Chart.SetMouseState(TChartMouseState::cmsNone); }
  } endGesture{FChart};
  if (OnMouseUp) OnMouseUp(&FChart, Button, Shift, X, Y);
  if (FChart.MouseState() == TChartMouseState::cmsZoom) FinishZoom();
}

void TChartInteraction::FinishZoom() {
  // The direction chooses; the distance does not matter, so a plain click
  // resets both axes.
  const TPoint s = FChart.ZoomStart(), c = FChart.ZoomCurrent();
  if (c.X > s.X && c.Y > s.Y)
    Zoom(s, c);
  else if (c.X > s.X)
    FChart.YAxis().ResetRange(); // "Reset Y-Axis"
  else if (c.Y > s.Y)
    FChart.XAxis().ResetRange(); // "Reset X-Axis"
  else
    FChart.ResetAxes(); // "Reset Axis"
  FChart.Invalidate();
}

void TChartInteraction::Zoom(TPoint Start, TPoint Current) {
  TAudioChartXAxis& x = FChart.XAxis();
  TAudioChartYAxis& y = FChart.YAxis();
  // Everything is read from the picture the rectangle was drawn on: the
  // new value range changes the label width and with it the plot's left
  // edge.
  const double upper = y.ValueUpper(), unitsPerPixel = y.UnitsPerPixel();
  const int32_t top = FChart.PlotTop(), left = FChart.PlotLeft();
  auto valueAt = [&](int32_t Row) { return upper - (Row - top) * unitsPerPixel; };
  x.UpdatePixelScale();
  const double samplesPerPixel = x.SamplesPerPixel();
  auto sampleAt = [&](int32_t Column) {
    return ToSample(Round((Column - left) * samplesPerPixel + static_cast<double>(x.TimeLower())));
  };
  const TFrame firstSample = sampleAt(Start.X), endSample = sampleAt(Current.X);
  const double lowFrequency = x.PositionToFrequency(static_cast<float>(PlotPosition(Start.X)));
  const double highFrequency = x.PositionToFrequency(static_cast<float>(PlotPosition(Current.X)));

  y.SetValueRange(valueAt(Current.Y), valueAt(Start.Y));
  if (TimeStyle())
    x.SetTimeRange(firstSample, endSample);
  else
    x.SetFrequencyRange(lowFrequency, highFrequency);
}

void TChartInteraction::DblClick() {
  if (OnDblClick) OnDblClick(&FChart);
  FChart.XAxis().Marker().ResetMarkers();
  FSkipNextPress = true;
}
