#include "chart/AudioChart.h"
#include "chart/Blend.h"

TAudioChartAxis::TAudioChartAxis(TAudioChart& Owner) : FChart(Owner) {}

TAudioChartAxis::~TAudioChartAxis() = default;

void TAudioChartAxis::SetAutoGranularity(bool Value) {
  if (Value == FAutoGranularity) return;
  FAutoGranularity = Value;
  if (Value) {
    UpdateGranularity();
    Changed();
  }
}

void TAudioChartAxis::SetLabelUnit(const std::string& Value) {
  if (Value == FLabelUnit) return;
  FLabelUnit = Value;
  Changed();
}

void TAudioChartAxis::SetColor32(TColor32& Word, TColor32 Value) {
  if (Word == Value) return;
  Word = Value;
  Changed();
}

void TAudioChartAxis::SetColorLight(TColor Value) {
  SetColor32(FColorLight, WithAlpha(Color32(Value), FColorLight >> 24));
}

void TAudioChartAxis::SetColorDark(TColor Value) {
  SetColor32(FColorDark, WithAlpha(Color32(Value), FColorDark >> 24));
}

void TAudioChartAxis::SetAlphaLight(uint8_t Value) {
  SetColor32(FColorLight, WithAlpha(FColorLight, Value));
}

void TAudioChartAxis::SetAlphaDark(uint8_t Value) {
  SetColor32(FColorDark, WithAlpha(FColorDark, Value));
}

void TAudioChartAxis::Changed() {
  FChart.SetBackgroundDirty();
  FChart.Invalidate();
}

TColor32 TAudioChartAxis::LabelColor() const {
  return WithAlpha(Color32(FChart.FBackground.Font().Color), FChart.FontAlpha());
}
