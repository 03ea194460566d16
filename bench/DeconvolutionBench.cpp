// The finish step against the same computation done with FFTW (two forward
// transforms, the division, one inverse), planned for one thread and for as
// many threads as the finish step uses, at several sizes; and the accuracy
// table of the synthetic-room harness. Repetitions run interleaved and the
// medians count (both can be overridden on the command line). FFTW plans
// by measurement and keeps what it found beside the program
// (<program>.wisdom), so that only a first run plans. At 2^22 that takes 45
// s for one thread and 75 s for two, and plans made one after the other
// share nothing (neither the sizes' order nor the thread counts'), so a
// first run makes them in child processes at once (PlanAtOnce): about 2 m
// 45 s in all. A time limit or estimated plans would not do:
// their transforms ran 2.6 times as long. Ends by printing one line per
// figure:
//   finish E=<e> R=<r> N=<n> ours_ms=<t> fftw_ms=<t> ratio=<ours/fftw>
//          fftw_mt_ms=<t> ratio_mt=<ours/fftw_mt> threads=<t>
//   finish peak_extra_bytes=<b> blocks_of_N_floats=<b/4N> E=<e> R=<r> N=<n>
//   finish harmonics=5 peak_extra_bytes=<b> blocks_of_N_floats=<b/4N> ...
#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "BenchSummary.h"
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
// Excitation and recording lengths: the default 65536-sample sweep, a
// 2^19 sweep in 20 s, and a 2^20 sweep with 2 s of decay (N = 2^22).
struct TSize {
  uint32_t E, R;
};
constexpr TSize kSizes[] = {{65536, 110250}, {524288, 882000}, {1048576, 1136776}};
// The finish step's threads: the caller and one worker.
constexpr int kOurThreads = 2;

struct Finish {
  TTimeDomain Sweep, Recording, IR;
  TRecordingView View;
  TFinishStep Step{IR, View};
  Finish(uint32_t E, uint32_t R) {
    for (TTimeDomain* d : {&Sweep, &Recording, &IR})
      d->Channels().Add();
    Sweep.SetMaximumTime(E);
    GenerateLogSweep(Sweep.Channels().Items(0), 20.0f / 44100.0f, 0.5f);
    Recording.SetMaximumTime(R);
    auto& r = Recording.Channels().Items(0).ChannelData;
    const auto& x = Sweep.Channels().Items(0).ChannelData;
    for (uint32_t i = 0; i < R; ++i)
      r[i] = (i < E ? 0.5f * x[i] : 0.0f) + (i >= 100 && i - 100 < E ? 0.25f * x[i - 100] : 0.0f);
  }
  void Deconvolve() {
    Step.Deconvolve({Sweep.Channels().Items(0).ChannelData, Recording, 0, true});
  }
};

// Per N: the finish step's peak heap use in its first run (the workspace it then
// keeps for the next run included), beyond what it held before.
std::map<int32_t, long long> gPeakExtra;

void BM_FinishStep(benchmark::State& state) {
  const auto e = static_cast<uint32_t>(state.range(0)), r = static_cast<uint32_t>(state.range(1));
  Finish finish(e, r);
  const int32_t n = DeconvolutionLength(e, r);
  bool first = true;
  for (auto _ : state) {
    const long long before = gInUse.load();
    gPeak = before;
    finish.Deconvolve();
    // The first run's peak: what a measurement needs, the workspace the
    // step then keeps for the next one included.
    if (first) gPeakExtra[n] = gPeak.load() - before;
    first = false;
    benchmark::ClobberMemory();
  }
}

// The pipeline's plans for N points and Threads, found by measurement;
// with FFTW_WISDOM_ONLY, whether they are known already.
bool PlanFftw(int N, int Threads, unsigned Flags) {
  fftwf_plan_with_nthreads(Threads);
  float* block = fftwf_alloc_real(static_cast<std::size_t>(N));
  fftwf_complex* spectrum = fftwf_alloc_complex(static_cast<std::size_t>(N / 2 + 1));
  fftwf_plan forward = fftwf_plan_dft_r2c_1d(N, block, spectrum, FFTW_MEASURE | Flags);
  fftwf_plan inverse = fftwf_plan_dft_c2r_1d(N, spectrum, block, FFTW_MEASURE | Flags);
  const bool planned = forward && inverse;
  for (fftwf_plan plan : {forward, inverse})
    if (plan) fftwf_destroy_plan(plan);
  fftwf_free(block);
  fftwf_free(spectrum);
  return planned;
}

// Plans what Wisdom lacks in child processes: one per size for one thread,
// all at once, and one for the two-thread plans of every size in turn, whose
// measurements came out up to 1.6 times slower when made beside each other.
void PlanAtOnce(const std::string& Wisdom) {
  std::vector<std::pair<pid_t, std::string>> children;
  const auto plan = [&](const std::vector<int>& Sizes, int Threads) {
    std::vector<int> missing;
    for (int n : Sizes)
      if (!PlanFftw(n, Threads, FFTW_WISDOM_ONLY)) missing.push_back(n);
    if (missing.empty()) return;
    const std::string part =
        Wisdom + "." + std::to_string(missing.front()) + "." + std::to_string(Threads);
    const pid_t child = fork();
    if (child == 0) {
      for (int n : missing)
        PlanFftw(n, Threads, 0);
      _exit(fftwf_export_wisdom_to_filename(part.c_str()) ? 0 : 1);
    }
    if (child > 0) children.emplace_back(child, part);
  };
  std::vector<int> sizes;
  for (const TSize& size : kSizes)
    sizes.push_back(DeconvolutionLength(size.E, size.R));
  std::sort(sizes.begin(), sizes.end(), std::greater<>());
  for (int n : sizes)
    plan({n}, 1);
  plan(sizes, kOurThreads);
  for (const auto& [child, part] : children) {
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        !fftwf_import_wisdom_from_filename(part.c_str()))
      std::fprintf(stderr, "FFTW's plans from %s could not be read: the run plans them itself.\n",
                   part.c_str());
    std::remove(part.c_str());
  }
}

// The same pipeline in FFTW's single precision, its plans made for Threads.
void FftwPipeline(benchmark::State& state, int Threads) {
  const auto kE = static_cast<uint32_t>(state.range(0)), kR = static_cast<uint32_t>(state.range(1));
  Finish finish(kE, kR);
  const int n = DeconvolutionLength(kE, kR);
  const int bins = n / 2 + 1;
  fftwf_plan_with_nthreads(Threads);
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

void BM_FinishStepFftw(benchmark::State& state) {
  FftwPipeline(state, 1);
}

void BM_FinishStepFftwThreads(benchmark::State& state) {
  FftwPipeline(state, kOurThreads);
}

void Sizes(benchmark::internal::Benchmark* Bench) {
  for (const TSize& size : kSizes)
    Bench->Args({size.E, size.R});
  Bench->Unit(benchmark::kMillisecond)->MinTime(0.5);
}
BENCHMARK(BM_FinishStep)->Apply(Sizes);
BENCHMARK(BM_FinishStepFftw)->Apply(Sizes);
BENCHMARK(BM_FinishStepFftwThreads)->Apply(Sizes);

std::string RunName(const char* Bench, const TSize& Size) {
  return std::string(Bench) + "/" + std::to_string(Size.E) + "/" + std::to_string(Size.R) +
         "/min_time:0.500";
}

// Google Benchmark's arguments with these defaults unless given:
// interleaved repetitions, medians only.
std::vector<char*> WithDefaults(int argc, char** argv) {
  static char repetitions[] = "--benchmark_repetitions=7";
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  static char aggregates[] = "--benchmark_report_aggregates_only=true";
  std::vector<char*> args(argv, argv + argc);
  const auto given = [&](const char* Flag) {
    for (int i = 1; i < argc; ++i)
      if (std::strncmp(argv[i], Flag, std::strlen(Flag)) == 0) return true;
    return false;
  };
  if (!given("--benchmark_repetitions")) args.push_back(repetitions);
  if (!given("--benchmark_enable_random_interleaving")) args.push_back(interleave);
  if (!given("--benchmark_report_aggregates_only")) args.push_back(aggregates);
  return args;
}
} // namespace

int main(int argc, char** argv) {
  fftwf_init_threads();
  const std::string wisdom = std::string(argv[0]) + ".wisdom";
  fftwf_import_wisdom_from_filename(wisdom.c_str()); // none on a first run
  PlanAtOnce(wisdom);
  std::vector<char*> args = WithDefaults(argc, argv);
  int count = static_cast<int>(args.size());
  TBenchSummary summary;
  if (!RunBenchmarks(count, args.data(), summary)) return 1;
  if (!fftwf_export_wisdom_to_filename(wisdom.c_str()))
    std::fprintf(stderr, "FFTW's plans could not be kept in %s: the next run plans anew.\n",
                 wisdom.c_str());
  for (const TSize& size : kSizes) {
    const int32_t n = DeconvolutionLength(size.E, size.R);
    const double ours = summary.Nanoseconds(RunName("BM_FinishStep", size)) / 1e6;
    const double fftw = summary.Nanoseconds(RunName("BM_FinishStepFftw", size)) / 1e6;
    const double fftwMt = summary.Nanoseconds(RunName("BM_FinishStepFftwThreads", size)) / 1e6;
    if (ours > 0 && fftw > 0 && fftwMt > 0)
      std::printf("finish E=%u R=%u N=%d ours_ms=%.2f fftw_ms=%.2f ratio=%.2f fftw_mt_ms=%.2f "
                  "ratio_mt=%.2f threads=%d\n",
                  size.E, size.R, n, ours, fftw, ours / fftw, fftwMt, ours / fftwMt, kOurThreads);
    if (gPeakExtra.count(n))
      std::printf("finish peak_extra_bytes=%lld blocks_of_N_floats=%.2f E=%u R=%u N=%d\n",
                  gPeakExtra[n], static_cast<double>(gPeakExtra[n]) / (4.0 * n), size.E, size.R, n);
  }
  {
    // The default sweep with H2 ... H5 kept: the separation's cuts come on top.
    const TSize& size = kSizes[0];
    const int32_t n = DeconvolutionLength(size.E, size.R);
    Finish finish(size.E, size.R);
    finish.Step.Options().Harmonics = 5;
    finish.Step.Options().ExcitationType = TExcitationType::etLogSweep;
    finish.Step.Options().Result = TResultTarget{"", 44100.0, 32, true};
    const long long before = gInUse.load();
    gPeak = before;
    finish.Deconvolve();
    const long long extra = gPeak.load() - before;
    std::printf(
        "finish harmonics=%d peak_extra_bytes=%lld blocks_of_N_floats=%.2f E=%u R=%u N=%d\n",
        finish.Step.Harmonics() ? finish.Step.Harmonics()->HighestOrder() : 0, extra,
        static_cast<double>(extra) / (4.0 * n), size.E, size.R, n);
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
