#include <algorithm>

#include "chart/AudioChart.h"

namespace {
const char* const kLowerUpper = "Lower>Upper!";
} // namespace

TAudioChartXAxis::TAudioChartXAxis(TAudioChart& Owner)
    : TAudioChartAxis(Owner), FMarker(std::make_unique<TAudioChartXAxisMarker>(Owner, *this)) {
  UpdateMapping();
  UpdateScale();
}

TAudioChartXAxis::~TAudioChartXAxis() = default;

void TAudioChartXAxis::SetStyle(TXAxisStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  FChart.FDomainType =
      Value == TXAxisStyle::xasTime ? TDomainType::dtTimeDomain : TDomainType::dtFrequencyDomain;
  Changed();
}

void TAudioChartXAxis::SetLabelPosition(TXAxisLabelPosition Value) {
  if (Value == FLabelPosition) return;
  FLabelPosition = Value;
  UpdateLayout();
  Changed();
}

TFrame TAudioChartXAxis::LimitedTimeUpper(TFrame Value) const {
  return FMaximumTimeLimit && Value > FMaximumTime ? FMaximumTime : Value;
}

void TAudioChartXAxis::SetTimeLower(TFrame Value) {
  Value = std::max<TFrame>(Value, 0);
  if (Value == FTimeLower) return;
  FTimeLower = Value;
  UpdateScale();
  Changed();
}

void TAudioChartXAxis::SetTimeUpper(TFrame Value) {
  Value = std::max<TFrame>(Value, 0);
  if (Value == FTimeUpper) return;
  FTimeUpper = LimitedTimeUpper(Value);
  UpdateScale();
  Changed();
}

void TAudioChartXAxis::SetTimeGranularity(TFrame Value) {
  if (FAutoGranularity || Value == FTimeGranularity || Value <= 0) return;
  FTimeGranularity = Value;
  Changed();
}

void TAudioChartXAxis::SetFreqLower(double Value) {
  Value = std::max(Value, FLowestFrequency);
  if (Value == FFreqLower) return;
  FFreqLower = Value;
  UpdateMapping();
  UpdateScale();
  Changed();
}

void TAudioChartXAxis::SetFreqUpper(double Value) {
  Value = std::min(Value, FSampleRate / 2);
  if (Value == FFreqUpper) return;
  FFreqUpper = Value;
  UpdateMapping();
  UpdateScale();
  Changed();
}

void TAudioChartXAxis::SetSampleRate(double Value) {
  if (Value == FSampleRate) return;
  FSampleRate = Value;
  FSampleRateReciprocal = Value == 0 ? 1 : 1 / Value;
  if (TFrequencyDomain* domain = FChart.FrequencyDomain()) domain->SetSamplerate(Value);
}

void TAudioChartXAxis::SetLowestFrequency(double Value) {
  if (Value == FLowestFrequency) return;
  FLowestFrequency = Value;
  if (Value > FFreqLower) SetFreqLower(Value);
}

void TAudioChartXAxis::FollowMaximumTime(TFrame Value) {
  FMaximumTime = Value;
  FMaximumTimeReciprocal = Value == 0 ? 1 : 1.0 / static_cast<double>(Value);
}

void TAudioChartXAxis::SetMaximumTime(TFrame Value) {
  Value = std::max<TFrame>(Value, 0);
  if (Value == FMaximumTime) return;
  FollowMaximumTime(Value);
  TTimeDomain* domain = FChart.TimeDomain();
  if (domain && domain->MaximumTime() != Value) domain->SetMaximumTime(Value);
}

void TAudioChartXAxis::SetMaximumTimeLimit(bool Value) {
  if (Value == FMaximumTimeLimit) return;
  FMaximumTimeLimit = Value;
  if (Value && FMaximumTime > 0 && FMaximumTime < FTimeUpper) SetTimeUpper(FMaximumTime);
}

void TAudioChartXAxis::SetOverview(bool Value) {
  if (Value == FOverview) return;
  FOverview = Value;
  Changed();
}

void TAudioChartXAxis::SetOverviewWidth(int32_t Value) {
  if (Value == FOverviewWidth) return;
  FOverviewWidth = Value;
  Changed();
}

void TAudioChartXAxis::SetTimeRange(TFrame Lower, TFrame Upper) {
  Lower = std::max<TFrame>(Lower, 0);
  Upper = std::max<TFrame>(Upper, 0);
  if (Lower > Upper) throw EChartError(kLowerUpper);
  if (Lower == FTimeLower && Upper == FTimeUpper) return;
  FTimeLower = Lower;
  FTimeUpper = LimitedTimeUpper(Upper);
  UpdateScale();
  UpdateLayout();
  Changed();
}

void TAudioChartXAxis::SetFrequencyRange(double Lower, double Upper) {
  Lower = std::max(Lower, FLowestFrequency);
  Upper = std::min(Upper, FSampleRate / 2);
  if (Lower > Upper) throw EChartError(kLowerUpper);
  if (Lower == FFreqLower && Upper == FFreqUpper) return;
  FFreqLower = Lower;
  FFreqUpper = Upper;
  UpdateMapping();
  UpdateScale();
  Changed();
}

void TAudioChartXAxis::UpdatePixelScale() {
  FPixelsPerSample = FChart.FPlotWidth * FSampleCountReciprocal;
  FSamplesPerPixel = FPixelsPerSample == 0 ? 1 : 1 / FPixelsPerSample;
}

bool TAudioChartXAxis::UpdateSampleCount() {
  // An upper end below the lower one gives the long span TimeSpan defines.
  const TFrame count = TimeSpan(FTimeLower, FTimeUpper);
  if (count == FSampleCount) return false;
  FSampleCount = count;
  FSampleCountReciprocal = count == 0 ? 0 : 1.0 / static_cast<double>(count);
  UpdatePixelScale();
  return true;
}

void TAudioChartXAxis::UpdateScale() {
  // Both the time and the linear frequency quantities are kept current in
  // every style, so that a style switch never draws from stale ones.
  if (UpdateSampleCount() && FStyle == TXAxisStyle::xasTime) {
    if (FSampleCount == 0)
      FTimeGranularity = 1;
    else if (FAutoGranularity)
      UpdateGranularity();
  }
  FTimeZeroPosition =
      FSampleCount == 0
          ? 0.0f
          : static_cast<float>(-static_cast<double>(std::min(FTimeLower, FTimeUpper)) *
                               FSampleCountReciprocal);
  const double span = FFreqUpper - FFreqLower;
  if (span != FFrequencySpan) {
    FFrequencySpan = span;
    FFrequencySpanReciprocal = span == 0 ? 0 : 1 / span;
  }
  FFrequencyZeroPosition =
      FFrequencySpan == 0 ? 0 : -std::min(FFreqLower, FFreqUpper) * FFrequencySpanReciprocal;
}

void TAudioChartXAxis::UpdateGranularity() {
  if (FStyle != TXAxisStyle::xasTime) return;
  UpdateSampleCount();
  FTimeGranularity = AutomaticTimeStep(FSampleCount, FSamplesPerPixel);
}

void TAudioChartXAxis::UpdateLayout() {
  TAudioChart& c = FChart;
  const int32_t h = c.FBackground.Font().Height;
  const int32_t bottom = c.FBuffer.Height() - c.FMarginBottom;
  switch (FLabelPosition) {
  case TXAxisLabelPosition::xalpBottomOutside:
    c.FPlotTop = c.FMarginTop;
    c.FPlotBottom = bottom - (h + 2);
    break;
  case TXAxisLabelPosition::xalpTopOutside:
    // A band for the labels above the plot, as the bottom position has below.
    c.FPlotTop = c.FMarginTop + h + 2;
    c.FPlotBottom = bottom;
    break;
  default:
    c.FPlotTop = c.FMarginTop;
    c.FPlotBottom = bottom;
    break;
  }
  const int32_t height = c.FPlotBottom - c.FPlotTop;
  if (height != c.FPlotHeight) {
    c.FPlotHeight = height;
    c.YAxis().UpdateUnitsPerPixel();
  }
}

void TAudioChartXAxis::Changed() {
  UpdatePixelScale();
  TAudioChartAxis::Changed();
}

void TAudioChartXAxis::FitToData() {
  throw EChartError("ToDo");
}

void TAudioChartXAxis::ResetRange() {
  if (FStyle == TXAxisStyle::xasTime)
    SetTimeRange(0, FMaximumTime);
  else
    SetFrequencyRange(FLowestFrequency, FSampleRate / 2);
}
