#pragma once
// The settings the main window gives each of its four charts; everything
// else keeps its initial value. The pages add their own (containers, y step,
// automatic y step). Window thread.
class TAudioChart;

void ApplyMainWindowChartSettings(TAudioChart& Chart);
