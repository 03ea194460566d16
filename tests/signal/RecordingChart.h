#pragma once
// A chart stand-in that records what its containers tell it.
#include <cstdint>
#include <string>
#include <vector>

#include "signal/Domain.h"

class TRecordingChart : public IDomainChart {
public:
  std::vector<std::string> Calls;
  const TDomain* Destroyed = nullptr;

  // Links a container the way a chart does, and unlinks it when the chart
  // goes first.
  void Show(TDomain& Domain) {
    FShown = &Domain;
    Domain.AttachChart(this);
  }
  ~TRecordingChart() override {
    if (FShown) FShown->DetachChart(this);
  }

  void TimeDomainAttached(TFrame MaximumTime) override {
    Calls.push_back("attached " + std::to_string(MaximumTime));
  }
  void TimeDomainLengthChanged(TFrame MaximumTime) override {
    Calls.push_back("length " + std::to_string(MaximumTime));
  }
  void FrequencyDomainFFTSizeChanged(double LowestFrequency) override {
    Calls.push_back("lowest " + std::to_string(LowestFrequency));
  }
  void FrequencyDomainSampleRateChanged(double SampleRate) override {
    Calls.push_back("rate " + std::to_string(SampleRate));
  }
  void Redraw() override { Calls.push_back("redraw"); }
  void DomainDestroyed(const TDomain* Domain) override {
    Destroyed = Domain;
    if (Domain == FShown) FShown = nullptr;
  }

private:
  TDomain* FShown = nullptr;
};
