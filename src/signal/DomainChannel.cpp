#include "signal/DomainChannel.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "signal/Domain.h"

namespace {
// Initial colour words by channel index; the ninth and later stay 0.
constexpr std::array<TColor32, 8> kChannelColors = {0xC0FF0000, 0xC00000FF, 0xC0007F7F, 0xC07F007F,
                                                    0xC07F7F00, 0xC07F7FFF, 0xC0007FFF, 0xC0FF007F};

// Copies Count elements from Source, zero-filling what Source lacks.
template <typename Array>
void CopyPadded(Array& Dest, const Array& Source, std::size_t Count) {
  Dest.resize(Count);
  const std::size_t n = std::min(Count, Source.size());
  std::copy_n(Source.begin(), n, Dest.begin());
  std::fill(Dest.begin() + static_cast<std::ptrdiff_t>(n), Dest.end(), 0);
}
} // namespace

TColor32 InitialChannelColor(int32_t Index) {
  return Index >= 0 && Index < static_cast<int32_t>(kChannelColors.size())
             ? kChannelColors[static_cast<std::size_t>(Index)]
             : 0;
}

// --- TDomainChannel -----------------------------------------------------------

TDomainChannel::TDomainChannel(TDomainChannels* Collection)
    : FCollection(Collection), FColor32(InitialChannelColor(Collection ? Collection->Count() : 0)) {
}

int32_t TDomainChannel::Index() const {
  return FCollection ? FCollection->IndexOf(this) : -1;
}

TDomain* TDomainChannel::Domain() const {
  return FCollection ? FCollection->Domain() : nullptr;
}

void TDomainChannel::SetColor(TColor Value) {
  const TColor32 opaque = ::Color32(Value);
  if (opaque == FColor32) return;
  FColor32 = (FColor32 & 0xFF000000u) | (opaque & 0x00FFFFFFu);
  NotifyChanged();
}

void TDomainChannel::SetAlpha(uint8_t Value) {
  FColor32 = (FColor32 & 0x00FFFFFFu) | (static_cast<TColor32>(Value) << 24);
}

void TDomainChannel::SetVisible(bool Value) {
  if (Value == Visible()) return;
  FVisible.store(Value, std::memory_order_relaxed);
  NotifyChanged();
}

void TDomainChannel::NotifyChanged() {
  if (const TDomain* domain = Domain()) domain->NotifyContentChanged();
}

void TDomainChannel::Assign(const TPersistent& Source) {
  const auto* source = dynamic_cast<const TDomainChannel*>(&Source);
  if (!source) return;
  FDisplayName = source->FDisplayName;
  SetVisible(source->Visible());
  SetColor(source->Color());
}

void TDomainChannel::AssignTo(TPersistent& Dest) const {
  auto* dest = dynamic_cast<TDomainChannel*>(&Dest);
  if (!dest) {
    TPersistent::AssignTo(Dest);
    return;
  }
  dest->ClearData();
  dest->FDisplayName = FDisplayName;
}

// --- TTimeDomainChannel -------------------------------------------------------

TTimeDomainChannel::TTimeDomainChannel(TDomainChannels* Collection) : TDomainChannel(Collection) {
  SetDisplayName(ClassName());
  if (Container()) ChannelData.assign(static_cast<std::size_t>(ContainerLength()), 0.0f);
}

TTimeDomain* TTimeDomainChannel::Container() const {
  return dynamic_cast<TTimeDomain*>(Domain());
}

TFrame TTimeDomainChannel::ContainerLength() const {
  const TTimeDomain* container = Container();
  return container ? container->MaximumTime() : 0;
}

void TTimeDomainChannel::CopyChannel(int32_t Index) {
  CopyFrom(Container()->Channels().Items(Index));
}

void TTimeDomainChannel::CopyFrom(const TDomainChannel& Channel) {
  const auto& source = dynamic_cast<const TTimeDomainChannel&>(Channel);
  if (&source == this) return;
  CopyPadded(ChannelData, source.ChannelData, static_cast<std::size_t>(ContainerLength()));
}

void TTimeDomainChannel::Resize(int64_t N) {
  if (static_cast<int64_t>(ChannelData.size()) == N) return;
  SetLength(ChannelData, N);
  NotifyChanged();
}

void TTimeDomainChannel::Assign(const TPersistent& Source) {
  TDomainChannel::Assign(Source);
  if (const auto* source = dynamic_cast<const TTimeDomainChannel*>(&Source))
    CopyPadded(ChannelData, source->ChannelData, static_cast<std::size_t>(ContainerLength()));
}

// --- TFrequencyDomainChannel --------------------------------------------------

TFrequencyDomainChannel::TFrequencyDomainChannel(TDomainChannels* Collection)
    : TDomainChannel(Collection) {
  SetDisplayName(ClassName());
  const uint32_t n = ContainerFFTSize();
  Spectrum.assign(n, 0.0);
  Magnitude.assign(n / 2 + 1, 0.0);
}

TFrequencyDomain* TFrequencyDomainChannel::Container() const {
  return dynamic_cast<TFrequencyDomain*>(Domain());
}

uint32_t TFrequencyDomainChannel::ContainerFFTSize() const {
  const TFrequencyDomain* container = Container();
  return container ? container->FFTSize() : 0;
}

void TFrequencyDomainChannel::ClearData() {
  SetLength(Spectrum, 0);
  SetLength(Magnitude, 0);
}

void TFrequencyDomainChannel::CopyChannel(int32_t Index) {
  CopyFrom(Container()->Channels().Items(Index));
}

void TFrequencyDomainChannel::CopyFrom(const TDomainChannel& Channel) {
  const auto& source = dynamic_cast<const TFrequencyDomainChannel&>(Channel);
  if (&source == this) return;
  const uint32_t n = ContainerFFTSize();
  CopyPadded(Spectrum, source.Spectrum, n);
  CopyPadded(Magnitude, source.Magnitude, n / 2 + 1);
}

void TFrequencyDomainChannel::Resize(int64_t N) {
  if (static_cast<int64_t>(Spectrum.size()) == N) return;
  SetLength(Spectrum, N);
  SetLength(Magnitude, N / 2 + 1);
  NotifyChanged();
}

void TFrequencyDomainChannel::Assign(const TPersistent& Source) {
  const auto* source = dynamic_cast<const TFrequencyDomainChannel*>(&Source);
  if (!source) return;
  PhaseMode = source->PhaseMode;
  const std::size_t n = Spectrum.size();
  CopyPadded(Spectrum, source->Spectrum, n);
  CopyPadded(Magnitude, source->Magnitude, n / 2 + 1);
}

// --- TDomainChannels ----------------------------------------------------------

int32_t TDomainChannels::IndexOf(const TDomainChannel* Channel) const {
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == Channel) return static_cast<int32_t>(i);
  return -1;
}

TDomainChannel& TDomainChannels::InsertItem(int32_t Index) {
  TDomainChannel& item = AddItem();
  const auto position = static_cast<std::size_t>(std::clamp(Index, 0, Count() - 1));
  std::rotate(FItems.begin() + static_cast<std::ptrdiff_t>(position), FItems.end() - 1,
              FItems.end());
  return item;
}

void TDomainChannels::Delete(int32_t Index) {
  if (Index < 0 || Index >= Count())
    throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
  FItems.erase(FItems.begin() + Index);
}

void TDomainChannels::Clear() {
  FItems.clear();
}

void TDomainChannels::Assign(const TPersistent& Source) {
  const auto* source = dynamic_cast<const TDomainChannels*>(&Source);
  if (!source || !AcceptsSource(*source)) return;
  if (source == this) return;
  Clear();
  for (const auto& item : source->FItems)
    AddItem().Assign(*item);
}
