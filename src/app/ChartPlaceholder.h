#pragma once
// A plain curve plot that stands in for the chart control until that lands:
// it shows the time container as a min/max trace per pixel column (time or
// power in dB) and the frequency container's magnitude or phase per bin. No
// axes, labels or mouse operations.
//
// Threads: IWindowChart calls and painting on the window thread; the
// IDomainChart calls may come from the audio thread and only set atomics.
#include <QWidget>

#include <atomic>

#include "app/WindowChart.h"

class TChartPlaceholder : public QWidget, public IWindowChart, private IDomainChart {
public:
  TChartPlaceholder(const TWindowChartSetup& Setup, QWidget* Parent);
  ~TChartPlaceholder() override;

  QWidget* Widget() override { return this; }
  void SetTimeDomain(TTimeDomain* Domain) override;
  void SetFrequencyDomain(TFrequencyDomain* Domain) override;
  void ShowView(TChartView View) override;
  TChartView View() const override { return FView; }
  uint32_t TimeLower() const override { return FTimeLower; }
  uint32_t TimeUpper() const override { return FTimeUpper; }
  void SetTimeRange(uint32_t Lower, uint32_t Upper) override;
  void SetTimeUpper(uint32_t Upper) override;
  void ResetRange() override;
  void ResetAxes() override { ResetRange(); }
  void Invalidate() override { update(); }
  void Refresh() override;

protected:
  void paintEvent(QPaintEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;

private:
  // IDomainChart: any thread.
  void TimeDomainAttached(uint32_t MaximumTime) override;
  void TimeDomainLengthChanged(uint32_t MaximumTime) override;
  void FrequencyDomainFFTSizeChanged(double) override { FChanged.store(true); }
  void FrequencyDomainSampleRateChanged(double) override { FChanged.store(true); }
  void Redraw() override { FChanged.store(true); }
  void DomainDestroyed(const TDomain* Domain) override;

  uint32_t Length() const { return FTimeDomain ? FTimeDomain->MaximumTime() : 0; }
  void PaintTime(QPainter& Painter, bool Power);
  void PaintFrequency(QPainter& Painter, bool Phase);

  TWindowChartSetup FSetup;
  TTimeDomain* FTimeDomain = nullptr;
  TFrequencyDomain* FFrequencyDomain = nullptr;
  TChartView FView = TChartView::cvTime;
  uint32_t FTimeLower = 0;
  uint32_t FTimeUpper = 8192;
  std::atomic<bool> FChanged{false};
};
