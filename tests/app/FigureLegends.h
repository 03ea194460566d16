#pragma once
// The first legend line of the window's figure charts, for tests whose own
// headers (the driver host's) cannot meet the chart's.
#include <string>

class TFmMain;

// The Impulse Response page's smoothed and phase views.
std::string ResponseFigureLegend(TFmMain& Window);
// The Analysis page's decay view.
std::string DecayFigureLegend(TFmMain& Window);
