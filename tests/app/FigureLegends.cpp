#include "FigureLegends.h"

#include "app/AnalysisPage.h"
#include "app/FigureChart.h"
#include "app/MainWindow.h"
#include "app/ResponseTools.h"

namespace {
std::string FirstLine(const TFigureChart& Chart) {
  const auto& legend = Chart.Figure().Legend;
  return legend.empty() ? std::string() : legend.front().Text;
}
} // namespace

std::string ResponseFigureLegend(TFmMain& Window) {
  return FirstLine(Window.ResponseTools().Figure());
}

std::string DecayFigureLegend(TFmMain& Window) {
  return FirstLine(Window.AnalysisPage().DecayChart());
}
