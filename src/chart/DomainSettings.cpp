#include "chart/DomainSettings.h"

#include "chart/AudioChart.h"

namespace {
using Y = TYAxisStyle;
using X = TXAxisStyle;
// The degree sign, as UTF-8 (the texts we draw are UTF-8).
const char* const kDegree = "\u00B0";
} // namespace

void TDomainSetting::Store() {
  const TAudioChartYAxis& y = FChart.YAxis();
  FValues.Center = y.Center();
  FValues.YStyle = y.Style();
  FValues.YLower = y.ValueLower();
  FValues.YUpper = y.ValueUpper();
  FValues.YLimitLower = y.LimitLower();
  FValues.YLimitUpper = y.LimitUpper();
  FValues.YLableUnit = y.LabelUnit();
  FValues.XLabelUnit = FChart.XAxis().LabelUnit();
}

void TDomainSetting::Apply() {
  TAudioChartYAxis& y = FChart.YAxis();
  // Centring, style and units go in without side effects; the range setters
  // then update scale, layout and background once.
  y.FCenter = FValues.Center;
  FChart.XAxis().FLabelUnit = FValues.XLabelUnit;
  y.FStyle = FValues.YStyle;
  y.FLabelUnit = FValues.YLableUnit;
  y.SetValueRange(FValues.YLower, FValues.YUpper);
  y.SetLimits(FValues.YLimitLower, FValues.YLimitUpper);
}

TDomainSettings::TDomainSettings(TAudioChart& Chart)
    : FChart(Chart), FTime(Chart, {true, " ", " ", -1, 1, -1, 1, Y::yasLinear2, X::xasTime}),
      FPower(Chart, {false, " ", "dB", -144, 10, -144, 10, Y::yasLinear10, X::xasTime}),
      FMagnitude(Chart, {false, "Hz", "dB", -144, 10, -144, 10, Y::yasLinear10,
                         X::xasFrequencyLogarithmic}),
      FPhase(Chart, {true, "Hz", kDegree, -180, 180, -180, 180, Y::yasLinear10,
                     X::xasFrequencyLogarithmic}),
      FReal(Chart, {true, "Hz", " ", -1, 1, -1, 1, Y::yasLinear2, X::xasFrequencyLogarithmic}),
      FImaginary(Chart, {true, "Hz", " ", -1, 1, -1, 1, Y::yasLinear2, X::xasFrequencyLogarithmic}),
      FGroupDelay(Chart, {false, "", "", 0, 0, 0, 0, Y::yasLinear2, X::xasTime}),
      FTimeMagnitude(Chart, {false, "Hz", "dB", -144, 10, -144, 10, Y::yasLinear10,
                             X::xasFrequencyLogarithmic}) {}

TDomainSetting* TDomainSettings::Current() {
  switch (FChart.DomainType()) {
  case TDomainType::dtTimeDomain:
    return FChart.TimeDomainType() == TTimeDomainType::tdtTime ? &FTime : &FPower;
  case TDomainType::dtFrequencyDomain:
    switch (FChart.FrequencyDomainType()) {
    case TFrequencyDomainType::fdtMagnitude:
      return &FMagnitude;
    case TFrequencyDomainType::fdtTimeMag:
      return &FTimeMagnitude;
    case TFrequencyDomainType::fdtPhase:
      return &FPhase;
    case TFrequencyDomainType::fdtGroupDelay:
      return &FGroupDelay;
    case TFrequencyDomainType::fdtReal:
      return &FReal;
    case TFrequencyDomainType::fdtImaginary:
      return &FImaginary;
    }
    break;
  case TDomainType::dtCustom:
    break;
  }
  return nullptr;
}

void TDomainSettings::StoreCurrent() {
  if (TDomainSetting* preset = Current()) preset->Store();
}

void TDomainSettings::ApplyCurrent() {
  if (TDomainSetting* preset = Current()) preset->Apply();
}
