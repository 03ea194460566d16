#include "asio/AsioTimeSub.h"

#include <gtest/gtest.h>

TEST(ASIOTimeSub, StartsWithItsDefaults) {
  TASIOTimeSub time;
  EXPECT_EQ(time.SamplePos(), 0);
  EXPECT_DOUBLE_EQ(time.Speed(), 1.0);
  EXPECT_DOUBLE_EQ(time.SampleRate(), 44100.0);
  EXPECT_EQ(time.Flags(), (TATFlags{TATFlag::atSystemTimeValid, TATFlag::atSamplePositionValid,
                                    TATFlag::atSampleRateValid, TATFlag::atSpeedValid}));
  EXPECT_EQ(time.Record().timeInfo.flags, 0xFu);
}

TEST(ASIOTimeSub, ViewsChangeTheRecordAndNotifyOnlyOnChange) {
  TASIOTimeSub time;
  int changes = 0;
  time.OnChange = [&](TASIOTimeSub* sender) {
    EXPECT_EQ(sender, &time);
    ++changes;
  };
  time.SetSamplePos((int64_t{2} << 32) + 5);
  EXPECT_EQ(time.Record().timeInfo.samplePosition.hi, 2u);
  EXPECT_EQ(time.Record().timeInfo.samplePosition.lo, 5u);
  time.SetSamplePos((int64_t{2} << 32) + 5);
  time.SetSpeed(0.5);
  time.SetSpeed(0.5);
  time.SetSampleRate(48000.0);
  time.SetSampleRate(48000.0);
  EXPECT_EQ(changes, 3);
  EXPECT_DOUBLE_EQ(time.Record().timeInfo.speed, 0.5);
  EXPECT_DOUBLE_EQ(time.Record().timeInfo.sampleRate, 48000.0);
  // Flags: six bits, stored without a notice; the other bits stay.
  time.Record().timeInfo.flags = 0xFFC0u;
  time.SetFlags({TATFlag::atClockSourceChanged});
  EXPECT_EQ(time.Record().timeInfo.flags, 0xFFC0u | kClockSourceChanged);
  EXPECT_EQ(time.Flags(), TATFlags{TATFlag::atClockSourceChanged});
  EXPECT_EQ(changes, 3);
}

TEST(ASIOTimeSub, AssignCopiesTheWholeRecord) {
  TASIOTimeSub source, target;
  source.SetSamplePos(77);
  source.Record().timeCode.speed = 2.0;
  int changes = 0;
  target.OnChange = [&](TASIOTimeSub*) { ++changes; };
  target.Assign(source);
  EXPECT_EQ(target.SamplePos(), 77);
  EXPECT_DOUBLE_EQ(target.Record().timeCode.speed, 2.0);
  EXPECT_EQ(changes, 1);

  class TOther : public TPersistent {
  public:
    const char* ClassName() const override { return "TOther"; }
  } other;
  EXPECT_THROW(target.Assign(other), EConvertError);
  EXPECT_THROW(other.Assign(target), EConvertError);
}
