#include "signal/Domain.h"

#include <algorithm>

TDomain::~TDomain() {
  if (IDomainObserver* observer = Observer()) observer->DomainDestroyed(this);
}

void TDomain::Subscribe(IDomainObserver* Value) {
  FObserver.store(Value, std::memory_order_release);
}

void TDomain::Unsubscribe(const IDomainObserver* Value) {
  IDomainObserver* current = Observer();
  if (current && current == Value)
    FObserver.compare_exchange_strong(current, nullptr, std::memory_order_acq_rel);
}

void TDomain::NotifyContentChanged() const {
  if (IDomainObserver* observer = Observer()) observer->DomainContentChanged();
}

// --- TTimeDomain --------------------------------------------------------------

TTimeDomain::~TTimeDomain() {
  // Tell the observer before the channels go, so it never reads freed data.
  if (IDomainObserver* observer = Observer()) observer->DomainDestroyed(this);
  FObserver.store(nullptr, std::memory_order_release);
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
  if (IDomainObserver* observer = Observer()) observer->TimeDomainLengthChanged(Value);
}

void TTimeDomain::Reserve(TFrame Capacity) {
  const auto n = static_cast<std::size_t>(std::max<TFrame>(Capacity, 0));
  for (int32_t i = 0; i < FChannels.Count(); ++i)
    FChannels.Items(i).ChannelData.reserve(n);
}

void TTimeDomain::SetPlayPosition(TFrame Value) {
  FPlayPosition = std::clamp<TFrame>(Value, 0, MaximumTime());
}

void TTimeDomain::Subscribe(IDomainObserver* Value) {
  if (Value == Observer()) return;
  TDomain::Subscribe(Value);
  if (!Value) return;
  try {
    Value->TimeDomainSubscribed(MaximumTime());
  } catch (...) {
    // The observer may refuse the length; the subscription stands regardless.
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
  if (IDomainObserver* observer = Observer()) observer->DomainDestroyed(this);
  FObserver.store(nullptr, std::memory_order_release);
}

void TFrequencyDomain::SetSamplerate(double Value) {
  if (Value == FSamplerate) return;
  FSamplerate = Value;
  FSamplerateReciprocal = 1.0 / Value;
  if (IDomainObserver* observer = Observer()) observer->FrequencyDomainSampleRateChanged(Value);
}

void TFrequencyDomain::SetFFTSize(uint32_t Value) {
  if (Value == FFFTSize) return;
  FFFTSize = Value;
  for (int32_t i = 0; i < FChannels.Count(); ++i)
    FChannels.Items(i).Resize(Value);
  FHalfFFTSize = Value / 2;
  FFFTSizeReciprocal = Value == 0 ? 1.0 : 1.0 / Value;
  if (IDomainObserver* observer = Observer())
    observer->FrequencyDomainFFTSizeChanged(FSamplerate * FFFTSizeReciprocal);
}

void TFrequencyDomain::Assign(const TPersistent& Source) {
  const auto* source = dynamic_cast<const TFrequencyDomain*>(&Source);
  if (!source) return;
  FChannels.Clear();
  SetFFTSize(source->FFFTSize);
  SetSamplerate(source->FSamplerate);
  FChannels.Assign(source->FChannels);
}
