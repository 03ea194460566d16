#pragma once
// Channels of the signal containers and the collections that own them.
// A channel's index in its collection gives its initial colour; it reaches
// its container through the collection.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "signal/Color.h"
#include "signal/Frames.h"
#include "signal/Persistent.h"
#include "signal/SampleArrays.h"

class TDomain;
class TTimeDomain;
class TFrequencyDomain;
class TDomainChannels;

// The colour word a channel starts with, by its index in its collection:
// red, blue, dark cyan, purple, olive, light violet-blue, azure, rose (alpha
// 192); 0 (transparent) from the ninth on.
TColor32 InitialChannelColor(int32_t Index);

class TDomainChannel : public TPersistent {
public:
  ~TDomainChannel() override = default;

  const std::string& DisplayName() const { return FDisplayName; }
  void SetDisplayName(const std::string& Value) { FDisplayName = Value; }

  // Colour as a desktop value (the low 24 bits) and its separate alpha.
  TColor Color() const { return WinColor(FColor32); }
  void SetColor(TColor Value);
  uint8_t Alpha() const { return static_cast<uint8_t>(FColor32 >> 24); }
  void SetAlpha(uint8_t Value);
  TColor32 Color32() const { return FColor32; }

  // The measurement shows its channels from the audio thread while the chart
  // reads this on the window thread: an atomic, relaxed, since the samples
  // are ordered by the container's published count, not by this flag.
  bool Visible() const { return FVisible.load(std::memory_order_relaxed); }
  void SetVisible(bool Value);

  int32_t Index() const;
  TDomainChannels* Collection() const { return FCollection; }

  // Tells the container's observer, if any, that this channel changed.
  virtual void NotifyChanged();
  virtual void ClearData() = 0;
  // Copies the data of channel Index of the own container into this one.
  virtual void CopyChannel(int32_t Index) = 0;
  virtual void CopyFrom(const TDomainChannel& Channel) = 0;
  virtual void Resize(int64_t N) = 0;

  void Assign(const TPersistent& Source) override;

protected:
  explicit TDomainChannel(TDomainChannels* Collection);
  void AssignTo(TPersistent& Dest) const override;
  TDomain* Domain() const;

private:
  TDomainChannels* FCollection;
  std::string FDisplayName;
  TColor32 FColor32 = 0;
  std::atomic<bool> FVisible{true};
};

class TTimeDomainChannel : public TDomainChannel {
public:
  explicit TTimeDomainChannel(TDomainChannels* Collection);
  ~TTimeDomainChannel() override { ClearData(); }
  const char* ClassName() const override { return "TTimeDomainChannel"; }

  TSingleArray ChannelData;

  void ClearData() override { SetLength(ChannelData, 0); }
  void CopyChannel(int32_t Index) override;
  void CopyFrom(const TDomainChannel& Channel) override;
  void Resize(int64_t N) override;
  void Assign(const TPersistent& Source) override;

private:
  TTimeDomain* Container() const;
  TFrame ContainerLength() const;
};

class TFrequencyDomainChannel : public TDomainChannel {
public:
  explicit TFrequencyDomainChannel(TDomainChannels* Collection);
  ~TFrequencyDomainChannel() override { ClearData(); }
  const char* ClassName() const override { return "TFrequencyDomainChannel"; }

  uint8_t PhaseMode = 0;
  TDoubleArray Spectrum;  // packed real spectrum of FFTSize values
  TDoubleArray Magnitude; // FFTSize div 2 + 1 levels in dB

  void ClearData() override;
  void CopyChannel(int32_t Index) override;
  void CopyFrom(const TDomainChannel& Channel) override;
  void Resize(int64_t N) override;
  void Assign(const TPersistent& Source) override;

private:
  TFrequencyDomain* Container() const;
  uint32_t ContainerFFTSize() const;
};

// An owned, ordered collection of channels. Items are addressed by index.
class TDomainChannels : public TPersistent {
public:
  explicit TDomainChannels(TDomain* Domain) : FDomain(Domain) {}
  ~TDomainChannels() override { Clear(); }
  const char* ClassName() const override { return "TDomainChannels"; }

  TDomain* Domain() const { return FDomain; }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TDomainChannel& Item(int32_t Index) const { return *FItems.at(static_cast<std::size_t>(Index)); }
  int32_t IndexOf(const TDomainChannel* Channel) const;
  void Delete(int32_t Index);
  void Clear();

  void Assign(const TPersistent& Source) override;

protected:
  virtual TDomainChannel& AddItem() = 0;
  TDomainChannel& InsertItem(int32_t Index);
  // The collection's own class accepts only collections of the same class.
  virtual bool AcceptsSource(const TDomainChannels& Source) const = 0;

  template <typename Channel>
  Channel& Append() {
    // The new item joins at the end; its constructor sees the previous count
    // as its index.
    auto channel = std::unique_ptr<Channel>(new Channel(this));
    Channel& result = *channel;
    FItems.push_back(std::move(channel));
    return result;
  }

private:
  TDomain* FDomain;
  std::vector<std::unique_ptr<TDomainChannel>> FItems;
};

class TTimeDomainChannels : public TDomainChannels {
public:
  using TDomainChannels::TDomainChannels;
  const char* ClassName() const override { return "TTimeDomainChannels"; }
  TTimeDomainChannel& Add() { return Append<TTimeDomainChannel>(); }
  TTimeDomainChannel& Insert(int32_t Index) {
    return static_cast<TTimeDomainChannel&>(InsertItem(Index));
  }
  TTimeDomainChannel& Items(int32_t Index) const {
    return static_cast<TTimeDomainChannel&>(Item(Index));
  }

protected:
  TDomainChannel& AddItem() override { return Add(); }
  bool AcceptsSource(const TDomainChannels& Source) const override {
    return dynamic_cast<const TTimeDomainChannels*>(&Source) != nullptr;
  }
};

class TFrequencyDomainChannels : public TDomainChannels {
public:
  using TDomainChannels::TDomainChannels;
  const char* ClassName() const override { return "TFrequencyDomainChannels"; }
  TFrequencyDomainChannel& Add() { return Append<TFrequencyDomainChannel>(); }
  TFrequencyDomainChannel& Insert(int32_t Index) {
    return static_cast<TFrequencyDomainChannel&>(InsertItem(Index));
  }
  TFrequencyDomainChannel& Items(int32_t Index) const {
    return static_cast<TFrequencyDomainChannel&>(Item(Index));
  }

protected:
  TDomainChannel& AddItem() override { return Add(); }
  bool AcceptsSource(const TDomainChannels& Source) const override {
    return dynamic_cast<const TFrequencyDomainChannels*>(&Source) != nullptr;
  }
};
