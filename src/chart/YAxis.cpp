#include <algorithm>

#include "chart/AudioChart.h"

TAudioChartYAxis::TAudioChartYAxis(TAudioChart& Owner) : TAudioChartAxis(Owner) {
  UpdateUnitsPerPixel();
}

void TAudioChartYAxis::SetStyle(TYAxisStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  if (FAutoGranularity) UpdateGranularity();
  Changed();
}

void TAudioChartYAxis::SetLabelPosition(TYAxisLabelPosition Value) {
  if (Value == FLabelPosition) return;
  FLabelPosition = Value;
  UpdateLayout();
  Changed();
}

void TAudioChartYAxis::SetLabelUnit(const std::string& Value) {
  if (Value == FLabelUnit) return;
  FLabelUnit = Value;
  UpdateLayout();
  Changed();
}

void TAudioChartYAxis::ApplyValueChange() {
  UpdateScale();
  Changed();
}

void TAudioChartYAxis::SetValueUpper(double Value) {
  if (Value == FValueUpper) return;
  FValueUpper = Value;
  if (FCenter && FValueLower != -Value) FValueLower = -Value;
  ApplyValueChange();
}

void TAudioChartYAxis::SetValueLower(double Value) {
  if (Value == FValueLower) return;
  // A centred axis first restores its symmetry; only a symmetric one moves
  // its lower end freely.
  if (FCenter && FValueLower != -FValueUpper)
    FValueLower = -FValueUpper;
  else
    FValueLower = Value;
  ApplyValueChange();
}

void TAudioChartYAxis::SetValueRange(double Lower, double Upper) {
  if (Lower > Upper) throw EChartError("Lower>Upper!");
  if (Lower == FValueLower && Upper == FValueUpper) return;
  const double previousLower = FValueLower;
  FValueUpper = Upper;
  if (FCenter) {
    if (FValueUpper < 0) FValueUpper = -FValueUpper;
    FValueLower = previousLower != -FValueUpper ? -FValueUpper : Lower;
  } else {
    FValueLower = Lower;
  }
  FLimitLower = std::min(FLimitLower, FValueLower);
  FLimitUpper = std::max(FLimitUpper, FValueUpper);
  UpdateScale();
  UpdateLayout();
  Changed();
}

void TAudioChartYAxis::SetLimits(double Lower, double Upper) {
  if (Lower == FLimitLower && Upper == FLimitUpper) return;
  FLimitLower = Lower;
  FLimitUpper = Upper;
  if (FValueLower < FLimitLower) {
    if (FValueUpper > FLimitUpper)
      SetValueRange(FLimitLower, FLimitUpper);
    else
      SetValueLower(FLimitLower);
  } else if (FValueUpper > FLimitUpper) {
    SetValueUpper(FLimitUpper);
  }
}

void TAudioChartYAxis::SetValueGranularity(double Value) {
  if (FAutoGranularity || Value == FValueGranularity) return;
  FValueGranularity = Value;
  Changed();
}

void TAudioChartYAxis::SetMFGranularity(bool Value) {
  if (Value == FMFGranularity) return;
  FMFGranularity = Value;
  Changed();
}

void TAudioChartYAxis::SetCenter(bool Value) {
  if (Value == FCenter) return;
  FCenter = Value;
  if (FValueLower != -FValueUpper) {
    FValueUpper = -FValueLower;
    ApplyValueChange();
  }
}

void TAudioChartYAxis::UpdateUnitsPerPixel() {
  if (FChart.FPlotHeight == 0) return;
  FUnitsPerPixel = FValueSpan / FChart.FPlotHeight;
  FPixelsPerUnit = FUnitsPerPixel == 0 ? 0 : 1 / FUnitsPerPixel;
}

void TAudioChartYAxis::UpdateScale() {
  const double span = FValueUpper - FValueLower;
  if (span != FValueSpan) {
    FValueSpan = span;
    UpdateUnitsPerPixel();
  }
  FZeroFraction = FValueSpan == 0 ? 0.5 : FValueUpper / FValueSpan;
  if (FAutoGranularity) UpdateGranularity();
}

void TAudioChartYAxis::UpdateGranularity() {
  FValueSpan = FValueUpper - FValueLower;
  FValueGranularity = AutomaticValueStep(FValueLower, FValueUpper, FStyle, FMFGranularity,
                                         FPixelsPerUnit, FChart.Font().Size());
}

void TAudioChartYAxis::UpdateLayout() {
  TAudioChart& c = FChart;
  int32_t width = c.FMarginLeft;
  if (FLabelPosition == TYAxisLabelPosition::yalpLeftOutside)
    width += c.FBackground.TextWidth(
        WidestValueLabel(FValueGranularity, FValueLower, FValueUpper, FLabelUnit));
  c.FPlotLeft = width + 2;
  c.FPlotRight = c.FBuffer.Width() - c.FMarginRight;
  c.FPlotWidth = c.FPlotRight - c.FPlotLeft;
  c.XAxis().UpdatePixelScale();
}

void TAudioChartYAxis::FitToData() {
  double low = 0, high = 0;
  bool fit = false;
  if (FChart.DomainType() == TDomainType::dtTimeDomain) {
    const TTimeDomain* domain = FChart.TimeDomain();
    if (!domain) return;
    const TFrame length = domain->Readable();
    for (int32_t i = 0; i < domain->Channels().Count(); ++i) {
      const float* x = domain->Channels().Items(i).ChannelData.data();
      for (TFrame k = 0; k < length; ++k) {
        low = std::min<double>(low, x[k]);
        high = std::max<double>(high, x[k]);
      }
    }
    fit = low != high && high > 0;
  } else if (FChart.DomainType() == TDomainType::dtFrequencyDomain &&
             FChart.FrequencyDomainType() == TFrequencyDomainType::fdtMagnitude) {
    const TFrequencyDomain* domain = FChart.FrequencyDomain();
    if (!domain || domain->Channels().Count() == 0) return;
    const TDoubleArray& first = domain->Channels().Items(0).Magnitude;
    if (first.size() < 2) return;
    low = high = first[1];
    for (int32_t i = 0; i < domain->Channels().Count(); ++i) {
      const TFrequencyDomainChannel& channel = domain->Channels().Items(i);
      if (!channel.Visible()) continue;
      const auto& m = channel.Magnitude;
      for (std::size_t k = 2; k + 3 <= m.size(); ++k) {
        low = std::min(low, m[k]);
        high = std::max(high, m[k]);
      }
    }
    fit = low != high;
  }
  if (!fit) return;
  SetLimits(low, high);
  SetValueRange(low, high);
}

void TAudioChartYAxis::ResetRange() {
  SetValueRange(FLimitLower, FLimitUpper);
}
