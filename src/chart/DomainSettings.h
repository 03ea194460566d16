#pragma once
// The stored per-view presets of a chart: each view keeps its own value
// range, limits, centring, style and units, swapped in and out when the view
// changes. The x range is shared by all views of a family and is not part of
// a preset. Window thread only.
#include <memory>
#include <string>

#include "chart/ChartTypes.h"
#include "signal/Persistent.h"

class TAudioChart;

class TDomainSetting : public TPersistent {
public:
  struct TValues {
    bool Center;
    std::string XLabelUnit;
    std::string YLableUnit;
    double YLower, YUpper;
    double YLimitLower, YLimitUpper;
    TYAxisStyle YStyle;
    TXAxisStyle XStyle;
  };

  TDomainSetting(TAudioChart& Chart, const TValues& Initial) : FChart(Chart), FValues(Initial) {}
  const char* ClassName() const override { return "TDomainSetting"; }

  bool Center() const { return FValues.Center; }
  void SetCenter(bool Value) { FValues.Center = Value; }
  const std::string& XLabelUnit() const { return FValues.XLabelUnit; }
  void SetXLabelUnit(const std::string& Value) { FValues.XLabelUnit = Value; }
  const std::string& YLableUnit() const { return FValues.YLableUnit; }
  void SetYLableUnit(const std::string& Value) { FValues.YLableUnit = Value; }
  double YLower() const { return FValues.YLower; }
  void SetYLower(double Value) { FValues.YLower = Value; }
  double YUpper() const { return FValues.YUpper; }
  void SetYUpper(double Value) { FValues.YUpper = Value; }
  double YLimitLower() const { return FValues.YLimitLower; }
  void SetYLimitLower(double Value) { FValues.YLimitLower = Value; }
  double YLimitUpper() const { return FValues.YLimitUpper; }
  void SetYLimitUpper(double Value) { FValues.YLimitUpper = Value; }
  TYAxisStyle YStyle() const { return FValues.YStyle; }
  void SetYStyle(TYAxisStyle Value) { FValues.YStyle = Value; }
  // Kept with the preset; the exchange neither applies nor stores it.
  TXAxisStyle XStyle() const { return FValues.XStyle; }
  void SetXStyle(TXAxisStyle Value) { FValues.XStyle = Value; }

  // Copies the chart's current y state and units into the preset.
  void Store();
  // Gives the chart the preset's y state and units; may throw
  // EChartError("Lower>Upper!") from the range, leaving the limits unapplied.
  void Apply();

private:
  TAudioChart& FChart;
  TValues FValues;
};

class TDomainSettings : public TPersistent {
public:
  explicit TDomainSettings(TAudioChart& Chart);
  const char* ClassName() const override { return "TDomainSettings"; }

  TDomainSetting& Time() { return FTime; }
  TDomainSetting& Power() { return FPower; }
  TDomainSetting& Magnitude() { return FMagnitude; }
  TDomainSetting& Phase() { return FPhase; }
  TDomainSetting& Real() { return FReal; }
  TDomainSetting& Imaginary() { return FImaginary; }
  TDomainSetting& GroupDelay() { return FGroupDelay; }
  TDomainSetting& TimeMagnitude() { return FTimeMagnitude; }

  // The preset of the chart's current view; none for dtCustom.
  TDomainSetting* Current();
  void StoreCurrent();
  void ApplyCurrent();

private:
  TAudioChart& FChart;
  TDomainSetting FTime, FPower, FMagnitude, FPhase, FReal, FImaginary, FGroupDelay, FTimeMagnitude;
};
