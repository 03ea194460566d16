#include "app/WindowChart.h"

#include "app/ChartPlaceholder.h"

std::unique_ptr<IWindowChart> CreateWindowChart(const TWindowChartSetup& Setup, QWidget* Parent) {
  return std::make_unique<TChartPlaceholder>(Setup, Parent);
}
