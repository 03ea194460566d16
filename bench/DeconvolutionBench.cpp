// The finish step against the same computation done with FFTW (two forward
// transforms, the division, one inverse), and the accuracy table of the
// synthetic-room harness. Ends by printing one line per figure.
#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "measurement/AccuracyHarness.h"
#include "measurement/FinishStep.h"
#include "measurement/SpectralDivision.h"

// Peak heap use, to check what the finish step allocates.
namespace {
std::atomic<long long> gInUse{0}, gPeak{0};
}
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  const long long now = gInUse += static_cast<long long>(malloc_usable_size(p));
  long long peak = gPeak.load();
  while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
  }
  return p;
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* p) noexcept {
  if (p) gInUse -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}
void operator delete[](void* p) noexcept {
  operator delete(p);
}
void operator delete(void* p, std::size_t) noexcept {
  operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  operator delete(p);
}

namespace {
constexpr uint32_t kE = 524288;
constexpr uint32_t kR = 882000;

struct Finish {
  TTimeDomain Sweep, Recording, IR;
  TRecordingView View;
  TFinishOptions Options;
  TFinishStep Step{IR, View, [this] { return Options; }};
  Finish() {
    for (TTimeDomain* d : {&Sweep, &Recording, &IR})
      d->Channels().Add();
    Sweep.SetMaximumTime(kE);
    GenerateLogSweep(Sweep.Channels().Items(0), 20.0f / 44100.0f, 0.5f);
    Recording.SetMaximumTime(kR);
    auto& r = Recording.Channels().Items(0).ChannelData;
    const auto& x = Sweep.Channels().Items(0).ChannelData;
    for (uint32_t i = 0; i < kR; ++i)
      r[i] = (i < kE ? 0.5f * x[i] : 0.0f) + (i >= 100 && i - 100 < kE ? 0.25f * x[i - 100] : 0.0f);
  }
  void Deconvolve() {
    Step.Deconvolve({Sweep.Channels().Items(0).ChannelData, Recording, 0, true});
  }
};

double gOursMs = 0, gFftwMs = 0;
long long gPeakExtra = 0;
int32_t gN = 0;

void BM_FinishStep(benchmark::State& state) {
  Finish finish;
  gN = DeconvolutionLength(kE, kR);
  for (auto _ : state) {
    const long long before = gInUse.load();
    gPeak = before;
    finish.Deconvolve();
    gPeakExtra = gPeak.load() - before;
    benchmark::ClobberMemory();
  }
  gOursMs = 0;
}
BENCHMARK(BM_FinishStep)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FinishStepFftw(benchmark::State& state) {
  Finish finish;
  const int n = DeconvolutionLength(kE, kR);
  const int bins = n / 2 + 1;
  float* block = fftwf_alloc_real(static_cast<std::size_t>(n));
  fftwf_complex* x = fftwf_alloc_complex(static_cast<std::size_t>(bins));
  fftwf_complex* y = fftwf_alloc_complex(static_cast<std::size_t>(bins));
  fftwf_plan forwardX = fftwf_plan_dft_r2c_1d(n, block, x, FFTW_MEASURE);
  fftwf_plan forwardY = fftwf_plan_dft_r2c_1d(n, block, y, FFTW_MEASURE);
  fftwf_plan inverse = fftwf_plan_dft_c2r_1d(n, y, block, FFTW_MEASURE);
  const auto& e = finish.Sweep.Channels().Items(0).ChannelData;
  const auto& r = finish.Recording.Channels().Items(0).ChannelData;
  std::vector<float> out(kR - kE);
  for (auto _ : state) {
    std::fill(block, block + n, 0.0f);
    std::copy(e.begin(), e.end(), block);
    fftwf_execute(forwardX);
    std::fill(block, block + n, 0.0f);
    std::copy_n(r.begin(), kR, block);
    fftwf_execute(forwardY);
    for (int k = 0; k < bins; ++k) {
      const float a = y[k][0], b = y[k][1], c = x[k][0], d = x[k][1];
      const float den = c * c + d * d;
      y[k][0] = den != 0 ? (a * c + b * d) / den : 0;
      y[k][1] = den != 0 ? (b * c - a * d) / den : 0;
    }
    fftwf_execute(inverse);
    const float scale = 1.0f / static_cast<float>(n);
    for (uint32_t i = 0; i < kR - kE; ++i)
      out[i] = block[i] * scale;
    benchmark::DoNotOptimize(out.data());
  }
  fftwf_destroy_plan(forwardX);
  fftwf_destroy_plan(forwardY);
  fftwf_destroy_plan(inverse);
  fftwf_free(block);
  fftwf_free(x);
  fftwf_free(y);
}
BENCHMARK(BM_FinishStepFftw)->Unit(benchmark::kMillisecond)->MinTime(2.0);

class TSummary : public benchmark::ConsoleReporter {
public:
  // No colour codes, so the summary lines below start clean for grep.
  TSummary() : ConsoleReporter(OO_None) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const double ms = run.GetAdjustedRealTime();
      if (run.benchmark_name() == "BM_FinishStep/min_time:2.000") gOursMs = ms;
      if (run.benchmark_name() == "BM_FinishStepFftw/min_time:2.000") gFftwMs = ms;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};
} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TSummary reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (gOursMs > 0 && gFftwMs > 0)
    std::printf("finish E=%u R=%u N=%d ours_ms=%.1f fftw_ms=%.1f ratio=%.2f\n", kE, kR, gN, gOursMs,
                gFftwMs, gOursMs / gFftwMs);
  std::printf("finish peak_extra_bytes=%lld blocks_of_N_floats=%.2f\n", gPeakExtra,
              static_cast<double>(gPeakExtra) / (4.0 * gN));
  {
    // The same with H2 ... H5 kept: the separation's cuts come on top.
    gN = DeconvolutionLength(kE, kR);
    Finish finish;
    finish.Options.Harmonics = 5;
    finish.Options.ExcitationType = TExcitationType::etLogSweep;
    finish.Options.Result = TResultTarget{"", 44100.0, 32, true};
    const long long before = gInUse.load();
    gPeak = before;
    finish.Deconvolve();
    const long long extra = gPeak.load() - before;
    std::printf("finish harmonics=%d peak_extra_bytes=%lld blocks_of_N_floats=%.2f\n",
                finish.Step.Harmonics() ? finish.Step.Harmonics()->HighestOrder() : 0, extra,
                static_cast<double>(extra) / (4.0 * gN));
  }
  using accuracy::TExcitation;
  struct Case {
    TExcitation type;
    double noise;
    int reps;
  };
  std::vector<Case> cases;
  for (TExcitation t : {TExcitation::log, TExcitation::lin, TExcitation::mls, TExcitation::noise})
    for (double noise : {-120.0, -60.0})
      cases.push_back({t, noise, 1});
  for (int reps : {2, 4, 8})
    cases.push_back({TExcitation::log, -60.0, reps});
  for (const Case& c : cases)
    std::printf("accuracy type=%s noise_dbfs=%.0f reps=%d error_db=%.1f\n", accuracy::Name(c.type),
                c.noise, c.reps, accuracy::MeasureRoom(c.type, c.noise, c.reps));
  return 0;
}
