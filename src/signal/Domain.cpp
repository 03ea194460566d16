#include "signal/Domain.h"

#include <algorithm>

TDomain::~TDomain() {
  if (FChart) FChart->DomainDestroyed(this);
}

void TDomain::AttachChart(IDomainChart* Chart) {
  if (Chart == FChart) return;
  FChart = Chart;
}

void TDomain::DetachChart(const IDomainChart* Chart) {
  if (Chart == FChart) FChart = nullptr;
}

// --- TTimeDomain --------------------------------------------------------------

TTimeDomain::~TTimeDomain() {
  // Tell the chart before the channels go, so it never paints freed data.
  if (FChart) FChart->DomainDestroyed(this);
  FChart = nullptr;
}

void TTimeDomain::SetMaximumTime(TFrame Value) {
  Value = std::max<TFrame>(Value, 0);
  if (Value == MaximumTime()) return;
  // Channels grow before the new length is published, so a reader on another
  // thread never sees a length beyond the data.
  if (Value > MaximumTime()) {
    for (int32_t i = 0; i < FChannels.Count(); ++i)
      FChannels.Items(i).Resize(Value);
    FMaximumTime.store(Value, std::memory_order_release);
  } else {
    FMaximumTime.store(Value, std::memory_order_release);
    for (int32_t i = 0; i < FChannels.Count(); ++i)
      FChannels.Items(i).Resize(Value);
  }
  if (FChart) FChart->TimeDomainLengthChanged(Value);
}

void TTimeDomain::Reserve(TFrame Capacity) {
  const auto n = static_cast<std::size_t>(std::max<TFrame>(Capacity, 0));
  for (int32_t i = 0; i < FChannels.Count(); ++i)
    FChannels.Items(i).ChannelData.reserve(n);
}

void TTimeDomain::SetPlayPosition(TFrame Value) {
  FPlayPosition = std::clamp<TFrame>(Value, 0, MaximumTime());
}

void TTimeDomain::AttachChart(IDomainChart* Chart) {
  if (Chart == FChart) return;
  FChart = Chart;
  if (!FChart) return;
  try {
    FChart->TimeDomainAttached(MaximumTime());
  } catch (...) {
    // The chart may refuse the length; the link stands regardless.
  }
}

void TTimeDomain::Assign(const TPersistent& Source) {
  const auto* source = dynamic_cast<const TTimeDomain*>(&Source);
  if (!source) {
    TPersistent::Assign(Source);
    return;
  }
  FChannels.Clear();
  SetMaximumTime(source->MaximumTime());
  FChannels.Assign(source->FChannels);
}

// --- TFrequencyDomain ---------------------------------------------------------

TFrequencyDomain::~TFrequencyDomain() {
  if (FChart) FChart->DomainDestroyed(this);
  FChart = nullptr;
}

void TFrequencyDomain::SetSamplerate(double Value) {
  if (Value == FSamplerate) return;
  FSamplerate = Value;
  FSamplerateReciprocal = 1.0 / Value;
  if (FChart) FChart->FrequencyDomainSampleRateChanged(Value);
}

void TFrequencyDomain::SetFFTSize(uint32_t Value) {
  if (Value == FFFTSize) return;
  FFFTSize = Value;
  for (int32_t i = 0; i < FChannels.Count(); ++i)
    FChannels.Items(i).Resize(Value);
  FHalfFFTSize = Value / 2;
  FFFTSizeReciprocal = Value == 0 ? 1.0 : 1.0 / Value;
  if (FChart) FChart->FrequencyDomainFFTSizeChanged(FSamplerate * FFFTSizeReciprocal);
}

void TFrequencyDomain::Assign(const TPersistent& Source) {
  const auto* source = dynamic_cast<const TFrequencyDomain*>(&Source);
  if (!source) return;
  FChannels.Clear();
  SetFFTSize(source->FFFTSize);
  SetSamplerate(source->FSamplerate);
  FChannels.Assign(source->FChannels);
}
