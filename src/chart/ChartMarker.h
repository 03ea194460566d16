#pragma once
// The two vertical markers of the x axis, A and B, with an optional range
// bar between them. Moving a marker outside the view widens the view to it.
// Window thread only.
#include <cstdint>
#include <utility>

#include "signal/Color.h"
#include "signal/Frames.h"
#include "signal/Persistent.h"

class TAudioChart;
class TAudioChartXAxis;

class TAudioChartXAxisMarker : public TPersistent {
public:
  TAudioChartXAxisMarker(TAudioChart& Chart, TAudioChartXAxis& Axis);
  const char* ClassName() const override { return "TAudioChartXAxisMarker"; }

  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  // Positions in samples (time style), 0 ... the axis's MaximumTime.
  TFrame ValueTimeA() const { return FValueTimeA; }
  void SetValueTimeA(TFrame Value);
  TFrame ValueTimeB() const { return FValueTimeB; }
  void SetValueTimeB(TFrame Value);
  // Positions in Hz (frequency styles), within LowestFrequency ... half the
  // sample rate.
  double ValueFreqA() const { return FValueFreqA; }
  void SetValueFreqA(double Value);
  double ValueFreqB() const { return FValueFreqB; }
  void SetValueFreqB(double Value);

  TColor ColorMarkerA() const { return WinColor(FColorA); }
  void SetColorMarkerA(TColor Value);
  TColor ColorMarkerB() const { return WinColor(FColorB); }
  void SetColorMarkerB(TColor Value);
  uint8_t AlphaMarkerA() const { return FAlphaA; }
  void SetAlphaMarkerA(uint8_t Value);
  uint8_t AlphaMarkerB() const { return FAlphaB; }
  void SetAlphaMarkerB(uint8_t Value);
  bool RangeBarVisible() const { return FRangeBarVisible; }
  void SetRangeBarVisible(bool Value);
  TColor RangeBarColor() const { return WinColor(FRangeBar); }
  void SetRangeBarColor(TColor Value);
  uint8_t RangeBarAlpha() const { return static_cast<uint8_t>(FRangeBar >> 24); }
  void SetRangeBarAlpha(uint8_t Value);
  bool ExtendRange() const { return FExtendRange; }
  // Also widens the time range to contain both markers.
  void SetExtendRange(bool Value);
  bool SynchronizeAudioData() const { return FSynchronizeAudioData; }
  void SetSynchronizeAudioData(bool Value) { FSynchronizeAudioData = Value; }

  TColor32 ColorMarkerA32() const { return FColorA; }
  TColor32 ColorMarkerB32() const { return FColorB; }
  TColor32 RangeBarColor32() const { return FRangeBar; }

  // A and B to the ends of the whole range, stored without clamping.
  void ResetMarkers();
  // A and B trade places: no clamping, no range change, no event (the mouse
  // operations raise the events themselves, with the chart as sender).
  void ExchangeTimeValues() { std::swap(FValueTimeA, FValueTimeB); }
  void ExchangeFrequencyValues() { std::swap(FValueFreqA, FValueFreqB); }

private:
  void ExtendTimeRangeTo(TFrame Value);
  void ExtendFrequencyRangeTo(double Value);
  double ClampFrequency(double Value) const;
  void SetColorWord(TColor32& Word, TColor Value, uint8_t Alpha);
  void RaiseA();
  void RaiseB();

  TAudioChart& FChart;
  TAudioChartXAxis& FAxis;
  bool FVisible = false;
  TFrame FValueTimeA = 0;
  TFrame FValueTimeB = 1000;
  double FValueFreqA = 20;
  double FValueFreqB = 20000;
  TColor32 FColorA = 0xFFFF0000;
  TColor32 FColorB = 0xFFFFFF00;
  uint8_t FAlphaA = 255;
  uint8_t FAlphaB = 255;
  bool FRangeBarVisible = true;
  TColor32 FRangeBar = 0;
  bool FExtendRange = false;
  bool FSynchronizeAudioData = false;
};
