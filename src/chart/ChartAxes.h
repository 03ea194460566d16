#pragma once
// The two axes of a chart: their ranges, scales, automatic grid steps and
// their share of the layout. Grid and labels are drawn by ChartBackground.cpp
// through the same state.
//
// Window thread only, like the chart that owns them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "chart/AxisMath.h"
#include "chart/ChartTypes.h"
#include "signal/Color.h"
#include "signal/Frames.h"
#include "signal/Persistent.h"

class TAudioChart;
class TAudioChartXAxisMarker;
class TBitmap32;
class TDomainSetting;

class TAudioChartAxis : public TPersistent {
public:
  explicit TAudioChartAxis(TAudioChart& Owner);
  ~TAudioChartAxis() override;

  bool AutoGranularity() const { return FAutoGranularity; }
  void SetAutoGranularity(bool Value);
  const std::string& LabelUnit() const { return FLabelUnit; }
  virtual void SetLabelUnit(const std::string& Value);

  TColor ColorLight() const { return WinColor(FColorLight); }
  void SetColorLight(TColor Value);
  TColor ColorDark() const { return WinColor(FColorDark); }
  void SetColorDark(TColor Value);
  uint8_t AlphaLight() const { return static_cast<uint8_t>(FColorLight >> 24); }
  void SetAlphaLight(uint8_t Value);
  uint8_t AlphaDark() const { return static_cast<uint8_t>(FColorDark >> 24); }
  void SetAlphaDark(uint8_t Value);
  TColor32 ColorLight32() const { return FColorLight; }
  TColor32 ColorDark32() const { return FColorDark; }

  // Marks the chart's background dirty and repaints it.
  virtual void Changed();
  virtual void DrawGrid(TBitmap32& Image) = 0;
  virtual void DrawLabels(TBitmap32& Image) = 0;
  virtual void UpdateLayout() = 0;
  virtual void UpdateGranularity() = 0;
  virtual void UpdateScale() = 0;
  virtual void FitToData() = 0;
  virtual void ResetRange() = 0;

protected:
  void SetColor32(TColor32& Word, TColor32 Value);
  TColor32 LabelColor() const;

  TAudioChart& FChart;
  bool FAutoGranularity = false;
  std::string FLabelUnit;
  TColor32 FColorLight = 0x40FFFFFF;
  TColor32 FColorDark = 0x80FFFFFF;

  friend class TDomainSetting;
};

class TAudioChartXAxis : public TAudioChartAxis {
public:
  explicit TAudioChartXAxis(TAudioChart& Owner);
  ~TAudioChartXAxis() override;
  const char* ClassName() const override { return "TAudioChartXAxis"; }

  TXAxisStyle Style() const { return FStyle; }
  // Also moves the chart to the time or frequency family (no preset change).
  void SetStyle(TXAxisStyle Value);
  TXAxisLabelPosition LabelPosition() const { return FLabelPosition; }
  void SetLabelPosition(TXAxisLabelPosition Value);

  // The visible time range, in samples; a negative end is taken as 0.
  TFrame TimeLower() const { return FTimeLower; }
  virtual void SetTimeLower(TFrame Value);
  TFrame TimeUpper() const { return FTimeUpper; }
  // Limited to MaximumTime while MaximumTimeLimit holds.
  virtual void SetTimeUpper(TFrame Value);
  // The time grid's step in samples.
  TFrame TimeGranularity() const { return FTimeGranularity; }
  // Ignored while AutoGranularity holds, and for 0 or less.
  void SetTimeGranularity(TFrame Value);
  double FreqLower() const { return FFreqLower; }
  // Not below LowestFrequency.
  virtual void SetFreqLower(double Value);
  double FreqUpper() const { return FFreqUpper; }
  // Not above half the sample rate.
  virtual void SetFreqUpper(double Value);
  double SampleRate() const { return FSampleRate; }
  // Also sets the linked frequency container's rate.
  void SetSampleRate(double Value);
  double LowestFrequency() const { return FLowestFrequency; }
  void SetLowestFrequency(double Value);
  TFrame MaximumTime() const { return FMaximumTime; }
  // Also resizes the linked time container (call only while no measurement
  // grows it). A negative length is taken as 0.
  void SetMaximumTime(TFrame Value);
  bool MaximumTimeLimit() const { return FMaximumTimeLimit; }
  void SetMaximumTimeLimit(bool Value);
  bool Overview() const { return FOverview; }
  void SetOverview(bool Value);
  int32_t OverviewWidth() const { return FOverviewWidth; }
  void SetOverviewWidth(int32_t Value);
  TAudioChartXAxisMarker& Marker() { return *FMarker; }
  const TAudioChartXAxisMarker& Marker() const { return *FMarker; }
  // The text of a time label for a sample index, before LabelUnit; unset,
  // SampleText ("800", "1.6k"). An axis that counts another unit than
  // samples (a picture's milliseconds) names its labels here.
  std::function<std::string(TFrame)> TimeLabelText;

  // Both ends at once. Throw EChartError("Lower>Upper!"), changing nothing,
  // when Lower exceeds Upper (after clamping, for frequencies).
  void SetTimeRange(TFrame Lower, TFrame Upper);
  void SetFrequencyRange(double Lower, double Upper);

  // The logarithmic mapping between FreqLower (0) and FreqUpper (1).
  double FrequencyToPosition(float Frequency) const {
    return FMapping.FrequencyToPosition(Frequency);
  }
  double PositionToFrequency(float Position) const {
    return FMapping.PositionToFrequency(Position);
  }
  const TLogMapping& Mapping() const { return FMapping; }
  void UpdatePixelScale();

  // Derived quantities. SampleCount is TimeSpan(TimeLower, TimeUpper).
  TFrame SampleCount() const { return FSampleCount; }
  double SampleCountReciprocal() const { return FSampleCountReciprocal; }
  float TimeZeroPosition() const { return FTimeZeroPosition; }
  double PixelsPerSample() const { return FPixelsPerSample; }
  double SamplesPerPixel() const { return FSamplesPerPixel; }
  double FrequencySpan() const { return FFrequencySpan; }
  double FrequencySpanReciprocal() const { return FFrequencySpanReciprocal; }
  double FrequencyZeroPosition() const { return FFrequencyZeroPosition; }
  double SampleRateReciprocal() const { return FSampleRateReciprocal; }
  double MaximumTimeReciprocal() const { return FMaximumTimeReciprocal; }

  void Changed() override;
  void DrawGrid(TBitmap32& Image) override;
  void DrawLabels(TBitmap32& Image) override;
  // The vertical layout: the plot's top and bottom.
  void UpdateLayout() override;
  void UpdateGranularity() override;
  void UpdateScale() override;
  // Not built: throws EChartError("ToDo").
  void FitToData() override;
  // The whole time container, or LowestFrequency ... half the sample rate.
  void ResetRange() override;

private:
  friend class TAudioChart;
  // The linked time container's length, taken without writing it back.
  void FollowMaximumTime(TFrame Value);
  void UpdateMapping() { FMapping = TLogMapping::From(FFreqLower, FFreqUpper); }
  // Brings SampleCount, its reciprocal and the pixel scale up to date; true
  // when the count changed.
  bool UpdateSampleCount();
  TFrame LimitedTimeUpper(TFrame Value) const;

  TXAxisStyle FStyle = TXAxisStyle::xasTime;
  TXAxisLabelPosition FLabelPosition = TXAxisLabelPosition::xalpNone;
  TFrame FTimeLower = 0;
  TFrame FTimeUpper = 8192;
  TFrame FTimeGranularity = 512;
  double FFreqLower = 20;
  double FFreqUpper = 20000;
  double FSampleRate = 44100;
  double FLowestFrequency = 0;
  TFrame FMaximumTime = 8192;
  bool FMaximumTimeLimit = false;
  bool FOverview = true;
  int32_t FOverviewWidth = 3;
  std::unique_ptr<TAudioChartXAxisMarker> FMarker;

  TFrame FSampleCount = 0;
  double FSampleCountReciprocal = 0;
  float FTimeZeroPosition = 0;
  double FPixelsPerSample = 0;
  double FSamplesPerPixel = 1;
  double FFrequencySpan = 0;
  double FFrequencySpanReciprocal = 0;
  double FFrequencyZeroPosition = 0;
  TLogMapping FMapping;
  double FSampleRateReciprocal = 1.0 / 44100;
  double FMaximumTimeReciprocal = 1.0 / 8192;
};

class TAudioChartYAxis : public TAudioChartAxis {
public:
  explicit TAudioChartYAxis(TAudioChart& Owner);
  const char* ClassName() const override { return "TAudioChartYAxis"; }

  TYAxisStyle Style() const { return FStyle; }
  void SetStyle(TYAxisStyle Value);
  TYAxisLabelPosition LabelPosition() const { return FLabelPosition; }
  void SetLabelPosition(TYAxisLabelPosition Value);
  void SetLabelUnit(const std::string& Value) override;

  double ValueLower() const { return FValueLower; }
  virtual void SetValueLower(double Value);
  double ValueUpper() const { return FValueUpper; }
  virtual void SetValueUpper(double Value);
  // Throws EChartError("Lower>Upper!"), changing nothing, when Lower > Upper.
  // Widens the limits to contain the new range.
  virtual void SetValueRange(double Lower, double Upper);
  double LimitLower() const { return FLimitLower; }
  void SetLimitLower(double Value) { FLimitLower = Value; }
  double LimitUpper() const { return FLimitUpper; }
  void SetLimitUpper(double Value) { FLimitUpper = Value; }
  // Stores both limits and pulls the value range inside them.
  virtual void SetLimits(double Lower, double Upper);
  double ValueGranularity() const { return FValueGranularity; }
  // Ignored while AutoGranularity holds.
  void SetValueGranularity(double Value);
  bool MFGranularity() const { return FMFGranularity; }
  void SetMFGranularity(bool Value);
  bool Center() const { return FCenter; }
  void SetCenter(bool Value);

  double ValueSpan() const { return FValueSpan; }
  double UnitsPerPixel() const { return FUnitsPerPixel; }
  double PixelsPerUnit() const { return FPixelsPerUnit; }
  double ZeroFraction() const { return FZeroFraction; }
  void UpdateUnitsPerPixel();

  void DrawGrid(TBitmap32& Image) override;
  void DrawLabels(TBitmap32& Image) override;
  // The horizontal layout: the plot's left and right, room for the labels.
  void UpdateLayout() override;
  void UpdateGranularity() override;
  void UpdateScale() override;
  // Fits the range to the data of the time container (time views) or to the
  // magnitudes (magnitude view); nothing in other views.
  void FitToData() override;
  // The limits become the range.
  void ResetRange() override;

private:
  friend class TDomainSetting;
  void ApplyValueChange();

  TYAxisStyle FStyle = TYAxisStyle::yasLinear2;
  TYAxisLabelPosition FLabelPosition = TYAxisLabelPosition::yalpNone;
  double FValueLower = -15;
  double FValueUpper = 15;
  double FLimitLower = -15;
  double FLimitUpper = 15;
  double FValueGranularity = 5;
  bool FMFGranularity = false;
  bool FCenter = false;

  double FValueSpan = 30;
  double FUnitsPerPixel = 0;
  double FPixelsPerUnit = 0;
  double FZeroFraction = 0.5;
};
