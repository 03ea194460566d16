#pragma once
// Named signal containers: a time domain of equally long sample channels and
// a frequency domain of spectra of one transform length. Each tells at most
// one subscribed observer about its changes (IDomainObserver).
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>

#include "signal/DomainChannel.h"
#include "signal/DomainObserver.h"
#include "signal/Frames.h"

class TDomain : public TPersistent {
public:
  TDomain(const TDomain&) = delete;
  TDomain& operator=(const TDomain&) = delete;
  ~TDomain() override;

  IDomainObserver* Observer() const { return FObserver.load(std::memory_order_acquire); }
  // Makes Value the one observer told about changes. Same observer: nothing.
  virtual void Subscribe(IDomainObserver* Value);
  // Called by an observer that stops following this container.
  void Unsubscribe(const IDomainObserver* Value);
  // Tells the observer that a channel's colour, visibility or data changed.
  // Lock- and allocation-free, as the audio thread calls it.
  void NotifyContentChanged() const;

  virtual TDomainChannels& BaseChannels() = 0;

protected:
  TDomain() = default;
  // Read by whichever thread changes the container, set on another.
  std::atomic<IDomainObserver*> FObserver{nullptr};
};

class TTimeDomain : public TDomain {
public:
  TTimeDomain() : FChannels(this) {}
  ~TTimeDomain() override;
  const char* ClassName() const override { return "TTimeDomain"; }

  TTimeDomainChannels& Channels() { return FChannels; }
  const TTimeDomainChannels& Channels() const { return FChannels; }
  void SetChannels(const TTimeDomainChannels& Value) { FChannels.Assign(Value); }
  TDomainChannels& BaseChannels() override { return FChannels; }

  // Samples in every channel, never negative (a negative length is taken as
  // 0). Safe to read from any thread; written by one thread at a time.
  TFrame MaximumTime() const { return FMaximumTime.load(std::memory_order_acquire); }
  void SetMaximumTime(TFrame Value);

  // The samples a reader on another thread may read while a writer fills the
  // container: frames below the writer's published count, never beyond
  // MaximumTime; with no writer, every frame. The writer writes samples and
  // then publishes (release); a reader's acquire load of the count sees them.
  TFrame Readable() const {
    return std::min(MaximumTime(), FWritten.load(std::memory_order_acquire));
  }
  // A writer begins a pass: frames from First on are its own until it
  // publishes them. This stops only readers that load the count afterwards:
  // a pass that rewrites frames (a later repetition) may still meet a read
  // that began before it.
  void BeginWriting(TFrame First) { FWritten.store(First, std::memory_order_release); }
  // The writer's frames below Count are written. Lock- and allocation-free.
  void PublishWritten(TFrame Count) { FWritten.store(Count, std::memory_order_release); }
  // The writer is done: every frame is readable again.
  void EndWriting() { FWritten.store(kEveryFrame, std::memory_order_release); }

  // Reserves storage for Capacity samples in every channel, so that later
  // growth up to it moves no storage and allocates nothing. Call only while no
  // other thread uses the container.
  void Reserve(TFrame Capacity);

  bool IsImpulseResponse() const { return FIsImpulseResponse; }
  void SetIsImpulseResponse(bool Value) { FIsImpulseResponse = Value; }
  TFrame PlayPosition() const { return FPlayPosition; }
  // Clamped to 0 ... MaximumTime.
  void SetPlayPosition(TFrame Value);

  void Subscribe(IDomainObserver* Value) override;
  void Assign(const TPersistent& Source) override;

private:
  TTimeDomainChannels FChannels;
  // The audio thread grows the recording, so reading the length must not lock.
  static_assert(std::atomic<TFrame>::is_always_lock_free);
  std::atomic<TFrame> FMaximumTime{0};
  static constexpr TFrame kEveryFrame = std::numeric_limits<TFrame>::max();
  std::atomic<TFrame> FWritten{kEveryFrame};
  bool FIsImpulseResponse = false;
  TFrame FPlayPosition = 0;
};

class TFrequencyDomain : public TDomain {
public:
  TFrequencyDomain() : FChannels(this) {}
  ~TFrequencyDomain() override;
  const char* ClassName() const override { return "TFrequencyDomain"; }

  TFrequencyDomainChannels& Channels() { return FChannels; }
  const TFrequencyDomainChannels& Channels() const { return FChannels; }
  void SetChannels(const TFrequencyDomainChannels& Value) { FChannels.Assign(Value); }
  TDomainChannels& BaseChannels() override { return FChannels; }

  double Samplerate() const { return FSamplerate; }
  double SamplerateReciprocal() const { return FSamplerateReciprocal; }
  void SetSamplerate(double Value);

  uint32_t FFTSize() const { return FFFTSize; }
  uint32_t HalfFFTSize() const { return FHalfFFTSize; }
  double FFTSizeReciprocal() const { return FFFTSizeReciprocal; }
  void SetFFTSize(uint32_t Value);

  void Assign(const TPersistent& Source) override;

private:
  TFrequencyDomainChannels FChannels;
  double FSamplerate = 44100.0;
  double FSamplerateReciprocal = 1.0 / 44100.0;
  uint32_t FFFTSize = 0;
  uint32_t FHalfFFTSize = 0;
  double FFFTSizeReciprocal = 0.0;
};
