// The chart and the containers it shows: links, the values they share, and
// the hand-over of changes made on another thread.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "ChartFixtures.h"

namespace {

TEST(TimeLink, AttachingHandsOverTheLength) {
  TTimeDomain d;
  d.Channels().Add();
  d.SetMaximumTime(5000);
  TAudioChart c;
  c.SetTimeDomain(&d);
  EXPECT_EQ(d.Observer(), &c);
  EXPECT_EQ(c.XAxis().MaximumTime(), 5000u);
  // Attaching takes the length only; the view is left alone.
  EXPECT_EQ(c.XAxis().TimeUpper(), 8192u);
}

TEST(TimeLink, LengthChangesWaitForTheWindowThread) {
  TTimeDomain d;
  d.Channels().Add();
  d.SetMaximumTime(8192);
  TAudioChart c;
  c.XAxis().SetMaximumTimeLimit(true);
  c.SetTimeDomain(&d);
  c.XAxis().Marker().SetValueTimeB(6000);
  const uint64_t repaints = c.InvalidateCount();

  d.SetMaximumTime(3000);
  // Nothing of the chart changed in the container's call.
  EXPECT_EQ(c.XAxis().MaximumTime(), 8192u);
  EXPECT_EQ(c.XAxis().TimeUpper(), 8192u);
  EXPECT_EQ(c.InvalidateCount(), repaints);

  EXPECT_TRUE(c.ApplyDomainChanges());
  EXPECT_EQ(c.XAxis().MaximumTime(), 3000u);
  EXPECT_EQ(c.XAxis().TimeUpper(), 3000u); // the limit pulls the view in
  EXPECT_EQ(c.XAxis().Marker().ValueTimeA(), 0u);
  EXPECT_EQ(c.XAxis().Marker().ValueTimeB(), 3000u); // pulled in as well
  EXPECT_GT(c.InvalidateCount(), repaints);
  EXPECT_FALSE(c.ApplyDomainChanges()) << "each change is applied once";

  // Growing leaves the view where it is.
  d.SetMaximumTime(10000);
  c.ApplyDomainChanges();
  EXPECT_EQ(c.XAxis().MaximumTime(), 10000u);
  EXPECT_EQ(c.XAxis().TimeUpper(), 3000u);
}

// A chart that follows growth keeps showing the whole container while it
// grows (a recording being made), unless the view was zoomed into a part;
// one that does not leaves the view where it is.
TEST(TimeLink, FollowingGrowthWhileTheWholeIsShown) {
  const struct {
    const char* Name;
    bool Follows;
    TFrame Lower, Upper; // the view before the growth
    TFrame ShownLower, ShownUpper;
  } cases[] = {
      {"whole view follows", true, 0, 256, 0, 20000},
      {"zoomed view stays", true, 0, 100, 0, 100},
      {"view starting later stays", true, 50, 256, 50, 256},
      {"without following", false, 0, 256, 0, 256},
  };
  for (const auto& v : cases) {
    TTimeDomain d;
    d.Channels().Add();
    d.SetMaximumTime(256);
    TAudioChart c;
    c.XAxis().SetMaximumTimeLimit(true);
    c.SetFollowsGrowth(v.Follows);
    c.SetTimeDomain(&d);
    c.XAxis().SetTimeRange(v.Lower, v.Upper);
    // Grows in several steps between two applications, and once more.
    d.SetMaximumTime(1024);
    d.SetMaximumTime(4096);
    c.ApplyDomainChanges();
    d.SetMaximumTime(20000);
    c.ApplyDomainChanges();
    EXPECT_EQ(c.XAxis().TimeLower(), v.ShownLower) << v.Name;
    EXPECT_EQ(c.XAxis().TimeUpper(), v.ShownUpper) << v.Name;
  }
}

TEST(TimeLink, AStaleReportNeverShrinksTheContainer) {
  TTimeDomain d;
  d.Channels().Add();
  TAudioChart c;
  c.SetTimeDomain(&d);
  d.SetMaximumTime(1000); // reported ...
  d.SetMaximumTime(2000); // ... and grown again before the window applies
  c.ApplyDomainChanges();
  EXPECT_EQ(c.XAxis().MaximumTime(), 2000u);
  EXPECT_EQ(d.MaximumTime(), 2000u);
}

TEST(TimeLink, TheAxisLengthResizesTheContainer) {
  TTimeDomain d;
  d.Channels().Add();
  TAudioChart c;
  c.SetTimeDomain(&d);
  c.XAxis().SetMaximumTime(6000);
  EXPECT_EQ(d.MaximumTime(), 6000u);
  EXPECT_EQ(d.Channels().Items(0).ChannelData.size(), 6000u);
  c.ApplyDomainChanges();
  EXPECT_EQ(c.XAxis().MaximumTime(), 6000u);
}

TEST(TimeLink, ChannelChangesAskForARepaint) {
  TTimeDomain d;
  d.Channels().Add();
  TAudioChart c;
  c.SetTimeDomain(&d);
  const uint64_t repaints = c.InvalidateCount();
  d.Channels().Items(0).SetVisible(false);
  EXPECT_EQ(c.InvalidateCount(), repaints);
  EXPECT_TRUE(c.ApplyDomainChanges());
  EXPECT_EQ(c.InvalidateCount(), repaints + 1);
}

TEST(FrequencyLink, FFTSizeAndSampleRateReachTheAxis) {
  TFrequencyDomain d;
  d.Channels().Add();
  TAudioChart c;
  c.SetFrequencyDomain(&d);
  d.SetFFTSize(8192);
  d.SetSamplerate(48000);
  EXPECT_EQ(c.XAxis().SampleRate(), 44100);
  c.ApplyDomainChanges();
  EXPECT_DOUBLE_EQ(c.XAxis().LowestFrequency(), 44100.0 / 8192);
  EXPECT_EQ(c.XAxis().SampleRate(), 48000);
  // And the other way: the axis's rate becomes the container's.
  c.XAxis().SetSampleRate(96000);
  EXPECT_EQ(d.Samplerate(), 96000);
  c.ApplyDomainChanges();
  EXPECT_EQ(c.XAxis().SampleRate(), 96000);
}

TEST(Links, EitherSideMayGoFirst) {
  {
    TAudioChart c;
    {
      TTimeDomain time;
      TFrequencyDomain frequency;
      c.SetTimeDomain(&time);
      c.SetFrequencyDomain(&frequency);
    }
    EXPECT_EQ(c.TimeDomain(), nullptr);
    EXPECT_EQ(c.FrequencyDomain(), nullptr);
    c.PaintBuffer(); // nothing left to read
  }
  TTimeDomain time;
  TFrequencyDomain frequency;
  {
    TAudioChart c;
    c.SetTimeDomain(&time);
    c.SetFrequencyDomain(&frequency);
  }
  EXPECT_EQ(time.Observer(), nullptr);
  EXPECT_EQ(frequency.Observer(), nullptr);
  time.SetMaximumTime(10); // would call a dead chart if it were still linked
}

TEST(Links, ShowingAnotherContainerUnlinksThePrevious) {
  TTimeDomain first, second;
  second.SetMaximumTime(77);
  TAudioChart c;
  c.SetTimeDomain(&first);
  c.SetTimeDomain(&second);
  EXPECT_EQ(first.Observer(), nullptr);
  EXPECT_EQ(second.Observer(), &c);
  EXPECT_EQ(c.XAxis().MaximumTime(), 77u);
  c.SetTimeDomain(nullptr);
  EXPECT_EQ(second.Observer(), nullptr);
}

// A measurement grows the recording on its own thread, inside reserved
// storage, while the window paints it in every view and style. Under the
// address sanitizer a read of moved or unowned storage fails this test.
TEST(Links, PaintingWhileAnotherThreadGrowsTheContainer) {
  constexpr uint32_t kCapacity = 1 << 18, kStep = 256;
  TTimeDomain d;
  d.Channels().Add();
  d.SetMaximumTime(kStep);
  d.Reserve(kCapacity);
  TAudioChart c;
  ConfigureAsMainWindow(c);
  c.SetTimeDomain(&d);
  c.XAxis().SetMaximumTimeLimit(false);
  c.XAxis().SetTimeRange(0, kCapacity);

  std::atomic<bool> done{false};
  std::thread audio([&] {
    float* data = d.Channels().Items(0).ChannelData.data();
    for (uint32_t length = 2 * kStep; length <= kCapacity; length += kStep) {
      d.SetMaximumTime(length);
      for (uint32_t k = length - kStep; k < length; ++k)
        data[k] = static_cast<float>((k % 100) / 50.0 - 1.0);
    }
    done.store(true);
  });
  int paints = 0;
  const TDrawingStyle styles[] = {TDrawingStyle::dsComplete, TDrawingStyle::dsFast};
  const TTimeDomainType views[] = {TTimeDomainType::tdtTime, TTimeDomainType::tdtPower};
  while (!done.load() || paints < 4) {
    c.SetDrawingStyle(styles[paints % 2]);
    c.SetTimeDomainType(views[(paints / 2) % 2]);
    c.PaintBuffer();
    ++paints;
  }
  audio.join();
  c.PaintBuffer();
  EXPECT_EQ(c.XAxis().MaximumTime(), kCapacity);
  EXPECT_EQ(d.Channels().Items(0).ChannelData.capacity(), kCapacity) << "storage never moved";
}

} // namespace
