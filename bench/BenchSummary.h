#pragma once
// Runs the registered benchmarks with the console output as usual and keeps
// each run's real time per iteration (ns), so that a suite can print its
// ratios against a reference measured in the same run.
#include <map>
#include <set>
#include <string>

#include <benchmark/benchmark.h>

class TBenchSummary : public benchmark::ConsoleReporter {
public:
  // No colours by default: their escapes would run into the summary lines.
  explicit TBenchSummary(OutputOptions Options = OO_Tabular) : ConsoleReporter(Options) {}
  void ReportRuns(const std::vector<Run>& Runs) override {
    ConsoleReporter::ReportRuns(Runs);
    for (const Run& run : Runs) {
      if (run.error_occurred) continue;
      const std::string name = run.run_name.str();
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      // With repetitions the median stands for the benchmark.
      if (median || (run.run_type == Run::RT_Iteration && !FFromMedian.count(name))) {
        FNanoseconds[name] =
            run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
        if (median) FFromMedian.insert(name);
      }
    }
  }
  // Nanoseconds per iteration of the named benchmark; 0 if it did not run.
  double Nanoseconds(const std::string& Name) const {
    const auto found = FNanoseconds.find(Name);
    return found == FNanoseconds.end() ? 0.0 : found->second;
  }

private:
  std::map<std::string, double> FNanoseconds;
  std::set<std::string> FFromMedian;
};

// Initialises Google Benchmark, runs everything through Summary; false when
// the arguments were not understood.
inline bool RunBenchmarks(int argc, char** argv, TBenchSummary& Summary) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
  benchmark::RunSpecifiedBenchmarks(&Summary);
  benchmark::Shutdown();
  return true;
}
