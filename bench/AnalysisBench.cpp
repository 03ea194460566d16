// The whole room analysis of a 3 s response at 48 kHz in third octaves:
// onset, 31 band filters, Lundeby's iteration, decay curves and figures.
// Ends with one line per thread count: the default (one thread per core,
// the bands in parallel) and a single thread. Then the decay pictures: the
// waterfall of the first second in 50 slices, each running to its end, and
// the spectrogram of all 3 s, one thread per core and one (goal: under
// 100 ms); and the STI of the same response: seven octave filters and the
// modulation transfer at fourteen frequencies (goal: under 20 ms).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "BenchSummary.h"
#include "analysis/RoomAcoustics.h"
#include "analysis/SpectralDecay.h"
#include "analysis/Spectrogram.h"
#include "analysis/SpeechTransmission.h"

namespace {
constexpr double kRate = 48000;
constexpr std::size_t kLength = 144000;

// Random signs under a 1 s decay, noise 70 dB below.
const std::vector<float>& Response() {
  static const std::vector<float> response = [] {
    std::mt19937 random(1);
    std::normal_distribution<float> noise(0, 3e-4f);
    std::vector<float> h(kLength);
    for (std::size_t n = 0; n < kLength; ++n)
      h[n] = (random() & 1 ? 1.0f : -1.0f) * std::pow(10.0f, -3.0f * n / kRate) + noise(random);
    return h;
  }();
  return response;
}

void BM_ThirdOctaves(benchmark::State& State) {
  TRoomAnalysisOptions options;
  options.Bands = TBandSet::bsThirdOctave;
  options.Threads = static_cast<int32_t>(State.range(0));
  for (auto _ : State)
    benchmark::DoNotOptimize(AnalyzeRoom(Response(), kRate, options));
}
BENCHMARK(BM_ThirdOctaves)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr std::size_t kWaterfallLength = 48000;
constexpr int32_t kSlices = 50;

void BM_Waterfall(benchmark::State& State) {
  const std::span<const float> second(Response().data(), kWaterfallLength);
  TSpectralDecaySettings settings;
  settings.Slices = kSlices;
  settings.RangeMs = 500; // the end at 1 s: every slice as long as it can be
  settings.Grid.Threads = static_cast<int32_t>(State.range(0));
  for (auto _ : State)
    benchmark::DoNotOptimize(ComputeSpectralDecay(second, kRate, settings));
}
BENCHMARK(BM_Waterfall)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Spectrogram(benchmark::State& State) {
  TSpectrogramSettings settings;
  settings.RangeMs = 1000.0 * kLength / kRate;
  settings.Grid.Threads = static_cast<int32_t>(State.range(0));
  for (auto _ : State)
    benchmark::DoNotOptimize(ComputeSpectrogram(Response(), kRate, settings));
}
BENCHMARK(BM_Spectrogram)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_Sti(benchmark::State& State) {
  TStiLevels levels;
  levels.SnrDb = 15;
  for (auto _ : State)
    benchmark::DoNotOptimize(AnalyzeSpeechTransmission(Response(), kRate, levels));
}
BENCHMARK(BM_Sti)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv) {
  TBenchSummary summary(benchmark::ConsoleReporter::OO_None);
  if (!RunBenchmarks(argc, argv, summary)) return 1;
  const double all = summary.Nanoseconds("BM_ThirdOctaves/0/real_time") / 1e6;
  const double one = summary.Nanoseconds("BM_ThirdOctaves/1/real_time") / 1e6;
  std::printf("analysis bands=third channels=1 rate=48000 length=%zu ms=%.1f\n", kLength, all);
  std::printf("analysis bands=third channels=1 rate=48000 length=%zu threads=1 ms=%.1f\n", kLength,
              one);
  for (const char* threads : {"0", "1"}) {
    const std::string flag = threads[0] == '1' ? " threads=1" : "";
    std::printf("waterfall rate=48000 length=%zu slices=%d%s ms=%.1f\n", kWaterfallLength, kSlices,
                flag.c_str(),
                summary.Nanoseconds(std::string("BM_Waterfall/") + threads + "/real_time") / 1e6);
    std::printf("spectrogram rate=48000 length=%zu%s ms=%.1f\n", kLength, flag.c_str(),
                summary.Nanoseconds(std::string("BM_Spectrogram/") + threads + "/real_time") / 1e6);
  }
  std::printf("sti channels=1 rate=48000 length=%zu ms=%.1f\n", kLength,
              summary.Nanoseconds("BM_Sti/real_time") / 1e6);
  return 0;
}
