#pragma once
// The host's enumerations and sets, and its event types.
#include <cstdint>
#include <functional>

#include "asio/EnumSet.h"
#include "signal/SampleArrays.h"

class TASIOHost;

enum class TASIOCanDo {
  acdInputMonitor,
  acdTimeInfo,
  acdTimeCode,
  acdTransport,
  acdInputGain,
  acdInputMeter,
  acdOutputGain,
  acdOutputMeter
};
using TASIOCanDos = TEnumSet<TASIOCanDo>;

enum class TBufferPreFill { bpfNone, bpfZero, bpfNoise, bpfCustom };
enum class TPreventClipping { pcNone, pcDigital, pcAnalog };
enum class TInputMonitor { imDisabled, imMono, imStereo, imAll };

// Bit i of the driver's time-info flags word is member i.
enum class TATFlag {
  atSystemTimeValid,
  atSamplePositionValid,
  atSampleRateValid,
  atSpeedValid,
  atSampleRateChanged,
  atClockSourceChanged
};
using TATFlags = TEnumSet<TATFlag>;

using TNotifyEvent = std::function<void(TASIOHost* Sender)>;
using TSamplePositionUpdateEvent = std::function<void(TASIOHost* Sender, int64_t SamplePosition)>;
// InBuffer and OutBuffer are the host's own arrays, one per driver channel.
using TBufferSwitchEvent = std::function<void(TASIOHost* Sender, TArrayOfSingleArray& InBuffer,
                                              TArrayOfSingleArray& OutBuffer)>;
