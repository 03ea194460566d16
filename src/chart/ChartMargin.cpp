#include "chart/ChartMargin.h"

#include "chart/AudioChart.h"

int32_t TAudioChartMargin::Left() const {
  return FChart.FMarginLeft;
}
int32_t TAudioChartMargin::Top() const {
  return FChart.FMarginTop;
}
int32_t TAudioChartMargin::Right() const {
  return FChart.FMarginRight;
}
int32_t TAudioChartMargin::Bottom() const {
  return FChart.FMarginBottom;
}

namespace {
// Stores a margin and reruns the layout of the axis it belongs to.
void SetMargin(TAudioChart& Chart, int32_t& Field, int32_t Value, TAudioChartAxis& Axis) {
  if (Value == Field) return;
  Field = Value;
  Axis.UpdateLayout();
  Chart.SetBackgroundDirty();
  Chart.Invalidate();
}
} // namespace

void TAudioChartMargin::SetLeft(int32_t Value) {
  SetMargin(FChart, FChart.FMarginLeft, Value, FChart.YAxis());
}
void TAudioChartMargin::SetRight(int32_t Value) {
  SetMargin(FChart, FChart.FMarginRight, Value, FChart.YAxis());
}
void TAudioChartMargin::SetTop(int32_t Value) {
  SetMargin(FChart, FChart.FMarginTop, Value, FChart.XAxis());
}
void TAudioChartMargin::SetBottom(int32_t Value) {
  SetMargin(FChart, FChart.FMarginBottom, Value, FChart.XAxis());
}
