#include "app/MainWindowCharts.h"

#include "chart/AudioChart.h"

namespace {
constexpr TColor kGridColor = 13669216; // 0xD09360
} // namespace

void ApplyMainWindowChartSettings(TAudioChart& Chart) {
  TFont font;
  font.Name = "Verdana";
  font.Height = 8;
  font.Color = SystemColor::clBtnText;
  Chart.SetFont(font);
  Chart.SetDomainType(TDomainType::dtTimeDomain);
  Chart.SetTimeDomainType(TTimeDomainType::tdtTime);
  Chart.SetFrequencyDomainType(TFrequencyDomainType::fdtMagnitude);
  Chart.SetDrawingStyle(TDrawingStyle::dsComplete);
  Chart.SetFontQuality(2);
  Chart.SetMouseOperations(
      {TMouseOperation::moDrag, TMouseOperation::moZoom, TMouseOperation::moAxis});
  Chart.SetChartOptions({});

  TAudioChartXAxis& x = Chart.XAxis();
  x.SetAutoGranularity(true);
  x.SetColorDark(kGridColor);
  x.SetColorLight(kGridColor);
  x.SetLabelPosition(TXAxisLabelPosition::xalpBottomOutside);
  x.SetTimeGranularity(800);
  x.SetFrequencyRange(20, 20000);
  x.SetSampleRate(44100);
  x.SetMaximumTime(8192);
  x.SetOverview(false);
  x.SetMaximumTimeLimit(true);

  TAudioChartXAxisMarker& m = x.Marker();
  m.SetColorMarkerA(0x0000FF); // red
  m.SetColorMarkerB(0x00FFFF); // yellow
  m.SetValueTimeB(1000);
  m.SetValueFreqA(20);
  m.SetValueFreqB(20000);
  m.SetRangeBarColor(0x000000);
  m.SetRangeBarAlpha(0);
  m.SetExtendRange(false);
  m.SetSynchronizeAudioData(false);

  TAudioChartYAxis& y = Chart.YAxis();
  y.SetColorDark(kGridColor);
  y.SetColorLight(kGridColor);
  y.SetLabelPosition(TYAxisLabelPosition::yalpLeftOutside);
  y.SetValueLower(-1.1);
  y.SetValueUpper(1.1);
  y.SetLimits(-1.1, 1.1);
  y.SetMFGranularity(false);
  y.SetCenter(true);
  y.SetStyle(TYAxisStyle::yasLinear10);
}
