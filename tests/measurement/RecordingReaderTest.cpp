// A reader on another thread (the chart on the window thread) reads the
// recording while the engine writes it on the audio thread. It reads only
// what the recording calls Readable: every sample it sees is then the one
// the take keeps, and ThreadSanitizer finds no race (./check's TSan build).
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "LoopbackTestHost.h"
#include "measurement/MeasurementEngine.h"
#include "signal/Generators.h"

TEST(RecordingReader, SeesOnlyWrittenSamplesWhileTheEngineRecords) {
  constexpr TFrame kSweep = 1 << 16;
  constexpr int32_t kBuffer = 64;
  TTimeDomain sweep, recording, noise;
  for (TTimeDomain* d : {&sweep, &recording, &noise}) {
    d->SetMaximumTime(kBuffer);
    d->Channels().Add();
  }
  recording.Channels().Items(0).SetVisible(false);
  noise.Channels().Items(0).SetVisible(false);
  sweep.SetMaximumTime(kSweep);
  GenerateLogSweep(sweep.Channels().Items(0), 20.0f / 44100.0f, 0.5f);
  const TSingleArray& excitation = sweep.Channels().Items(0).ChannelData;

  // A loop of exactly the latency the engine expects (40 + 60 + 28): the
  // recording is the excitation.
  TLoopbackTestHost host(kBuffer, 44100, 40, 60, 128);
  TRecordingView view;
  TMeasurementEngine engine(host, sweep, recording, noise);
  engine.SetView(&view);
  engine.Settings().NoiseFloorSeconds = 0;
  engine.Settings().MaximumLengthSeconds = 0;
  engine.Settings().AdditionalLatency = 28;
  engine.StartMeasurement();
  ASSERT_TRUE(engine.Busy());

  std::atomic<bool> done{false};
  std::thread audio([&] {
    while (RecordsBuffers(engine.State()) && host.Calls < 100000) {
      host.Call(engine);
      std::this_thread::yield();
    }
    done.store(true);
  });
  const float* samples = recording.Channels().Items(0).ChannelData.data();
  int64_t reads = 0, wrong = 0;
  TFrame mostSeen = 0;
  bool shown = false;
  while (!done.load()) {
    // As the chart paints: visible channels, up to what may be read.
    shown = shown || recording.Channels().Items(0).Visible();
    const TFrame n = std::min(recording.Readable(), kSweep);
    for (TFrame k = 0; k < n; ++k)
      if (samples[k] != excitation[static_cast<std::size_t>(k)]) ++wrong;
    mostSeen = std::max(mostSeen, n);
    ++reads;
  }
  audio.join();
  RunMeasurement(engine, host, view);

  EXPECT_EQ(wrong, 0) << "in " << reads << " reads";
  // The reads overlapped the take, not only its end.
  EXPECT_GT(reads, 1);
  EXPECT_GT(mostSeen, 0);
  EXPECT_TRUE(shown) << "the engine shows the channel as it starts recording";
  EXPECT_EQ(recording.Readable(), recording.MaximumTime());
  ASSERT_GE(recording.MaximumTime(), kSweep);
}
