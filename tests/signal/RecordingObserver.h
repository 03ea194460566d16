#pragma once
// An observer that records what its containers tell it.
#include <cstdint>
#include <string>
#include <vector>

#include "signal/Domain.h"

class TRecordingObserver : public IDomainObserver {
public:
  std::vector<std::string> Calls;
  const TDomain* Destroyed = nullptr;

  // Subscribes to a container the way a view does, and unsubscribes when the
  // observer goes first.
  void Show(TDomain& Domain) {
    FShown = &Domain;
    Domain.Subscribe(this);
  }
  ~TRecordingObserver() override {
    if (FShown) FShown->Unsubscribe(this);
  }

  void TimeDomainSubscribed(TFrame MaximumTime) override {
    Calls.push_back("subscribed " + std::to_string(MaximumTime));
  }
  void TimeDomainLengthChanged(TFrame MaximumTime) override {
    Calls.push_back("length " + std::to_string(MaximumTime));
  }
  void FrequencyDomainFFTSizeChanged(double BinSpacing) override {
    Calls.push_back("spacing " + std::to_string(BinSpacing));
  }
  void FrequencyDomainSampleRateChanged(double SampleRate) override {
    Calls.push_back("rate " + std::to_string(SampleRate));
  }
  void DomainContentChanged() override { Calls.push_back("content"); }
  void DomainDestroyed(const TDomain* Domain) override {
    Destroyed = Domain;
    if (Domain == FShown) FShown = nullptr;
  }

private:
  TDomain* FShown = nullptr;
};
