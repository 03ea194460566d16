#include "signal/Domain.h"

#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "signal/RecordingObserver.h"

using ::testing::ElementsAre;

namespace {
void Fill(TTimeDomain& domain, TFrame length, int channels) {
  domain.SetMaximumTime(length);
  for (int i = 0; i < channels; ++i)
    domain.Channels().Add();
}
} // namespace

TEST(TimeDomain, SameLengthChangesNothing) {
  TTimeDomain domain;
  domain.SetMaximumTime(4);
  domain.Channels().Add().ChannelData = {1, 2, 3, 4};
  TRecordingObserver observer;
  observer.Show(domain);
  observer.Calls.clear();
  domain.SetMaximumTime(4);
  EXPECT_TRUE(observer.Calls.empty());
}

TEST(TimeDomain, ResizingKeepsSamplesAndTellsTheObserver) {
  TTimeDomain domain;
  domain.SetMaximumTime(4);
  domain.Channels().Add().ChannelData = {1, 2, 3, 4};
  domain.Channels().Add().ChannelData = {5, 6, 7, 8};
  TRecordingObserver observer;
  observer.Show(domain);
  EXPECT_THAT(observer.Calls, ElementsAre("subscribed 4"));
  observer.Calls.clear();

  domain.SetMaximumTime(6);
  EXPECT_EQ(domain.Channels().Items(0).ChannelData, (TSingleArray{1, 2, 3, 4, 0, 0}));
  EXPECT_EQ(domain.Channels().Items(1).ChannelData, (TSingleArray{5, 6, 7, 8, 0, 0}));
  // Each resized channel tells of a content change, then the length reaches the axis.
  EXPECT_THAT(observer.Calls, ElementsAre("content", "content", "length 6"));

  domain.SetMaximumTime(2);
  EXPECT_EQ(domain.Channels().Items(0).ChannelData, (TSingleArray{1, 2}));
  EXPECT_EQ(domain.Channels().Items(1).ChannelData, (TSingleArray{5, 6}));
}

TEST(TimeDomain, NewChannelTakesTheContainerLength) {
  TTimeDomain domain;
  domain.SetMaximumTime(8192);
  auto& channel = domain.Channels().Add();
  EXPECT_EQ(channel.ChannelData.size(), 8192u);
  EXPECT_EQ(channel.DisplayName(), "TTimeDomainChannel");
  EXPECT_TRUE(channel.Visible());
}

TEST(TimeDomain, ReservedGrowthMovesNoStorage) {
  TTimeDomain domain;
  domain.Channels().Add();
  domain.Reserve(1000);
  domain.SetMaximumTime(10);
  const float* before = domain.Channels().Items(0).ChannelData.data();
  domain.SetMaximumTime(1000);
  EXPECT_EQ(domain.Channels().Items(0).ChannelData.data(), before);
}

TEST(DomainChannel, ColoursByIndex) {
  TTimeDomain domain;
  const TColor32 expected[] = {0xC0FF0000, 0xC00000FF, 0xC0007F7F, 0xC07F007F, 0xC07F7F00,
                               0xC07F7FFF, 0xC0007FFF, 0xC0FF007F, 0x00000000, 0x00000000};
  for (TColor32 colour : expected)
    EXPECT_EQ(domain.Channels().Add().Color32(), colour);
  EXPECT_EQ(domain.Channels().Items(0).Alpha(), 192);
  EXPECT_EQ(domain.Channels().Items(0).Color(), 0x0000FF); // red as 0x00BBGGRR
}

TEST(DomainChannel, InsertedChannelColouredByPreviousCount) {
  TTimeDomain domain;
  domain.Channels().Add();
  auto& inserted = domain.Channels().Insert(0);
  EXPECT_EQ(inserted.Index(), 0);
  EXPECT_EQ(inserted.Color32(), 0xC00000FFu); // the colour of index 1
  EXPECT_EQ(domain.Channels().Items(1).Color32(), 0xC0FF0000u);
}

TEST(DomainChannel, NotificationsOfColourAlphaAndVisibility) {
  TTimeDomain domain;
  auto& channel = domain.Channels().Add();
  TRecordingObserver observer;
  observer.Show(domain);
  observer.Calls.clear();

  channel.SetAlpha(10);
  EXPECT_EQ(channel.Color32(), 0x0AFF0000u);
  channel.SetVisible(true);
  EXPECT_TRUE(observer.Calls.empty());

  channel.SetVisible(false);
  EXPECT_THAT(observer.Calls, ElementsAre("content"));

  // A new colour keeps the alpha. The comparison includes alpha, so even the
  // same colour notifies while alpha is not 255.
  observer.Calls.clear();
  channel.SetColor(0x00FF00); // green, 0x00BBGGRR
  EXPECT_EQ(channel.Color32(), 0x0A00FF00u);
  channel.SetColor(0x00FF00);
  EXPECT_EQ(observer.Calls.size(), 2u);

  channel.SetAlpha(255);
  observer.Calls.clear();
  channel.SetColor(0x00FF00);
  EXPECT_TRUE(observer.Calls.empty());

  channel.SetColor(SystemColor::clBtnShadow);
  EXPECT_EQ(channel.Color32(), 0xFF808080u);
}

TEST(DomainChannel, ResizeNotifiesOnlyOnChange) {
  TTimeDomain domain;
  domain.SetMaximumTime(4);
  auto& channel = domain.Channels().Add();
  TRecordingObserver observer;
  observer.Show(domain);
  observer.Calls.clear();
  channel.Resize(4);
  EXPECT_TRUE(observer.Calls.empty());
  channel.Resize(5);
  EXPECT_THAT(observer.Calls, ElementsAre("content"));
}

TEST(DomainChannel, AssignCopiesNameVisibilityColourAndData) {
  TTimeDomain source;
  Fill(source, 3, 1);
  auto& from = source.Channels().Items(0);
  from.ChannelData = {1, 2, 3};
  from.SetDisplayName("Sweep");
  from.SetVisible(false);
  from.SetColor(0x00FF00);

  TTimeDomain target;
  Fill(target, 5, 2);
  auto& to = target.Channels().Items(1); // blue, alpha 0xC0
  to.SetAlpha(0x40);
  to.Assign(from);
  EXPECT_EQ(to.DisplayName(), "Sweep");
  EXPECT_FALSE(to.Visible());
  EXPECT_EQ(to.Color32(), 0x4000FF00u); // own alpha kept
  EXPECT_EQ(to.ChannelData, (TSingleArray{1, 2, 3, 0, 0}));
}

TEST(DomainChannel, CopyChannelAndCopyFrom) {
  TTimeDomain domain;
  Fill(domain, 3, 2);
  domain.Channels().Items(0).ChannelData = {1, 2, 3};
  domain.Channels().Items(1).CopyChannel(0);
  EXPECT_EQ(domain.Channels().Items(1).ChannelData, (TSingleArray{1, 2, 3}));

  TTimeDomain other;
  Fill(other, 2, 1);
  other.Channels().Items(0).ChannelData = {9, 8};
  domain.Channels().Items(1).CopyFrom(other.Channels().Items(0));
  EXPECT_EQ(domain.Channels().Items(1).ChannelData, (TSingleArray{9, 8, 0}));
}

TEST(TimeDomain, AssignCopiesLengthAndChannels) {
  TTimeDomain source;
  Fill(source, 3, 2);
  source.Channels().Items(1).ChannelData = {4, 5, 6};
  source.Channels().Items(1).SetDisplayName("second");
  TTimeDomain target;
  Fill(target, 10, 1);
  target.Assign(source);
  EXPECT_EQ(target.MaximumTime(), 3u);
  ASSERT_EQ(target.Channels().Count(), 2);
  EXPECT_EQ(target.Channels().Items(1).ChannelData, (TSingleArray{4, 5, 6}));
  EXPECT_EQ(target.Channels().Items(1).DisplayName(), "second");
}

TEST(TimeDomain, AssignFromAnotherClassFails) {
  TTimeDomain time;
  TFrequencyDomain frequency;
  EXPECT_THROW(time.Assign(frequency), EConvertError);
  frequency.SetFFTSize(8);
  frequency.Assign(time); // ignored
  EXPECT_EQ(frequency.FFTSize(), 8u);
  // A channel cannot be assigned to a container.
  TTimeDomain other;
  Fill(other, 2, 1);
  EXPECT_THROW(time.Assign(other.Channels().Items(0)), EConvertError);
}

TEST(TimeDomain, ObserverLearnsOfDestruction) {
  TRecordingObserver observer;
  const TDomain* address = nullptr;
  {
    TTimeDomain domain;
    observer.Show(domain);
    address = &domain;
  }
  EXPECT_EQ(observer.Destroyed, address);
}

TEST(TimeDomain, SubscribeTheSameObserverTwiceAndUnsubscribe) {
  TTimeDomain domain;
  TRecordingObserver observer;
  observer.Show(domain);
  observer.Show(domain);
  EXPECT_EQ(observer.Calls.size(), 1u);
  domain.Unsubscribe(&observer);
  EXPECT_EQ(domain.Observer(), nullptr);
}

TEST(FrequencyDomain, FFTSizeSizesChannelsAndTellsTheObserver) {
  TFrequencyDomain domain;
  auto& channel = domain.Channels().Add();
  EXPECT_EQ(channel.Spectrum.size(), 0u);
  EXPECT_EQ(channel.Magnitude.size(), 1u);
  TRecordingObserver observer;
  observer.Show(domain);
  EXPECT_TRUE(observer.Calls.empty()); // a frequency container only stores the subscription

  domain.SetFFTSize(8);
  EXPECT_EQ(channel.Spectrum.size(), 8u);
  EXPECT_EQ(channel.Magnitude.size(), 5u);
  EXPECT_EQ(domain.HalfFFTSize(), 4u);
  EXPECT_EQ(domain.FFTSizeReciprocal(), 0.125);
  EXPECT_EQ(observer.Calls.back(), "spacing 5512.500000");

  domain.SetFFTSize(0);
  EXPECT_EQ(channel.Spectrum.size(), 0u);
  EXPECT_EQ(channel.Magnitude.size(), 1u);
  EXPECT_EQ(domain.FFTSizeReciprocal(), 1.0);
  EXPECT_EQ(observer.Calls.back(), "spacing 44100.000000");
}

TEST(FrequencyDomain, ChannelAddedAtSize8192) {
  TFrequencyDomain domain;
  domain.SetFFTSize(8192);
  auto& channel = domain.Channels().Add();
  EXPECT_EQ(channel.Spectrum.size(), 8192u);
  EXPECT_EQ(channel.Magnitude.size(), 4097u);
  EXPECT_EQ(channel.DisplayName(), "TFrequencyDomainChannel");
}

TEST(FrequencyDomain, SamplerateAndReciprocal) {
  TFrequencyDomain domain;
  TRecordingObserver observer;
  observer.Show(domain);
  domain.SetSamplerate(44100);
  EXPECT_TRUE(observer.Calls.empty());
  domain.SetSamplerate(48000);
  EXPECT_EQ(domain.SamplerateReciprocal(), 1.0 / 48000);
  EXPECT_THAT(observer.Calls, ElementsAre("rate 48000.000000"));
}

TEST(FrequencyDomain, AssignCopiesSizeRateAndSpectra) {
  TFrequencyDomain source;
  source.SetFFTSize(4);
  source.SetSamplerate(96000);
  auto& from = source.Channels().Add();
  from.Spectrum = {1, 2, 3, 4};
  from.Magnitude = {5, 6, 7};
  from.PhaseMode = 2;
  TFrequencyDomain target;
  target.Assign(source);
  EXPECT_EQ(target.FFTSize(), 4u);
  EXPECT_EQ(target.Samplerate(), 96000);
  ASSERT_EQ(target.Channels().Count(), 1);
  const auto& to = target.Channels().Items(0);
  EXPECT_EQ(to.Spectrum, (TDoubleArray{1, 2, 3, 4}));
  EXPECT_EQ(to.Magnitude, (TDoubleArray{5, 6, 7}));
  EXPECT_EQ(to.PhaseMode, 2);
}

TEST(DomainChannels, DeleteOutOfRangeFails) {
  TTimeDomain domain;
  Fill(domain, 1, 1);
  EXPECT_THROW(domain.Channels().Delete(1), std::out_of_range);
  domain.Channels().Delete(0);
  EXPECT_EQ(domain.Channels().Count(), 0);
}

TEST(TimeDomain, LengthsAndPositionsPastTwoToThe32Samples) {
  // Without channels a length costs no storage.
  TTimeDomain domain;
  TRecordingObserver observer;
  observer.Show(domain);
  observer.Calls.clear();
  constexpr TFrame kLong = (TFrame{1} << 32) + 3; // 27 hours at 44.1 kHz
  domain.SetMaximumTime(kLong);
  EXPECT_EQ(domain.MaximumTime(), kLong);
  EXPECT_THAT(observer.Calls, ElementsAre("length 4294967299"));
  domain.SetPlayPosition(kLong - 1);
  EXPECT_EQ(domain.PlayPosition(), kLong - 1);
  // Clamped to the container at both ends.
  domain.SetPlayPosition(kLong + 1);
  EXPECT_EQ(domain.PlayPosition(), kLong);
  domain.SetPlayPosition(-5);
  EXPECT_EQ(domain.PlayPosition(), 0);
  // A negative length is no length.
  domain.SetMaximumTime(-1);
  EXPECT_EQ(domain.MaximumTime(), 0);
}
