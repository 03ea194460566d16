#include "chart/AudioChart.h"

#include <algorithm>

#include "chart/Blend.h"
#include "chart/PlotGeometry.h"

TAudioChart::TAudioChart() {
  FBuffer.SetSize(100, 100);
  FMargin = std::make_unique<TAudioChartMargin>(*this);
  FXAxis = std::make_unique<TAudioChartXAxis>(*this);
  FYAxis = std::make_unique<TAudioChartYAxis>(*this);
  FBackground.DrawMode = TDrawMode::dmOpaque;
  FBackground.SetFont(FFont);
  FSettings = std::make_unique<TDomainSettings>(*this);
}

TAudioChart::~TAudioChart() {
  FDestroying = true;
  // Unlink first, so that no container calls into a chart being torn down.
  if (TTimeDomain* domain = TimeDomain()) domain->Unsubscribe(this);
  if (TFrequencyDomain* domain = FrequencyDomain()) domain->Unsubscribe(this);
  FTimeDomain.store(nullptr);
  FFrequencyDomain.store(nullptr);
}

namespace {
// Unlinks the chart from the container it showed and links it to Value.
template <typename Domain>
bool Relink(std::atomic<Domain*>& Field, Domain* Value, IDomainObserver* Chart) {
  Domain* old = Field.load(std::memory_order_acquire);
  if (Value == old) return false;
  if (old) old->Unsubscribe(Chart);
  Field.store(Value, std::memory_order_release);
  if (Value) Value->Subscribe(Chart);
  return Value != nullptr;
}
} // namespace

void TAudioChart::SetTimeDomain(TTimeDomain* Value) {
  // The container handed over its length: take it now.
  if (Relink(FTimeDomain, Value, this)) ApplyDomainChanges();
}

void TAudioChart::SetFrequencyDomain(TFrequencyDomain* Value) {
  Relink(FFrequencyDomain, Value, this);
}

// --- The hand-over from the containers -----------------------------------------

void TAudioChart::TimeDomainSubscribed(TFrame MaximumTime) {
  FPendingLength.store(MaximumTime, std::memory_order_relaxed);
  Post(kAttached);
}

void TAudioChart::TimeDomainLengthChanged(TFrame MaximumTime) {
  FPendingLength.store(MaximumTime, std::memory_order_relaxed);
  Post(kLengthChanged);
}

void TAudioChart::FrequencyDomainFFTSizeChanged(double BinSpacing) {
  FPendingLowestFrequency.store(BinSpacing, std::memory_order_relaxed);
  Post(kLowestFrequency);
}

void TAudioChart::FrequencyDomainSampleRateChanged(double SampleRate) {
  FPendingSampleRate.store(SampleRate, std::memory_order_relaxed);
  Post(kSampleRate);
}

void TAudioChart::DomainContentChanged() {
  Post(kRedraw);
}

void TAudioChart::DomainDestroyed(const TDomain* Domain) {
  TTimeDomain* time = FTimeDomain.load();
  if (time && static_cast<const TDomain*>(time) == Domain)
    FTimeDomain.compare_exchange_strong(time, nullptr);
  TFrequencyDomain* frequency = FFrequencyDomain.load();
  if (frequency && static_cast<const TDomain*>(frequency) == Domain)
    FFrequencyDomain.compare_exchange_strong(frequency, nullptr);
}

bool TAudioChart::ApplyDomainChanges() {
  const uint32_t flags = FPending.exchange(0, std::memory_order_acquire);
  if (flags == 0 || FDestroying) return false;
  bool repaint = (flags & kRedraw) != 0;
  if (flags & (kAttached | kLengthChanged)) {
    // The container's length now, not the one reported: the recording may
    // have grown since, and writing a stale length back would shrink it.
    const TTimeDomain* domain = TimeDomain();
    const TFrame length =
        domain ? domain->MaximumTime() : FPendingLength.load(std::memory_order_relaxed);
    try {
      if (flags & kLengthChanged) {
        FollowTimeDomainLength(length);
        repaint = true;
      } else {
        FXAxis->FollowMaximumTime(length);
      }
    } catch (const EChartError&) {
      // A range the axis refuses leaves the view as it was.
    }
  }
  if (flags & kLowestFrequency)
    FXAxis->SetLowestFrequency(FPendingLowestFrequency.load(std::memory_order_relaxed));
  if (flags & kSampleRate)
    FXAxis->SetSampleRate(FPendingSampleRate.load(std::memory_order_relaxed));
  if (repaint) Invalidate();
  return repaint;
}

void TAudioChart::FollowTimeDomainLength(TFrame Length) {
  const bool whole =
      FFollowsGrowth && FXAxis->TimeLower() == 0 && FXAxis->TimeUpper() == FXAxis->MaximumTime();
  FXAxis->FollowMaximumTime(Length);
  if (FXAxis->MaximumTimeLimit() && Length < FXAxis->TimeUpper())
    FXAxis->SetTimeUpper(Length);
  else if (whole && Length > FXAxis->TimeUpper())
    FXAxis->SetTimeUpper(Length);
  TAudioChartXAxisMarker& marker = FXAxis->Marker();
  if (marker.ValueTimeA() > Length) marker.SetValueTimeA(Length);
  if (marker.ValueTimeB() > Length) marker.SetValueTimeB(Length);
}

// --- Views --------------------------------------------------------------------

void TAudioChart::SetDomainType(TDomainType Value) {
  if (Value == FDomainType || FDestroying) return;
  FSettings->StoreCurrent();
  FDomainType = Value;
  FXAxis->SetStyle(Value == TDomainType::dtTimeDomain ? TXAxisStyle::xasTime
                                                      : TXAxisStyle::xasFrequencyLogarithmic);
  // A custom view has no preset; it keeps the y axis as it is.
  if (Value != TDomainType::dtCustom) FSettings->ApplyCurrent();
  Invalidate();
}

void TAudioChart::SwitchView(const std::function<void()>& Store) {
  FSettings->StoreCurrent();
  Store();
  FSettings->ApplyCurrent();
  Invalidate();
}

void TAudioChart::SetTimeDomainType(TTimeDomainType Value) {
  if (Value == FTimeDomainType) return;
  SwitchView([&] { FTimeDomainType = Value; });
}

void TAudioChart::SetFrequencyDomainType(TFrequencyDomainType Value) {
  if (Value == FFrequencyDomainType) return;
  SwitchView([&] { FFrequencyDomainType = Value; });
}

// --- Properties ---------------------------------------------------------------

void TAudioChart::SetActiveChannel(int32_t Value) {
  Value = std::max(Value, -1);
  if (Value == FActiveChannel) return;
  FActiveChannel = Value;
  Invalidate();
}

void TAudioChart::SetActiveChannelColor(TColor Value) {
  FActiveChannelColor = WithAlpha(Color32(Value), FActiveChannelColor >> 24);
}

void TAudioChart::SetActiveChannelAlpha(uint8_t Value) {
  FActiveChannelColor = WithAlpha(FActiveChannelColor, Value);
}

void TAudioChart::SetBlend(bool Value) {
  if (Value == FBlend) return;
  FBlend = Value;
  Invalidate();
}

namespace {
// Stores a property the background depends on and asks for a rebuild.
template <typename T>
void SetBackgroundProperty(TAudioChart& Chart, T& Field, T Value) {
  if (Value == Field) return;
  Field = Value;
  Chart.SetBackgroundDirty();
  Chart.Invalidate();
}
} // namespace

void TAudioChart::SetBlendAlpha(uint8_t Value) {
  SetBackgroundProperty(*this, FBlendAlpha, Value);
}

void TAudioChart::SetFontAlpha(uint8_t Value) {
  SetBackgroundProperty(*this, FFontAlpha, Value);
}

void TAudioChart::SetFontQuality(uint8_t Value) {
  SetBackgroundProperty(*this, FFontQuality, Value);
}

void TAudioChart::SetTransparent(bool Value) {
  SetBackgroundProperty(*this, FTransparent, Value);
}

void TAudioChart::SetColor(TColor Value) {
  SetBackgroundProperty(*this, FColor, Value);
}

void TAudioChart::SetHue(uint8_t Value) {
  // Stored only; every write still asks for a rebuild.
  FHue = Value;
  SetBackgroundDirty();
  Invalidate();
}

void TAudioChart::SetRectColor(TColor Value) {
  const TColor32 word = WithAlpha(Color32(Value), FRectColor >> 24);
  if (word == FRectColor) return;
  FRectColor = word;
  Invalidate();
}

void TAudioChart::SetRectAlpha(uint8_t Value) {
  if (Value == RectAlpha()) return;
  FRectColor = WithAlpha(FRectColor, Value);
  Invalidate();
}

void TAudioChart::SetFont(const TFont& Value) {
  if (FDestroying) return;
  FFont = Value;
  FBackground.SetFont(Value);
  FXAxis->UpdateLayout();
  FYAxis->UpdateLayout();
  SetBackgroundDirty();
  Invalidate();
}

// --- Size and repaint requests --------------------------------------------------

void TAudioChart::Resize(int32_t Width, int32_t Height) {
  if (FDestroying) return;
  FBuffer.SetSize(Width, Height);
  FXAxis->UpdateLayout();
  FYAxis->UpdateLayout();
  SetBackgroundDirty();
  Invalidate();
}

void TAudioChart::Invalidate() {
  ++FInvalidateCount;
  if (OnInvalidate) OnInvalidate();
}

void TAudioChart::ResetAxes() {
  FYAxis->SetValueRange(FYAxis->LimitLower(), FYAxis->LimitUpper());
  FXAxis->ResetRange();
}

TPlotGeometry TAudioChart::Geometry() const {
  TPlotGeometry g;
  g.PlotLeft = FPlotLeft;
  g.PlotTop = FPlotTop;
  g.PlotRight = FPlotRight;
  g.PlotBottom = FPlotBottom;
  g.PlotWidth = FPlotWidth;
  g.PlotHeight = FPlotHeight;
  g.ValueUpper = FYAxis->ValueUpper();
  g.ValueSpan = FYAxis->ValueSpan();
  g.ZeroFraction = FYAxis->ZeroFraction();
  g.PixelsPerUnit = FYAxis->PixelsPerUnit();
  g.TimeLower = FXAxis->TimeLower();
  g.TimeUpper = FXAxis->TimeUpper();
  g.SampleCount = FXAxis->SampleCount();
  g.FreqLower = FXAxis->FreqLower();
  g.FreqUpper = FXAxis->FreqUpper();
  g.Mapping = FXAxis->Mapping();
  return g;
}
