#pragma once
// The records, codes and callbacks exchanged between the host and a driver.
// Layouts follow the driver interface; the time record is packed to 4 bytes
// so that it keeps its 148-byte size. ASIOBufferInfo carries two native
// pointers and is therefore 24 bytes on a 64-bit build.
#include <cstdint>

using ASIOBool = int32_t;
using ASIOError = int32_t;
using ASIOSampleRate = double;
using ASIOSampleType = int32_t;

inline constexpr ASIOBool ASIOFalse = 0;
inline constexpr ASIOBool ASIOTrue = 1;

// Result codes. ASE_OK is success of an ordinary operation; ASE_SUCCESS is
// what `future` answers for a supported capability.
inline constexpr ASIOError ASE_OK = 0;
inline constexpr ASIOError ASE_SUCCESS = 0x3F4847A0;
inline constexpr ASIOError ASE_NotPresent = -1000;   // no such device or operation
inline constexpr ASIOError ASE_HWMalfunction = -999; // the hardware does not answer
inline constexpr ASIOError ASE_InvalidParameter = -998;
inline constexpr ASIOError ASE_InvalidMode = -997;    // not allowed in the current state
inline constexpr ASIOError ASE_SPNotAdvancing = -996; // no sample clock running
inline constexpr ASIOError ASE_NoClock = -995;        // sample rate or clock not available
inline constexpr ASIOError ASE_NoMemory = -994;

// Sample type codes; the eighteen listed here have conversions.
inline constexpr ASIOSampleType ASIOSTInt16MSB = 0;
inline constexpr ASIOSampleType ASIOSTInt24MSB = 1;
inline constexpr ASIOSampleType ASIOSTInt32MSB = 2;
inline constexpr ASIOSampleType ASIOSTFloat32MSB = 3;
inline constexpr ASIOSampleType ASIOSTFloat64MSB = 4;
inline constexpr ASIOSampleType ASIOSTInt32MSB16 = 8;
inline constexpr ASIOSampleType ASIOSTInt32MSB18 = 9;
inline constexpr ASIOSampleType ASIOSTInt32MSB20 = 10;
inline constexpr ASIOSampleType ASIOSTInt32MSB24 = 11;
inline constexpr ASIOSampleType ASIOSTInt16LSB = 16;
inline constexpr ASIOSampleType ASIOSTInt24LSB = 17;
inline constexpr ASIOSampleType ASIOSTInt32LSB = 18;
inline constexpr ASIOSampleType ASIOSTFloat32LSB = 19;
inline constexpr ASIOSampleType ASIOSTFloat64LSB = 20;
inline constexpr ASIOSampleType ASIOSTInt32LSB16 = 24;
inline constexpr ASIOSampleType ASIOSTInt32LSB18 = 25;
inline constexpr ASIOSampleType ASIOSTInt32LSB20 = 26;
inline constexpr ASIOSampleType ASIOSTInt32LSB24 = 27;

// Selectors of the host's asioMessage callback.
inline constexpr int32_t kAsioSelectorSupported = 1;
inline constexpr int32_t kAsioEngineVersion = 2;
inline constexpr int32_t kAsioResetRequest = 3;
inline constexpr int32_t kAsioBufferSizeChange = 4;
inline constexpr int32_t kAsioResyncRequest = 5;
inline constexpr int32_t kAsioLatenciesChanged = 6;
inline constexpr int32_t kAsioSupportsTimeInfo = 7;
inline constexpr int32_t kAsioSupportsTimeCode = 8;

// Capability selectors of the driver's `future`.
inline constexpr int32_t kAsioCanTimeInfo = 10;
inline constexpr int32_t kAsioCanTimeCode = 11;
inline constexpr int32_t kAsioCanTransport = 12;
inline constexpr int32_t kAsioCanInputGain = 13;
inline constexpr int32_t kAsioCanInputMeter = 14;
inline constexpr int32_t kAsioCanOutputGain = 15;
inline constexpr int32_t kAsioCanOutputMeter = 16;

// Bits of the time-info flags word.
inline constexpr uint32_t kSystemTimeValid = 1;
inline constexpr uint32_t kSamplePositionValid = 2;
inline constexpr uint32_t kSampleRateValid = 4;
inline constexpr uint32_t kSpeedValid = 8;
inline constexpr uint32_t kSampleRateChanged = 16;
inline constexpr uint32_t kClockSourceChanged = 32;

// Text sizes including the terminator.
inline constexpr int kAsioNameSize = 32;
inline constexpr int kAsioErrorMessageSize = 124;

// A 64-bit count as two unsigned halves, high half first.
struct ASIOSamples {
  uint32_t hi;
  uint32_t lo;
};
struct ASIOTimeStamp {
  uint32_t hi;
  uint32_t lo;
};

constexpr int64_t SamplesToInt64(const ASIOSamples& Samples) {
  return static_cast<int64_t>((uint64_t{Samples.hi} << 32) | Samples.lo);
}
constexpr ASIOSamples Int64ToSamples(int64_t Value) {
  const auto bits = static_cast<uint64_t>(Value);
  return ASIOSamples{static_cast<uint32_t>(bits >> 32), static_cast<uint32_t>(bits)};
}
constexpr int64_t TimeStampToInt64(const ASIOTimeStamp& Stamp) {
  return static_cast<int64_t>((uint64_t{Stamp.hi} << 32) | Stamp.lo);
}
constexpr ASIOTimeStamp Int64ToTimeStamp(int64_t Value) {
  const auto bits = static_cast<uint64_t>(Value);
  return ASIOTimeStamp{static_cast<uint32_t>(bits >> 32), static_cast<uint32_t>(bits)};
}

struct ASIOChannelInfo {
  int32_t channel;          // in
  ASIOBool isInput;         // in
  ASIOBool isActive;        // out
  int32_t channelGroup;     // out
  ASIOSampleType type;      // out
  char name[kAsioNameSize]; // out
};

struct ASIOBufferInfo {
  ASIOBool isInput;
  int32_t channelNum;
  void* buffers[2]; // the two halves, filled in by createBuffers
};

struct ASIOClockSource {
  int32_t index;
  int32_t associatedChannel;
  int32_t associatedGroup;
  ASIOBool isCurrentSource;
  char name[kAsioNameSize];
};

#pragma pack(push, 4)
struct AsioTimeInfo {
  double speed;
  ASIOTimeStamp systemTime; // nanoseconds
  ASIOSamples samplePosition;
  ASIOSampleRate sampleRate;
  uint32_t flags;
  char reserved[12];
};

struct ASIOTimeCode {
  double speed;
  ASIOSamples timeCodeSamples;
  uint32_t flags;
  char future[64];
};

struct ASIOTime {
  int32_t reserved[4];
  AsioTimeInfo timeInfo;
  ASIOTimeCode timeCode;
};
#pragma pack(pop)
static_assert(sizeof(ASIOTime) == 148);

// The host's entry points. A driver calls them on its own thread, each with
// the record's context as first argument (as JACK hands its callbacks theirs),
// so several hosts in one process each receive their own driver's calls.
struct ASIOCallbacks {
  void* context;
  void (*bufferSwitch)(void* context, int32_t doubleBufferIndex, ASIOBool directProcess);
  void (*sampleRateDidChange)(void* context, ASIOSampleRate sRate);
  int32_t (*asioMessage)(void* context, int32_t selector, int32_t value, void* message,
                         double* opt);
  ASIOTime* (*bufferSwitchTimeInfo)(void* context, ASIOTime* params, int32_t doubleBufferIndex,
                                    ASIOBool directProcess);
};
