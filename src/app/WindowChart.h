#pragma once
// What the main window asks of the chart on each page. The window talks to
// its charts only through this, so the chart control drops in behind
// CreateWindowChart without touching the window.
//
// Threads: every call here is for the window thread only. The containers a
// chart shows may tell it about changes from the audio thread (IDomainObserver);
// the chart notes those and applies them in Refresh (and on its own about
// 30 times a second while it is visible).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "signal/Domain.h"

class QWidget;

enum class TChartView : uint8_t { cvTime, cvPower, cvMagnitude, cvPhase };

// Per-chart settings the window gives at creation.
struct TWindowChartSetup {
  // Grid step of the y axis, and whether the chart picks it itself.
  double YStep = 0.2;
  bool AutoYStep = true;
  // Floor of the frequency axis, Hz.
  double LowestFrequency = 0.0;
  // Grid lines in the button-shadow colour (the zoom rectangle always is).
  bool ShadowColors = false;
};

class IWindowChart {
public:
  virtual ~IWindowChart() = default;
  virtual QWidget* Widget() = 0;

  // The containers shown; nullptr shows none. The chart does not own them.
  virtual void SetTimeDomain(TTimeDomain* Domain) = 0;
  virtual void SetFrequencyDomain(TFrequencyDomain* Domain) = 0;
  virtual void ShowView(TChartView View) = 0;
  virtual TChartView View() const = 0;

  // The shown stretch of samples, [TimeLower, TimeUpper). The upper end never
  // passes the time container's length. SetTimeRange throws
  // std::invalid_argument("Lower>Upper!") when Lower > Upper.
  virtual TFrame TimeLower() const = 0;
  virtual TFrame TimeUpper() const = 0;
  virtual void SetTimeRange(TFrame Lower, TFrame Upper) = 0;
  virtual void SetTimeUpper(TFrame Upper) = 0;
  // The x axis shows the whole container.
  virtual void ResetRange() = 0;
  // Both axes go back to their full ranges.
  virtual void ResetAxes() = 0;

  // While the view shows the whole time container it keeps showing all of
  // it as the container grows (a live recording); a zoom ends that until
  // the range is reset.
  virtual void SetFollowsGrowth(bool Value) = 0;

  // The Magnitude view's value axis (its range and its limits) fits the
  // visible curves, in 10 dB steps with room above and at most 160 dB
  // below their top: for a new spectrum, whose levels a fixed range may
  // cut. Other views, and a view without a finite level, stay as they are;
  // a zoom afterwards is the user's until the next fit.
  virtual void FitMagnitude() = 0;

  // The names of the frequency container's channels, in order: the
  // Magnitude and Phase views draw them as a legend, as the figures do, in
  // a corner of the plot that hides no curve (none where every corner
  // would). Empty: no legend.
  virtual void SetLegend(std::vector<std::string> Names) = 0;
  // Whether the last repaint drew the legend.
  virtual bool LegendDrawn() const = 0;

  // Repaint soon.
  virtual void Invalidate() = 0;
  // Applies what the containers reported since the last call (from any
  // thread) and repaints if anything changed; the window calls it about 30
  // times a second while a measurement runs.
  virtual void Refresh() = 0;

  // Takes files dropped onto the chart: OnFiles gets those of each drop,
  // in the drop's order (folders are not taken).
  virtual void
  AcceptFileDrops(std::function<void(const std::vector<std::string>& FileNames)> OnFiles) = 0;

  std::function<void()> OnDblClick;
  // An error a mouse gesture raised (a range the axes refuse); the view
  // stays as it was. Unset, the chart shows it in a message box once the
  // event has been handled.
  std::function<void(const std::string& Message)> OnError;
};

std::unique_ptr<IWindowChart> CreateWindowChart(const TWindowChartSetup& Setup, QWidget* Parent);
