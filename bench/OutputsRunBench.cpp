#include "OutputsRunBench.h"
#include "BenchRig.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <thread>

#include "asio/AsioHost.h"
#include "asio/drivers/SimulatedLoopback.h"
#include "asio/drivers/SimulatedLoopbackSettings.h"
#include "measurement/AsioMeasurementHost.h"
#include "measurement/OutputsRun.h"
#include "signal/Generators.h"

namespace {
constexpr int32_t kOutputs = 4;
constexpr TFrame kSweep = TFrame{1} << 18;
constexpr int32_t kMaxLength = 7; // seconds: a decay of about 1 s per output

// Direct sound, then noise decaying by 60 dB in Seconds.
TSingleArray Room(double Rate, double Seconds, uint32_t Seed) {
  std::mt19937 random(Seed);
  std::normal_distribution<double> gauss(0.0, 0.02);
  TSingleArray room(static_cast<std::size_t>(Seconds * Rate));
  room[0] = 0.2f;
  const double perSample = std::log(1000.0) / (Seconds * Rate);
  for (std::size_t i = 1; i < room.size(); ++i)
    room[i] = static_cast<float>(gauss(random) * std::exp(-perSample * static_cast<double>(i)));
  return room;
}

// The device seconds the engine measured in a run of every output.
double RunSeconds(bool Overlap) {
  TSimulatedLoopbackSettings device;
  device.RealTime = false;
  device.InputChannels = device.OutputChannels = kOutputs;
  for (int32_t k = 0; k < kOutputs; ++k)
    device.OutputRooms.push_back({k, {Room(44100, 0.3 + 0.1 * k, static_cast<uint32_t>(k + 1))}});
  SetSimulatedLoopbackSettings(device);

  TBenchRig rig(kSweep);
  TASIOHost& host = rig.Host;
  TMeasurementEngine& engine = *rig.Engine;
  const double rate = host.SampleRate();
  engine.Settings().NoiseFloorSeconds = 1;
  engine.Settings().MaximumLengthSeconds = kMaxLength;
  TBenchView view;
  engine.SetView(&view);
  std::atomic<int64_t> measured{0};
  host.OnBufferSwitch = [&](TASIOHost* sender, TArrayOfSingleArray& in, TArrayOfSingleArray& out) {
    if (engine.State() != TMeasurementState::msIdle)
      measured.fetch_add(1, std::memory_order_relaxed);
    engine.ASIOHostBufferSwitch(sender, in, out);
  };

  TOutputsRequest request;
  for (int32_t k = 0; k < kOutputs; ++k)
    request.Outputs.push_back(k);
  if (Overlap)
    request.Overlap = PlanOverlap(LogSweepParameters(kSweep, rate), kOutputs,
                                  std::llround(kMaxLength * rate) - kSweep, 2);
  TOutputsRun run(engine, rig.Recording, request);
  for (int32_t take = 0; take < run.Takes(); ++take) {
    run.PrepareTake(take);
    engine.StartMeasurement();
    while (engine.Busy()) {
      engine.Poll();
      host.ServiceDriverRequests();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    host.SetActive(false);
    run.KeepTake(take);
  }
  // Nothing is saved: the responses only show that the run completes.
  run.Finish(TFinishOptions{}, std::vector<std::string>(kOutputs), rig.Response, view);
  if (!view.Error.empty()) std::fprintf(stderr, "measurement failed: %s\n", view.Error.c_str());
  return static_cast<double>(measured.load()) * host.BufferSize() / rate;
}
} // namespace

void PrintOutputsSpeedup() {
  const double sequential = RunSeconds(false);
  const double overlapped = RunSeconds(true);
  std::printf("outputs=%d overlap=1 speedup=%.2f time_ratio=%.3f sequential_s=%.2f "
              "overlapped_s=%.2f\n",
              kOutputs, sequential / overlapped, overlapped / sequential, sequential, overlapped);
}
