#pragma once
// The time information of the current buffer: one ASIOTime record and views
// of it. The host writes the record directly on the audio thread during a
// buffer switch; the views are for the window thread while the host is not
// running, or for handlers inside the buffer call.
#include <cstdint>
#include <functional>

#include "asio/AsioHostTypes.h"
#include "asio/AsioTypes.h"
#include "signal/Persistent.h"

class TASIOTimeSub : public TPersistent {
public:
  TASIOTimeSub();
  const char* ClassName() const override { return "TASIOTimeSub"; }

  int64_t SamplePos() const { return SamplesToInt64(FRecord.timeInfo.samplePosition); }
  void SetSamplePos(int64_t Value);
  double Speed() const { return FRecord.timeInfo.speed; }
  void SetSpeed(double Value);
  double SampleRate() const { return FRecord.timeInfo.sampleRate; }
  void SetSampleRate(double Value);
  // The low six bits of the flags word. Writing it notifies no one.
  TATFlags Flags() const { return TATFlags::FromBits(FRecord.timeInfo.flags & 0x3Fu); }
  void SetFlags(TATFlags Value);

  ASIOTime& Record() { return FRecord; }
  const ASIOTime& Record() const { return FRecord; }

  // Copies the whole record of another TASIOTimeSub and notifies; any other
  // source raises EConvertError.
  void Assign(const TPersistent& Source) override;

  // Runs after a view setter changed the record, and after Assign.
  std::function<void(TASIOTimeSub* Sender)> OnChange;

private:
  void Changed();
  ASIOTime FRecord;
};
