// What the containers tell the chart from the audio thread allocates
// nothing. Its own process: it replaces the global operator new.
#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

#include <gtest/gtest.h>

#include "chart/AudioChart.h"

namespace {
thread_local bool tCounting = false;
std::atomic<int> gAllocations{0};
} // namespace

void* operator new(std::size_t Size) {
  if (tCounting) gAllocations.fetch_add(1);
  if (void* p = std::malloc(Size ? Size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* P) noexcept {
  std::free(P);
}
void operator delete(void* P, std::size_t) noexcept {
  std::free(P);
}

namespace {

TEST(ChartRealtime, ContainerNoticesFromTheAudioThreadAllocateNothing) {
  TTimeDomain time;
  time.Channels().Add();
  time.SetMaximumTime(512);
  time.Reserve(1 << 16);
  TFrequencyDomain frequency;
  TAudioChart chart;
  chart.SetTimeDomain(&time);
  chart.SetFrequencyDomain(&frequency);

  std::thread audio([&] {
    tCounting = true;
    for (uint32_t length = 1024; length <= (1u << 16); length += 512)
      time.SetMaximumTime(length); // resize within capacity, redraw, length
    time.Channels().Items(0).SetVisible(false);
    IDomainObserver& notices = chart;
    notices.FrequencyDomainFFTSizeChanged(5.38);
    notices.FrequencyDomainSampleRateChanged(48000);
    notices.DomainContentChanged();
    tCounting = false;
  });
  audio.join();
  EXPECT_EQ(gAllocations.load(), 0);
  // The changes arrived nonetheless.
  EXPECT_TRUE(chart.ApplyDomainChanges());
  EXPECT_EQ(chart.XAxis().MaximumTime(), 1u << 16);
  EXPECT_EQ(chart.XAxis().SampleRate(), 48000);
  EXPECT_DOUBLE_EQ(chart.XAxis().LowestFrequency(), 5.38);
}

} // namespace
