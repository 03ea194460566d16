// TFFTRealSingle and TFFTRealSD, forward and inverse, against FFTW's
// single-precision r2c/c2r planned with FFTW_MEASURE, N = 2^8 ... 2^21, all
// in one run, for every vector set the processor runs (or only the one
// ZEZAVO_VECTOR names): a process per set, each with FFTW measured beside
// it. Each ends with one line per case and the kernel sets that ran:
//   fft <forward|inverse> <Single|SD> set=<set> N=<n> ours_ns=<t> fftw_ns=<t> ratio=<ours/fftw>
//   fft kernels set=<set> Single=<set> SD=<set>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include "fft/FFTRealSD.h"
#include "fft/FFTRealSingle.h"
#include "fft/FFTTables.h"
#include "fft/SDKernels.h"
#include "fft/SingleKernels.h"
#include "fft/VectorChoice.h"

namespace {

constexpr int kFirstOrder = 8, kLastOrder = 21;

template <typename T>
std::vector<T> RandomBlock(int N) {
  std::mt19937 engine(N);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  std::vector<T> block(N);
  for (auto& v : block)
    v = static_cast<T>(uniform(engine));
  return block;
}

template <typename FFT, typename Spectrum>
void Ours(benchmark::State& State, bool Forward) {
  const int n = static_cast<int>(State.range(0));
  FFT fft(n);
  TSingleArray x = RandomBlock<float>(n);
  std::vector<Spectrum> F(n);
  fft.ForwardTransform(F, x);
  for (auto _ : State) {
    if (Forward)
      fft.ForwardTransform(F, x);
    else
      fft.InverseTransform(F, x);
    benchmark::DoNotOptimize(F.data());
    benchmark::DoNotOptimize(x.data());
    benchmark::ClobberMemory();
  }
}

// FFTW on its own aligned arrays. c2r uses its input as scratch, so after
// a few runs the data are infinities and NaNs; x86 vector units take those
// at full speed (only subnormals are slow), and refreshing the input between
// runs measured no faster, so the plan simply runs again.
void Fftw(benchmark::State& State, bool Forward) {
  const int n = static_cast<int>(State.range(0));
  float* x = fftwf_alloc_real(n);
  fftwf_complex* X = fftwf_alloc_complex(n / 2 + 1);
  const fftwf_plan plan = Forward ? fftwf_plan_dft_r2c_1d(n, x, X, FFTW_MEASURE)
                                  : fftwf_plan_dft_c2r_1d(n, X, x, FFTW_MEASURE);
  const TSingleArray signal = RandomBlock<float>(n);
  for (int i = 0; i < n / 2 + 1; ++i) {
    X[i][0] = signal[i];
    X[i][1] = signal[n - 1 - i];
  }
  std::copy(signal.begin(), signal.end(), x);
  for (auto _ : State) {
    fftwf_execute(plan);
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(X);
    benchmark::ClobberMemory();
  }
  fftwf_destroy_plan(plan);
  fftwf_free(X);
  fftwf_free(x);
}

// Keeps the median time per iteration of each case, by name, for the
// closing table.
class TCollector : public benchmark::ConsoleReporter {
public:
  // No colours: their escapes would run into the closing table.
  TCollector() : ConsoleReporter(OO_Tabular) {}
  std::map<std::string, double> Nanoseconds;
  void ReportRuns(const std::vector<Run>& Runs) override {
    for (const Run& run : Runs)
      if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
        Nanoseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(Runs);
  }
};

std::string Name(const char* Direction, const char* Kind, int N) {
  return std::string(Direction) + "/" + Kind + "/" + std::to_string(N);
}

// Runs this program again once per set the processor runs, with
// ZEZAVO_VECTOR naming it; false if one of them failed.
bool RunEverySet(char** argv) {
  bool ok = true;
  const TVectorSet fastest = FastestVectorSet(DetectedVectorFeatures());
  for (int set = 0; set <= static_cast<int>(fastest); ++set) {
    const char* name = VectorSetName(static_cast<TVectorSet>(set));
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
      setenv("ZEZAVO_VECTOR", name, 1);
      execv("/proc/self/exe", argv);
      std::perror("bench_fft: cannot run itself again for the next vector set");
      _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) < 0 || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "bench_fft: the run with ZEZAVO_VECTOR=%s failed\n", name);
      ok = false;
    }
  }
  return ok;
}

} // namespace

int main(int argc, char** argv) {
  const char* chosen = std::getenv("ZEZAVO_VECTOR");
  if (chosen == nullptr || *chosen == '\0') return RunEverySet(argv) ? 0 : 1;
  if (const std::string& error = ProcessVectorChoice().Error; !error.empty()) {
    std::fprintf(stderr, "bench_fft: %s\n", error.c_str());
    return 2;
  }
  const char* set = VectorSetName(ProcessVectorChoice().Set);
  InitializeFFTTables();
  const char* directions[] = {"forward", "inverse"};
  for (int order = kFirstOrder; order <= kLastOrder; ++order) {
    const int n = 1 << order;
    for (const char* direction : directions) {
      const bool forward = direction == directions[0];
      benchmark::RegisterBenchmark(Name(direction, "FFTW", n).c_str(), Fftw, forward)->Arg(n);
      benchmark::RegisterBenchmark(Name(direction, "Single", n).c_str(),
                                   Ours<TFFTRealSingle, float>, forward)
          ->Arg(n);
      benchmark::RegisterBenchmark(Name(direction, "SD", n).c_str(), Ours<TFFTRealSD, double>,
                                   forward)
          ->Arg(n);
    }
  }
  // Defaults that the command line may override. Repetitions of all cases
  // are interleaved in random order, so that load from other processes
  // falls on ours and FFTW's alike; the table uses their medians.
  std::vector<char*> args(argv, argv + argc);
  char repetitions[] = "--benchmark_repetitions=9";
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  char minTime[] = "--benchmark_min_time=0.1";
  char aggregates[] = "--benchmark_report_aggregates_only=true";
  args.insert(args.begin() + 1, {repetitions, interleave, minTime, aggregates});
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  TCollector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();

  for (const char* direction : directions)
    for (const char* kind : {"Single", "SD"})
      for (int order = kFirstOrder; order <= kLastOrder; ++order) {
        const int n = 1 << order;
        const auto ours = collector.Nanoseconds.find(Name(direction, kind, n));
        const auto fftw = collector.Nanoseconds.find(Name(direction, "FFTW", n));
        if (ours == collector.Nanoseconds.end() || fftw == collector.Nanoseconds.end()) continue;
        std::printf("fft %s %s set=%s N=%d ours_ns=%.0f fftw_ns=%.0f ratio=%.2f\n", direction, kind,
                    set, n, ours->second, fftw->second, ours->second / fftw->second);
      }
  std::printf("fft kernels set=%s Single=%s SD=%s\n", set, ChosenKernels<TSingleKernels>().Name,
              ChosenKernels<TSDKernels>().Name);
  return 0;
}
