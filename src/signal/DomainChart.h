#pragma once
// What a signal container tells the chart that shows it. The chart subsystem
// implements this; the containers know nothing else of charts.
//
// Thread contract: calls arrive on the thread that changed the container.
// The measurement engine changes the recording and the noise floor from the
// audio thread, so an implementation must treat every call as possibly
// coming from there: no blocking, no allocation, no window work in the call
// itself; note the change and apply it on the window thread.
#include <cstdint>

#include "signal/Frames.h"

class TDomain;

class IDomainChart {
public:
  virtual ~IDomainChart() = default;
  // A time container was attached: the x axis takes its length.
  virtual void TimeDomainAttached(TFrame MaximumTime) = 0;
  // The linked time container's length changed: the x axis follows, the
  // visible range and the markers are pulled in, the chart redraws.
  virtual void TimeDomainLengthChanged(TFrame MaximumTime) = 0;
  // The linked frequency container's FFT size changed: the x axis's lowest
  // frequency becomes the bin spacing.
  virtual void FrequencyDomainFFTSizeChanged(double LowestFrequency) = 0;
  // The linked frequency container's sample rate changed.
  virtual void FrequencyDomainSampleRateChanged(double SampleRate) = 0;
  // A channel's colour, visibility or data changed.
  virtual void Redraw() = 0;
  // The container is being destroyed: drop every reference to it.
  virtual void DomainDestroyed(const TDomain* Domain) = 0;
};
