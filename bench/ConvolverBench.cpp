// One device cycle of the simulated loop's convolver (every room channel
// rendered, then the played block pushed) with a noise-like room of C
// channels, as a share of the buffer's duration. Prints
//   convolver channels=<C> room_s=<S> rate=<R> buffer=<B> share=<X>
// for the partition the device uses, then the same for the uniform
// partition (every partition one buffer long) and the slowest single cycle
// over the longest partition's period:
//   convolver-uniform channels=<C> room_s=<S> rate=<R> buffer=<B> share=<X>
//   convolver-peak channels=<C> room_s=<S> rate=<R> buffer=<B> share=<X>
// The target is a share below 0.10 for 8 channels of a 2 s room at 96 kHz.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchSummary.h"
#include "asio/drivers/LoopbackConvolver.h"
#include "fft/FFTTables.h"

namespace {
constexpr TFrame kBuffer = 256;

struct TCase {
  int Channels;
  double Seconds;
  double Rate;
};
const TCase kCases[] = {{1, 0.5, 48000}, {1, 0.5, 96000}, {1, 2, 48000}, {1, 2, 96000},
                        {8, 0.5, 48000}, {8, 0.5, 96000}, {8, 2, 48000}, {8, 2, 96000}};

uint32_t Next(uint32_t& Seed) {
  Seed = Seed * 1664525u + 1013904223u;
  return Seed;
}
float Uniform(uint32_t& Seed) {
  return static_cast<float>((Next(Seed) >> 8) * (2.0 / 16777216.0) - 1.0);
}

// Decaying noise, 60 dB over the room's length; a different one per channel.
std::vector<TSingleArray> Rooms(const TCase& Case) {
  const auto taps = static_cast<std::size_t>(std::lround(Case.Seconds * Case.Rate));
  std::vector<TSingleArray> rooms(static_cast<std::size_t>(Case.Channels), TSingleArray(taps));
  uint32_t seed = 99;
  for (TSingleArray& room : rooms)
    for (std::size_t k = 0; k < taps; ++k)
      room[k] = 0.01f * Uniform(seed) * static_cast<float>(std::exp(-6.9 * k / taps));
  return rooms;
}

std::string Name(const char* Kind, const TCase& Case) {
  char name[128];
  std::snprintf(name, sizeof name, "%s channels=%d room_s=%g rate=%.0f buffer=%lld", Kind,
                Case.Channels, Case.Seconds, Case.Rate, static_cast<long long>(kBuffer));
  return name;
}

// Plays noise into a prepared convolver, one device cycle per call.
class TLoop {
public:
  TLoop(const TCase& Case, TFrame Longest)
      : FHeard(static_cast<std::size_t>(kBuffer)), FPlayed(static_cast<std::size_t>(kBuffer)) {
    const std::vector<TSingleArray> rooms = Rooms(Case);
    FConvolver.Prepare(rooms, 2 * kBuffer + 64, kBuffer, Longest);
    // Until every partition of the room hears sound.
    const auto warm = static_cast<TFrame>(rooms[0].size()) + 2 * kLongestPartition;
    for (TFrame t = 0; t < warm; t += kBuffer)
      Cycle();
  }
  void Cycle() {
    for (TFrame c = 0; c < FConvolver.Channels(); ++c)
      FConvolver.Render(FHeard.data(), c);
    for (float& s : FPlayed)
      s = 0.5f * Uniform(FSeed);
    FConvolver.Push(FPlayed.data());
  }
  float Heard() const { return FHeard[0]; }

private:
  TLoopbackConvolver FConvolver;
  TSingleArray FHeard, FPlayed;
  uint32_t FSeed = 7;
};

void Cycles(benchmark::State& State, TCase Case, TFrame Longest) {
  TLoop loop(Case, Longest);
  for (auto _ : State) {
    loop.Cycle();
    benchmark::DoNotOptimize(loop.Heard());
  }
}

// The slowest cycle over three periods of the longest partition.
double PeakNanoseconds(const TCase& Case) {
  TLoop loop(Case, kLongestPartition);
  double peak = 0;
  for (TFrame t = 0; t < 3 * kLongestPartition; t += kBuffer) {
    const auto start = std::chrono::steady_clock::now();
    loop.Cycle();
    const auto end = std::chrono::steady_clock::now();
    peak = std::max(peak, std::chrono::duration<double, std::nano>(end - start).count());
  }
  return peak;
}
} // namespace

int main(int argc, char** argv) {
  InitializeFFTTables();
  for (const TCase& c : kCases) {
    benchmark::RegisterBenchmark(Name("convolver", c).c_str(), Cycles, c, kLongestPartition);
    benchmark::RegisterBenchmark(Name("convolver-uniform", c).c_str(), Cycles, c, kBuffer);
  }
  TBenchSummary summary;
  if (!RunBenchmarks(argc, argv, summary)) return 1;
  for (const char* kind : {"convolver", "convolver-uniform"})
    for (const TCase& c : kCases) {
      const double ns = summary.Nanoseconds(Name(kind, c));
      if (ns > 0)
        std::printf("%s share=%.4f\n", Name(kind, c).c_str(), ns * c.Rate / 1e9 / kBuffer);
    }
  for (const TCase& c : kCases)
    std::printf("%s share=%.4f\n", Name("convolver-peak", c).c_str(),
                PeakNanoseconds(c) * c.Rate / 1e9 / kBuffer);
  return 0;
}
