#pragma once
// The settings of the simulated loopback device. Like a real device's own
// configuration they outlive any one driver object: the host reloads a driver
// by creating a new one, which reads them again.
//
// Threads: window thread only (the device's control panel, the device
// dialog, the command line). A running device is never touched: a change
// asks every device that has buffers to be reset, and the host's next
// ServiceDriverRequests reloads it with the new settings.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "asio/AsioTypes.h"
#include "asio/drivers/MemorylessNonlinearity.h"
#include "signal/SampleArrays.h"

struct TSimulatedLoopbackSettings {
  // 1 ... kSimulatedMaxChannels each. Output channel i plays into input i;
  // inputs without an output of their index hear only the noise. A room of
  // several channels changes that for its inputs (FurtherRoomChannels).
  int32_t InputChannels = 2;
  int32_t OutputChannels = 2;
  // Any of the eighteen sample types with a conversion.
  ASIOSampleType SampleType = ASIOSTInt32LSB;
  // One of SimulatedLoopbackSampleRates().
  double SampleRate = 44100.0;
  // The preferred buffer size: a power of two in kSimulatedMinBufferSize ...
  // kSimulatedMaxBufferSize.
  int32_t BufferSize = 256;
  // Samples beyond one buffer that each direction adds (converters, safety
  // offsets); at least 0. The driver reports BufferSize + these as its
  // latencies, and the loop delays by exactly their sum.
  int32_t ExtraInputLatency = 32;
  int32_t ExtraOutputLatency = 32;
  // Set: the device reports this many samples as its latencies (input
  // N / 2, output the rest) instead of what its loop really delays, as a
  // driver with wrong reports does. 0 ... kSimulatedMaxRoomLength.
  std::optional<int32_t> ReportedLatency;
  // The room's impulse response, at SampleRate; empty for the built-in
  // synthetic room. At most kSimulatedMaxRoomLength samples. Room channel 0.
  TSingleArray Room;
  // Room channels 1 ... C-1 of a room with C channels (a microphone array,
  // say): input i < C then hears the first output through room channel i,
  // the device has at least C inputs, and an input i >= C hears output i
  // through room channel 0 as before; outputs 1 ... C-1 play into nothing.
  // Empty for a room of one channel. Each at most kSimulatedMaxRoomLength
  // samples, C at most kSimulatedMaxChannels.
  std::vector<TSingleArray> FurtherRoomChannels;
  // Rooms of their own for some outputs (several loudspeakers in one room):
  // output Output plays into input i through Channels[i], and the inputs
  // hear the sum of every output that reaches them. When any is given,
  // Room and FurtherRoomChannels go unused, and an output without a room of
  // its own plays into the input of its index unchanged (a loop-back
  // cable). The device has at least as many inputs as the widest room.
  struct TOutputRoom {
    int32_t Output = 0;
    std::vector<TSingleArray> Channels;
  };
  std::vector<TOutputRoom> OutputRooms;
  // a2, a3, ... of y = u + a2 u^2 + a3 u^3 + ..., applied to each sample
  // after the room and before the noise; empty for a linear device. At most
  // kMemorylessMaxCoefficients, all finite.
  std::vector<double> Nonlinearity;
  // Peak of the uniform noise added to every input, dBFS; -144 or less for
  // none.
  float NoiseLevel = -90.0f;
  // Set: every input hears this sine instead of the room's output, as from
  // an acoustic calibrator (the noise still added). Frequency above 0 and
  // below half the rate; peak level in dBFS, finite and at most 0.
  struct TInputTone {
    double FrequencyHz = 1000;
    double PeakDBFS = -20;
  };
  std::optional<TInputTone> InputTone;
  uint32_t NoiseSeed = 1;
  // True: one buffer per buffer duration. False: as fast as the host
  // consumes them (tests, the command line).
  bool RealTime = true;
};

inline constexpr int32_t kSimulatedMaxChannels = 64;
inline constexpr int32_t kSimulatedMinBufferSize = 32;
inline constexpr int32_t kSimulatedMaxBufferSize = 4096;
inline constexpr int32_t kSimulatedMaxRoomLength = 1 << 20;

const std::vector<double>& SimulatedLoopbackSampleRates();

// The inputs the device offers: InputChannels, or more for a room of more
// channels.
int32_t SimulatedInputChannels(const TSimulatedLoopbackSettings& Settings);

// Empty when Settings are usable, otherwise what is wrong and what to do.
std::string CheckSimulatedLoopbackSettings(const TSimulatedLoopbackSettings& Settings);

const TSimulatedLoopbackSettings& SimulatedLoopbackSettings();
// Throws std::invalid_argument with CheckSimulatedLoopbackSettings's text and
// changes nothing when Settings are not usable.
void SetSimulatedLoopbackSettings(const TSimulatedLoopbackSettings& Settings);

// What the device's controlPanel opens (the application sets a dialog that
// edits the settings); none by default.
void SetSimulatedLoopbackControlPanel(std::function<void()> ControlPanel);
const std::function<void()>& SimulatedLoopbackControlPanel();

// The live devices, so that a settings change can ask them to reset.
class TSimulatedLoopbackDriver;
void AddLiveSimulatedLoopback(TSimulatedLoopbackDriver* Driver);
void RemoveLiveSimulatedLoopback(TSimulatedLoopbackDriver* Driver);
