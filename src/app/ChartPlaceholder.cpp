#include "app/ChartPlaceholder.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

#include "app/InterfaceStyle.h"
#include "signal/LevelConversions.h"

namespace {
// Draws Count values, Value(i), between Lower and Upper as one vertical
// min/max stroke per pixel column.
template <typename ValueOf>
void PaintColumns(QPainter& Painter, const QRect& Area, uint64_t First, uint64_t Count,
                  double Lower, double Upper, ValueOf Value) {
  if (Count == 0 || Area.width() <= 0) return;
  const double scale = (Area.height() - 1) / (Upper - Lower);
  auto y = [&](double v) {
    const double clamped = std::clamp(std::isfinite(v) ? v : Lower, Lower, Upper);
    return Area.bottom() - static_cast<int>(std::lround((clamped - Lower) * scale));
  };
  const int width = Area.width();
  for (int px = 0; px < width; ++px) {
    const uint64_t begin = First + Count * static_cast<uint64_t>(px) / width;
    const uint64_t end = std::max(begin + 1, First + Count * static_cast<uint64_t>(px + 1) / width);
    double low = std::numeric_limits<double>::infinity(), high = -low;
    for (uint64_t i = begin; i < end && i < First + Count; ++i) {
      const double v = Value(i);
      low = std::min(low, v);
      high = std::max(high, v);
    }
    if (low > high) continue;
    Painter.drawLine(Area.left() + px, y(low), Area.left() + px, y(high));
  }
}
} // namespace

TChartPlaceholder::TChartPlaceholder(const TWindowChartSetup& Setup, QWidget* Parent)
    : QWidget(Parent), FSetup(Setup) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

TChartPlaceholder::~TChartPlaceholder() {
  if (FTimeDomain) FTimeDomain->DetachChart(this);
  if (FFrequencyDomain) FFrequencyDomain->DetachChart(this);
}

void TChartPlaceholder::SetTimeDomain(TTimeDomain* Domain) {
  if (Domain == FTimeDomain) return;
  if (FTimeDomain) FTimeDomain->DetachChart(this);
  FTimeDomain = Domain;
  if (FTimeDomain) FTimeDomain->AttachChart(this);
  ResetRange();
}

void TChartPlaceholder::SetFrequencyDomain(TFrequencyDomain* Domain) {
  if (Domain == FFrequencyDomain) return;
  if (FFrequencyDomain) FFrequencyDomain->DetachChart(this);
  FFrequencyDomain = Domain;
  if (FFrequencyDomain) FFrequencyDomain->AttachChart(this);
  update();
}

void TChartPlaceholder::ShowView(TChartView View) {
  if (View == FView) return;
  FView = View;
  update();
}

void TChartPlaceholder::SetTimeRange(uint32_t Lower, uint32_t Upper) {
  if (Lower > Upper) throw std::invalid_argument("Lower>Upper!");
  FTimeLower = Lower;
  FTimeUpper = std::min(Upper, Length());
  update();
}

void TChartPlaceholder::SetTimeUpper(uint32_t Upper) {
  FTimeUpper = std::min(Upper, Length());
  update();
}

void TChartPlaceholder::ResetRange() {
  FTimeLower = 0;
  FTimeUpper = Length();
  update();
}

void TChartPlaceholder::Refresh() {
  if (!FChanged.exchange(false)) return;
  // A container that shrank pulls the shown range in.
  FTimeUpper = std::min(FTimeUpper, Length());
  FTimeLower = std::min(FTimeLower, FTimeUpper);
  update();
}

void TChartPlaceholder::TimeDomainAttached(uint32_t) {
  FChanged.store(true);
}

void TChartPlaceholder::TimeDomainLengthChanged(uint32_t) {
  FChanged.store(true);
}

void TChartPlaceholder::DomainDestroyed(const TDomain* Domain) {
  if (Domain == FTimeDomain) FTimeDomain = nullptr;
  if (Domain == FFrequencyDomain) FFrequencyDomain = nullptr;
}

void TChartPlaceholder::mouseDoubleClickEvent(QMouseEvent* Event) {
  if (OnDblClick) OnDblClick();
  Event->accept();
}

void TChartPlaceholder::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ToQColor(SystemColor::clWindow));
  painter.setPen(FSetup.ShadowColors ? ToQColor(SystemColor::clBtnShadow)
                                     : QColor(0x60, 0x93, 0xD0));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  switch (FView) {
  case TChartView::cvTime:
  case TChartView::cvPower:
    PaintTime(painter, FView == TChartView::cvPower);
    break;
  case TChartView::cvMagnitude:
  case TChartView::cvPhase:
    PaintFrequency(painter, FView == TChartView::cvPhase);
    break;
  }
}

void TChartPlaceholder::PaintTime(QPainter& Painter, bool Power) {
  if (!FTimeDomain) return;
  const uint32_t length = Length();
  const uint32_t upper = std::min(FTimeUpper, length);
  if (upper <= FTimeLower) return;
  const QRect area = rect().adjusted(1, 1, -1, -1);
  for (int32_t c = 0; c < FTimeDomain->Channels().Count(); ++c) {
    const TTimeDomainChannel& channel = FTimeDomain->Channels().Items(c);
    // Channels grow before the length is published, so the data reaches at
    // least to the length just read, even while the audio thread records.
    if (!channel.Visible()) continue;
    Painter.setPen(ToQColor(channel.Color()));
    const float* data = channel.ChannelData.data();
    if (Power)
      PaintColumns(Painter, area, FTimeLower, upper - FTimeLower, -144.0, 10.0, [&](uint64_t i) {
        return static_cast<double>(AmplitudeToDecibel(std::fabs(data[i])));
      });
    else
      PaintColumns(Painter, area, FTimeLower, upper - FTimeLower, -1.1, 1.1,
                   [&](uint64_t i) { return static_cast<double>(data[i]); });
  }
}

void TChartPlaceholder::PaintFrequency(QPainter& Painter, bool Phase) {
  if (!FFrequencyDomain) return;
  const uint32_t half = FFrequencyDomain->HalfFFTSize();
  const QRect area = rect().adjusted(1, 1, -1, -1);
  for (int32_t c = 0; c < FFrequencyDomain->Channels().Count(); ++c) {
    const TFrequencyDomainChannel& channel = FFrequencyDomain->Channels().Items(c);
    if (!channel.Visible()) continue;
    Painter.setPen(ToQColor(channel.Color()));
    if (Phase) {
      if (channel.Spectrum.size() < 2 * std::size_t{half}) continue;
      const double* s = channel.Spectrum.data();
      PaintColumns(Painter, area, 1, half > 1 ? half - 1 : 0, -180.0, 180.0, [&](uint64_t k) {
        return std::atan2(s[half + k], s[k]) * 180.0 / std::numbers::pi;
      });
    } else {
      if (channel.Magnitude.size() < std::size_t{half} + 1) continue;
      const double* m = channel.Magnitude.data();
      PaintColumns(Painter, area, 0, std::size_t{half} + 1, -144.0, 10.0,
                   [&](uint64_t k) { return m[k]; });
    }
  }
}
