#include "chart/ChartMarker.h"

#include <algorithm>

#include "chart/AudioChart.h"
#include "chart/Blend.h"

TAudioChartXAxisMarker::TAudioChartXAxisMarker(TAudioChart& Chart, TAudioChartXAxis& Axis)
    : FChart(Chart), FAxis(Axis) {}

void TAudioChartXAxisMarker::RaiseA() {
  if (FChart.OnMarkerAChanged) FChart.OnMarkerAChanged(this);
}

void TAudioChartXAxisMarker::RaiseB() {
  if (FChart.OnMarkerBChanged) FChart.OnMarkerBChanged(this);
}

void TAudioChartXAxisMarker::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  FChart.Invalidate();
}

void TAudioChartXAxisMarker::ExtendTimeRangeTo(TFrame Value) {
  if (Value < FAxis.TimeLower())
    FAxis.SetTimeLower(Value);
  else if (Value > FAxis.TimeUpper())
    FAxis.SetTimeUpper(Value);
}

void TAudioChartXAxisMarker::ExtendFrequencyRangeTo(double Value) {
  if (Value < FAxis.FreqLower())
    FAxis.SetFreqLower(Value);
  else if (Value > FAxis.FreqUpper())
    FAxis.SetFreqUpper(Value);
}

void TAudioChartXAxisMarker::SetValueTimeA(TFrame Value) {
  Value = std::max<TFrame>(std::min(Value, FAxis.MaximumTime()), 0);
  if (Value == FValueTimeA) return;
  FValueTimeA = Value;
  RaiseA();
  ExtendTimeRangeTo(Value);
  FChart.Invalidate();
}

void TAudioChartXAxisMarker::SetValueTimeB(TFrame Value) {
  Value = std::max<TFrame>(std::min(Value, FAxis.MaximumTime()), 0);
  if (Value == FValueTimeB) return;
  FValueTimeB = Value;
  RaiseB();
  ExtendTimeRangeTo(Value);
  FChart.Invalidate();
}

double TAudioChartXAxisMarker::ClampFrequency(double Value) const {
  const double nyquist = FAxis.SampleRate() / 2;
  if (Value > nyquist) return nyquist;
  return Value < FAxis.LowestFrequency() ? FAxis.LowestFrequency() : Value;
}

void TAudioChartXAxisMarker::SetValueFreqA(double Value) {
  Value = ClampFrequency(Value);
  if (Value == FValueFreqA) return;
  FValueFreqA = Value;
  RaiseA();
  ExtendFrequencyRangeTo(Value);
  FChart.Invalidate();
}

void TAudioChartXAxisMarker::SetValueFreqB(double Value) {
  Value = ClampFrequency(Value);
  if (Value == FValueFreqB) return;
  // B's handler runs before the value is stored (A's after), as the owner
  // has always seen it.
  RaiseB();
  FValueFreqB = Value;
  ExtendFrequencyRangeTo(Value);
  FChart.Invalidate();
}

void TAudioChartXAxisMarker::SetColorWord(TColor32& Word, TColor Value, uint8_t Alpha) {
  const TColor32 opaque = Color32(Value);
  if (opaque == Word) return;
  Word = WithAlpha(opaque, Alpha);
  FChart.Invalidate();
}

void TAudioChartXAxisMarker::SetColorMarkerA(TColor Value) {
  SetColorWord(FColorA, Value, FAlphaA);
}

void TAudioChartXAxisMarker::SetColorMarkerB(TColor Value) {
  SetColorWord(FColorB, Value, FAlphaB);
}

void TAudioChartXAxisMarker::SetRangeBarColor(TColor Value) {
  SetColorWord(FRangeBar, Value, static_cast<uint8_t>(FRangeBar >> 24));
}

void TAudioChartXAxisMarker::SetAlphaMarkerA(uint8_t Value) {
  if (Value == FAlphaA) return;
  FAlphaA = Value;
  FColorA = WithAlpha(FColorA, Value);
  FChart.Invalidate();
}

void TAudioChartXAxisMarker::SetAlphaMarkerB(uint8_t Value) {
  if (Value == FAlphaB) return;
  FAlphaB = Value;
  FColorB = WithAlpha(FColorB, Value);
  FChart.Invalidate();
}

void TAudioChartXAxisMarker::SetRangeBarAlpha(uint8_t Value) {
  if (Value == RangeBarAlpha()) return;
  FRangeBar = WithAlpha(FRangeBar, Value);
  FChart.Invalidate();
}

void TAudioChartXAxisMarker::SetRangeBarVisible(bool Value) {
  if (Value == FRangeBarVisible) return;
  FRangeBarVisible = Value;
  FChart.Invalidate();
}

void TAudioChartXAxisMarker::SetExtendRange(bool Value) {
  if (Value == FExtendRange) return;
  FExtendRange = Value;
  ExtendTimeRangeTo(FValueTimeA);
  ExtendTimeRangeTo(FValueTimeB);
}

void TAudioChartXAxisMarker::ResetMarkers() {
  if (FAxis.Style() == TXAxisStyle::xasTime) {
    FValueTimeA = 0;
    FValueTimeB = FAxis.MaximumTime();
  } else {
    FValueFreqA = FAxis.LowestFrequency();
    FValueFreqB = FAxis.SampleRate() / 2;
  }
  RaiseA();
  RaiseB();
  FChart.Invalidate();
}
