#pragma once
// What the measurement engine needs of the audio host. The driver host
// implements it; a test loop can stand in for it.
#include <cstdint>

class IMeasurementHost {
public:
  virtual ~IMeasurementHost() = default;
  // Samples per buffer; constant while the host is active.
  virtual int32_t BufferSize() const = 0;
  virtual double SampleRate() const = 0;
  // Index of the input array to record and of the output array to play into.
  virtual int32_t InputChannelOffset() const = 0;
  virtual int32_t OutputChannelOffset() const = 0;
  // Driver latencies in samples, read once at the start of a measurement.
  virtual int32_t InputLatency() const = 0;
  virtual int32_t OutputLatency() const = 0;
  virtual bool Active() const = 0;
  // True starts the per-buffer calls, false stops them.
  virtual void SetActive(bool Value) = 0;
};
