#pragma once
// Charts set up for the tests: as the main window sets up its four, and a
// bare one on a black background whose grid is invisible, for probing curves.
#include "chart/AudioChart.h"

// The main window's chart settings, 443 x 208.
inline void ConfigureAsMainWindow(TAudioChart& Chart) {
  TFont font;
  font.Name = "Verdana";
  font.Height = 8;
  font.Color = SystemColor::clBtnText;
  Chart.SetFont(font);
  Chart.SetDrawingStyle(TDrawingStyle::dsComplete);
  Chart.SetFontQuality(2);
  Chart.SetMouseOperations(
      {TMouseOperation::moDrag, TMouseOperation::moZoom, TMouseOperation::moAxis});
  TAudioChartXAxis& x = Chart.XAxis();
  x.SetAutoGranularity(true);
  x.SetColorDark(13669216);
  x.SetColorLight(13669216);
  x.SetLabelPosition(TXAxisLabelPosition::xalpBottomOutside);
  x.SetTimeGranularity(800);
  x.SetFrequencyRange(20, 20000);
  x.SetSampleRate(44100);
  x.SetMaximumTime(8192);
  x.SetOverview(false);
  x.SetMaximumTimeLimit(true);
  TAudioChartYAxis& y = Chart.YAxis();
  y.SetColorDark(13669216);
  y.SetColorLight(13669216);
  y.SetLabelPosition(TYAxisLabelPosition::yalpLeftOutside);
  y.SetValueLower(-1.1);
  y.SetValueUpper(1.1);
  y.SetLimits(-1.1, 1.1);
  y.SetMFGranularity(false);
  y.SetCenter(true);
  y.SetStyle(TYAxisStyle::yasLinear10);
  Chart.Resize(443, 208);
}

// Black, no labels, no overview, invisible grid lines: every lit pixel is a
// curve's (or a marker's).
inline void ConfigureForCurves(TAudioChart& Chart, int32_t Width, int32_t Height) {
  Chart.SetColor(0x000000);
  for (TAudioChartAxis* axis : {static_cast<TAudioChartAxis*>(&Chart.XAxis()),
                                static_cast<TAudioChartAxis*>(&Chart.YAxis())}) {
    axis->SetAlphaLight(0);
    axis->SetAlphaDark(0);
  }
  Chart.XAxis().SetOverview(false);
  Chart.Resize(Width, Height);
}
