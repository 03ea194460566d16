#include "app/WindowChart.h"

#include <QMessageBox>
#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "app/MainWindowCharts.h"
#include "chart/ChartLegend.h"
#include "chart/figures/FigureRendering.h"
#include "chart/widgets/AudioChartWidget.h"

namespace {
// A chart control on a page of the main window.
class TWindowChart : public TAudioChartWidget, public IWindowChart {
public:
  TWindowChart(const TWindowChartSetup& Setup, QWidget* Parent);

  QWidget* Widget() override { return this; }
  void SetTimeDomain(TTimeDomain* Domain) override { Chart().SetTimeDomain(Domain); }
  void SetFrequencyDomain(TFrequencyDomain* Domain) override { Chart().SetFrequencyDomain(Domain); }
  void ShowView(TChartView View) override;
  TChartView View() const override;
  TFrame TimeLower() const override { return Chart().XAxis().TimeLower(); }
  TFrame TimeUpper() const override { return Chart().XAxis().TimeUpper(); }
  void SetTimeRange(TFrame Lower, TFrame Upper) override;
  void SetTimeUpper(TFrame Upper) override { Chart().XAxis().SetTimeUpper(Upper); }
  void ResetRange() override { Chart().XAxis().ResetRange(); }
  void ResetAxes() override { Chart().ResetAxes(); }
  void SetFollowsGrowth(bool Value) override { Chart().SetFollowsGrowth(Value); }
  void FitMagnitude() override;
  void SetLegend(std::vector<std::string> Names) override;
  bool LegendDrawn() const override { return FLegendDrawn; }
  void Invalidate() override { Chart().Invalidate(); }
  void Refresh() override { TAudioChartWidget::Refresh(); }
  void
  AcceptFileDrops(std::function<void(const std::vector<std::string>& FileNames)> OnFiles) override;

  ~TWindowChart() override { Chart().OnPaint = nullptr; }

private:
  void ShowError(const std::string& Message);
  void PaintLegend(TAudioChart& Chart, TBitmap32& Buffer);

  TWindowChartSetup FSetup;
  std::vector<std::string> FLegend;
  bool FLegendDrawn = false;
};

// The phase in 45 degree steps, as the smoothed phase and the phase tools
// draw it; ticks of the automatic step (±160) would read as another range.
constexpr double kPhaseStep = 45.0;

TWindowChart::TWindowChart(const TWindowChartSetup& Setup, QWidget* Parent)
    : TAudioChartWidget(Parent), FSetup(Setup) {
  TAudioChart& chart = Chart();
  ApplyMainWindowChartSettings(chart);
  // The step first: it is taken only while the axis does not choose its own.
  chart.YAxis().SetValueGranularity(Setup.YStep);
  chart.YAxis().SetAutoGranularity(Setup.AutoYStep);
  chart.XAxis().SetLowestFrequency(Setup.LowestFrequency);
  if (Setup.ShadowColors) {
    for (TAudioChartAxis* axis : {static_cast<TAudioChartAxis*>(&chart.XAxis()),
                                  static_cast<TAudioChartAxis*>(&chart.YAxis())}) {
      axis->SetColorDark(SystemColor::clBtnShadow);
      axis->SetColorLight(SystemColor::clBtnShadow);
    }
  }
  // The zoom rectangle and the reset texts show on the white plot of every
  // page, not only on the two whose grid is grey.
  chart.SetRectColor(SystemColor::clBtnShadow);
  Interaction().OnDblClick = [this](const void*) {
    if (IWindowChart::OnDblClick) IWindowChart::OnDblClick();
  };
  TAudioChartWidget::OnError = [this](const std::string& Message) { ShowError(Message); };
  chart.OnPaint = [this](TAudioChart& Chart, TBitmap32& Buffer) { PaintLegend(Chart, Buffer); };
}

void TWindowChart::SetLegend(std::vector<std::string> Names) {
  FLegend = std::move(Names);
  Chart().Invalidate();
}

void TWindowChart::PaintLegend(TAudioChart& Chart, TBitmap32& Buffer) {
  FLegendDrawn = false;
  const TFrequencyDomain* domain = Chart.FrequencyDomain();
  if (FLegend.empty() || !domain || Chart.DomainType() != TDomainType::dtFrequencyDomain) return;
  std::vector<TLegendEntry> entries;
  for (int32_t c = 0; c < domain->Channels().Count(); ++c) {
    const TFrequencyDomainChannel& channel = domain->Channels().Items(c);
    if (channel.Visible() && static_cast<std::size_t>(c) < FLegend.size())
      entries.push_back({FLegend[static_cast<std::size_t>(c)], channel.Color32()});
  }
  if (entries.empty()) return;
  const TLegendCorner corner = LeastCoveredCorner(Buffer, Chart.BackgroundImage(), Chart.Geometry(),
                                                  LegendSize(Buffer, entries));
  if (corner.Covered > 0) return;
  DrawLegendAt(Buffer, corner.Box, entries, LegendLookOf(Chart));
  FLegendDrawn = true;
}

void TWindowChart::ShowError(const std::string& Message) {
  if (IWindowChart::OnError) {
    IWindowChart::OnError(Message);
    return;
  }
  // After the mouse event: a modal box inside it would hold the gesture.
  QMetaObject::invokeMethod(
      this,
      [this, text = QString::fromStdString(Message)] {
        QMessageBox::critical(window(), QStringLiteral("Zezavo"), text);
      },
      Qt::QueuedConnection);
}

void TWindowChart::AcceptFileDrops(
    std::function<void(const std::vector<std::string>& FileNames)> OnFiles) {
  SetDropFilesOptions({TQZDropFilesOption::dfoIncludeFiles});
  DropFiles().OnDropFiles = [this, OnFiles = std::move(OnFiles)](const void*) {
    std::vector<std::string> names;
    for (const TDroppedFile& file : DropFiles().DroppedFiles())
      names.push_back(file.FileName);
    if (!names.empty()) OnFiles(names);
  };
  SetAcceptFiles(true);
}

void TWindowChart::ShowView(TChartView View) {
  TAudioChart& chart = Chart();
  switch (View) {
  case TChartView::cvTime:
    chart.SetDomainType(TDomainType::dtTimeDomain);
    chart.SetTimeDomainType(TTimeDomainType::tdtTime);
    break;
  case TChartView::cvPower:
    chart.SetDomainType(TDomainType::dtTimeDomain);
    chart.SetTimeDomainType(TTimeDomainType::tdtPower);
    break;
  case TChartView::cvMagnitude:
    chart.SetDomainType(TDomainType::dtFrequencyDomain);
    chart.SetFrequencyDomainType(TFrequencyDomainType::fdtMagnitude);
    break;
  case TChartView::cvPhase:
    chart.SetDomainType(TDomainType::dtFrequencyDomain);
    chart.SetFrequencyDomainType(TFrequencyDomainType::fdtPhase);
    break;
  }
  // A step is taken only while the axis does not choose its own.
  const bool phase = View == TChartView::cvPhase;
  chart.YAxis().SetAutoGranularity(false);
  chart.YAxis().SetValueGranularity(phase ? kPhaseStep : FSetup.YStep);
  chart.YAxis().SetAutoGranularity(!phase && FSetup.AutoYStep);
}

TChartView TWindowChart::View() const {
  const TAudioChart& chart = Chart();
  if (chart.DomainType() == TDomainType::dtTimeDomain)
    return chart.TimeDomainType() == TTimeDomainType::tdtPower ? TChartView::cvPower
                                                               : TChartView::cvTime;
  return chart.FrequencyDomainType() == TFrequencyDomainType::fdtPhase ? TChartView::cvPhase
                                                                       : TChartView::cvMagnitude;
}

void TWindowChart::FitMagnitude() {
  TAudioChart& chart = Chart();
  const TFrequencyDomain* domain = chart.FrequencyDomain();
  if (View() != TChartView::cvMagnitude || !domain) return;
  double low = std::numeric_limits<double>::infinity(), high = -low;
  for (int32_t c = 0; c < domain->Channels().Count(); ++c) {
    const TFrequencyDomainChannel& channel = domain->Channels().Items(c);
    if (!channel.Visible()) continue;
    // Bin 0 (DC) lies off the logarithmic axis.
    for (std::size_t k = 1; k < channel.Magnitude.size(); ++k)
      if (std::isfinite(channel.Magnitude[k])) {
        low = std::min(low, channel.Magnitude[k]);
        high = std::max(high, channel.Magnitude[k]);
      }
  }
  if (!(high >= low)) return;
  constexpr double kStep = 10.0, kDeepest = 160.0;
  const double upper = std::ceil((high + 1.0) / kStep) * kStep;
  const double lower = std::max(std::floor((low - 1.0) / kStep) * kStep, upper - kDeepest);
  chart.YAxis().SetLimits(lower, upper);
  chart.YAxis().SetValueRange(lower, upper);
  chart.Invalidate();
}

void TWindowChart::SetTimeRange(TFrame Lower, TFrame Upper) {
  try {
    Chart().XAxis().SetTimeRange(Lower, Upper);
  } catch (const EChartError& error) {
    throw std::invalid_argument(error.what());
  }
}
} // namespace

std::unique_ptr<IWindowChart> CreateWindowChart(const TWindowChartSetup& Setup, QWidget* Parent) {
  return std::make_unique<TWindowChart>(Setup, Parent);
}
