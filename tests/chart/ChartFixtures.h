#pragma once
// Charts set up for the tests: as the main window sets up its four, and a
// bare one on a black background whose grid is invisible, for probing curves.
#include "app/MainWindowCharts.h"
#include "chart/AudioChart.h"

// The main window's chart settings, at the pages' 443 x 208.
inline void ConfigureAsMainWindow(TAudioChart& Chart) {
  ApplyMainWindowChartSettings(Chart);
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
