#pragma once
// The real delay through the connected chain. Drivers report latencies that
// are not always right (JACK's latency ranges, for one, may add up to more
// than the signal takes), and the engine aligns its recording by them plus
// the device dialog's additional latency. This plays a short linear sweep on the
// host's output channel of interest, records its input channel of interest,
// and finds the round trip by cross-correlation, so that the additional
// latency can be set to the exact value.
//
// The round trip counts samples from one written into the output array of a
// buffer call to its return in an input array, as the engine counts its
// total latency.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "signal/Frames.h"
#include "signal/SampleArrays.h"

class TASIOHost;

struct TRoundTripLatency {
  // False when no clear return of the sweep was found; Problem says why.
  bool Found = false;
  TFrame Measured = 0;
  // InputLatency + OutputLatency, as the driver reports them.
  TFrame Reported = 0;
  // Gain of the strongest path, and how far (dB) it stands above the
  // strongest correlation away from it.
  double PeakGain = 0.0;
  double PeakMarginDecibels = 0.0;
  // The longest round trip the recording let the search find, samples and
  // seconds.
  TFrame Reach = 0;
  double ReachSeconds = 0.0;
  std::string Problem;
  // The device's xruns while it ran (one spoils the recording).
  int64_t Xruns = 0;

  // The additional latency that makes the engine's alignment exact.
  TFrame Additional() const { return Measured - Reported; }
};

struct TRoundTripLatencySettings {
  // The longest round trip looked for: the recording runs this long past
  // the sweep. A round trip up to half a sweep longer is still found, from
  // the part of the sweep that came back in time.
  double MaxDelaySeconds = 1.0;
  // The sweep's peak, full scale 1.0.
  float Level = 0.5f;
  int32_t SweepLength = 4096;
  // A bound on the wait beyond the recording's own length, so that a
  // stalled device cannot hang the caller.
  std::chrono::milliseconds Budget{10000};
};

// One measurement. Construct and analyse on the window thread; BufferSwitch
// is the host's buffer handler on the audio thread, where it allocates
// nothing and takes no lock.
class TRoundTripLatencyProbe {
public:
  TRoundTripLatencyProbe(double SampleRate, const TRoundTripLatencySettings& Settings = {});

  void BufferSwitch(const TArrayOfSingleArray& InBuffer, TArrayOfSingleArray& OutBuffer,
                    int32_t InputChannel, int32_t OutputChannel, int32_t BufferSize);
  // Any thread: the recording is complete.
  bool Done() const { return FDone.load(std::memory_order_acquire); }

  // Window thread, once Done.
  TRoundTripLatency Analyse(TFrame Reported) const;

  const TSingleArray& Sweep() const { return FSweep; }
  const TSingleArray& Recording() const { return FRecording; }

private:
  TSingleArray FSweep;
  TSingleArray FRecording;
  double FSampleRate;
  int32_t FMaxDelay;
  std::size_t FPosition = 0;
  std::atomic<bool> FDone{false};
};

// Window thread: measures through Host, which must have its buffers, using
// its channels of interest. Takes over OnBufferSwitch for the time and
// restores it; leaves the host inactive. Driver requests that arrive meanwhile
// stay pending for the caller's ServiceDriverRequests.
TRoundTripLatency MeasureRoundTripLatency(TASIOHost& Host,
                                          const TRoundTripLatencySettings& Settings = {});
