#pragma once
// What a signal container tells the one observer subscribed to it (a view
// that shows it). The container knows its observer by this interface alone.
//
// Thread contract: calls arrive on the thread that changed the container.
// The measurement engine changes the recording and the noise floor from the
// audio thread, so an implementation must treat every call as possibly
// coming from there: no blocking, no allocation, no window work in the call
// itself; note the change and act on it on a thread of its own.
#include <cstdint>

#include "signal/Frames.h"

class TDomain;

class IDomainObserver {
public:
  virtual ~IDomainObserver() = default;
  // Subscribed to a time container: its length at that moment.
  virtual void TimeDomainSubscribed(TFrame MaximumTime) = 0;
  // The time container's length changed.
  virtual void TimeDomainLengthChanged(TFrame MaximumTime) = 0;
  // The frequency container's FFT size changed: its bin spacing in Hz.
  virtual void FrequencyDomainFFTSizeChanged(double BinSpacing) = 0;
  // The frequency container's sample rate changed.
  virtual void FrequencyDomainSampleRateChanged(double SampleRate) = 0;
  // A channel's colour, visibility or data changed.
  virtual void DomainContentChanged() = 0;
  // The container is being destroyed: drop every reference to it.
  virtual void DomainDestroyed(const TDomain* Domain) = 0;
};
