#include "asio/AsioTimeSub.h"

#include <cstring>

TASIOTimeSub::TASIOTimeSub() {
  std::memset(&FRecord, 0, sizeof FRecord);
  FRecord.timeInfo.speed = 1.0;
  FRecord.timeInfo.sampleRate = 44100.0;
  SetFlags({TATFlag::atSystemTimeValid, TATFlag::atSamplePositionValid, TATFlag::atSampleRateValid,
            TATFlag::atSpeedValid});
}

void TASIOTimeSub::Changed() {
  if (OnChange) OnChange(this);
}

void TASIOTimeSub::SetSamplePos(int64_t Value) {
  if (Value == SamplePos()) return;
  FRecord.timeInfo.samplePosition = Int64ToSamples(Value);
  Changed();
}

void TASIOTimeSub::SetSpeed(double Value) {
  if (Value == Speed()) return;
  FRecord.timeInfo.speed = Value;
  Changed();
}

void TASIOTimeSub::SetSampleRate(double Value) {
  if (Value == SampleRate()) return;
  FRecord.timeInfo.sampleRate = Value;
  Changed();
}

void TASIOTimeSub::SetFlags(TATFlags Value) {
  FRecord.timeInfo.flags = (FRecord.timeInfo.flags & ~0x3Fu) | (Value.Bits() & 0x3Fu);
}

void TASIOTimeSub::Assign(const TPersistent& Source) {
  const auto* other = dynamic_cast<const TASIOTimeSub*>(&Source);
  if (!other) {
    TPersistent::Assign(Source);
    return;
  }
  FRecord = other->FRecord;
  Changed();
}
