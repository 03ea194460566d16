// A whole measurement on the simulated device in fast mode, run as
// zezavo-cli measure runs it: the engine on the host, a 2^20-sample log
// sweep, the 2 s noise floor, four repetitions, the built-in room, then the
// finish step (deconvolution, normalisation, a 16-bit WAV file). Timed from
// the start to the engine's end, including the finish step. Prints
//   measurement size=<n> reps=<r> audio_s=<A> wall_s=<W> speed=<A/W>
// for a first measurement in a fresh process (what zezavo-cli does each
// time), then the median of later ones in the same process (the window's
// second measurement on), and where the time of each went:
//   measurement-warm size=<n> reps=<r> audio_s=<A> wall_s=<W> speed=<A/W>
//   measurement-phases run=<cold|warm> record_s=<t> finish_s=<t>
// and the gain of overlapped sweeps for four outputs (OutputsRunBench.h).
// audio_s is the sound the device delivered while the engine measured.
// The target is a speed well over 100.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "BenchRig.h"
#include "OutputsRunBench.h"
#include "asio/AsioHost.h"
#include "asio/drivers/CompiledBackends.h"
#include "asio/drivers/SimulatedLoopback.h"
#include "asio/drivers/SimulatedLoopbackSettings.h"
#include "fft/FFTTables.h"
#include "measurement/AsioMeasurementHost.h"
#include "measurement/FinishStep.h"
#include "measurement/MeasurementEngine.h"
#include "signal/Frames.h"
#include "signal/Generators.h"

namespace {
using TClock = std::chrono::steady_clock;
constexpr TFrame kSize = TFrame{1} << 20;
constexpr int32_t kRepetitions = 4;

struct TOutcome {
  double AudioSeconds, WallSeconds, RecordSeconds, FinishSeconds;
};

double Seconds(TClock::duration Duration) {
  return std::chrono::duration<double>(Duration).count();
}

TOutcome Measure(const std::filesystem::path& Result) {
  TSimulatedLoopbackSettings device; // the defaults, as fast as the host takes buffers
  device.RealTime = false;
  SetSimulatedLoopbackSettings(device);

  TBenchRig rig(kSize);
  TASIOHost& host = rig.Host;
  TTimeDomain& response = rig.Response;
  TMeasurementEngine& engine = *rig.Engine;
  const double rate = host.SampleRate();

  engine.Settings().NoiseFloorSeconds = 2;
  engine.Settings().MaximumLengthSeconds = 0; // 20 s would not hold the sweep
  engine.Settings().Repetitions = kRepetitions;
  engine.Settings().SaveResult = true;
  TFinishOptions options;
  options.Result = TResultTarget{Result.string(), rate, 16, false};
  TBenchView view;
  TFinishStep finish(response, view, options);
  engine.SetView(&view);
  engine.SetFinishStep(&finish);

  std::atomic<int64_t> measured{0};
  host.OnBufferSwitch = [&](TASIOHost* sender, TArrayOfSingleArray& in, TArrayOfSingleArray& out) {
    if (RecordsBuffers(engine.State())) measured.fetch_add(1, std::memory_order_relaxed);
    engine.ASIOHostBufferSwitch(sender, in, out);
  };

  // zezavo-cli's measurement loop: poll every 2 ms.
  const TClock::time_point start = TClock::now();
  engine.StartMeasurement();
  TClock::time_point recorded{};
  while (engine.Busy()) {
    if (recorded == TClock::time_point{} && engine.Finishing()) recorded = TClock::now();
    engine.Poll();
    host.ServiceDriverRequests();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const TClock::time_point end = TClock::now();
  host.SetActive(false);
  if (!view.Error.empty()) std::fprintf(stderr, "measurement failed: %s\n", view.Error.c_str());
  return {static_cast<double>(measured.load()) * host.BufferSize() / rate, Seconds(end - start),
          Seconds(recorded - start), Seconds(end - recorded)};
}

void Print(const char* Kind, const TOutcome& Outcome) {
  std::printf("%s size=%lld reps=%d audio_s=%.3f wall_s=%.3f speed=%.1f\n", Kind,
              static_cast<long long>(kSize), kRepetitions, Outcome.AudioSeconds,
              Outcome.WallSeconds, Outcome.AudioSeconds / Outcome.WallSeconds);
}
} // namespace

int main() {
  InitializeFFTTables(); // as zezavo-cli does at start-up
  UseCompiledAsioDriverBackends();
  const std::filesystem::path result =
      std::filesystem::temp_directory_path() / "zezavo-bench-measurement.wav";
  const TOutcome cold = Measure(result);
  std::vector<TOutcome> warm;
  for (int i = 0; i < 5; ++i)
    warm.push_back(Measure(result));
  std::filesystem::remove(result);
  std::sort(warm.begin(), warm.end(),
            [](const TOutcome& a, const TOutcome& b) { return a.WallSeconds < b.WallSeconds; });
  const TOutcome& median = warm[warm.size() / 2];
  Print("measurement", cold);
  Print("measurement-warm", median);
  for (const auto& [name, outcome] : {std::pair{"cold", cold}, std::pair{"warm", median}})
    std::printf("measurement-phases run=%s record_s=%.3f finish_s=%.3f\n", name,
                outcome.RecordSeconds, outcome.FinishSeconds);
  PrintOutputsSpeedup();
  return 0;
}
