#pragma once
// The margins around a chart's plot. The values live in the chart; this
// object forwards reads and writes. Window thread only.
#include <cstdint>

#include "signal/Persistent.h"

class TAudioChart;

class TAudioChartMargin : public TPersistent {
public:
  explicit TAudioChartMargin(TAudioChart& Chart) : FChart(Chart) {}
  const char* ClassName() const override { return "TAudioChartMargin"; }

  int32_t Left() const;
  int32_t Top() const;
  int32_t Right() const;
  int32_t Bottom() const;
  // A change runs the layout it affects, marks the background dirty and
  // repaints.
  void SetLeft(int32_t Value);
  void SetTop(int32_t Value);
  void SetRight(int32_t Value);
  void SetBottom(int32_t Value);

private:
  TAudioChart& FChart;
};
