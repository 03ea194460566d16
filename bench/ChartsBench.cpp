// One repaint of a 443 x 208 chart (the main window's page size) showing a
// million samples in the time and power views, and a 2^20-point spectrum in
// the magnitude view, in both drawing styles. The reference, measured in the
// same run, is a single min/max pass over the samples: the least any
// renderer must do. Ends with one line per case:
//   repaint view=<time|power|magnitude> style=<complete|fast> points=<n> ms=<t>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include "chart/AudioChart.h"
#include "signal/RandomGenerator.h"

namespace {

constexpr uint32_t kSamples = 1000000;
constexpr uint32_t kFFTSize = 1u << 20;

// A decaying noisy sweep, as a recording looks.
TTimeDomain& Recording() {
  static TTimeDomain* domain = [] {
    auto* d = new TTimeDomain;
    d->Channels().Add().SetColor(0xFF0000);
    d->SetMaximumTime(kSamples);
    float* x = d->Channels().Items(0).ChannelData.data();
    uint32_t seed = 12345;
    for (uint32_t k = 0; k < kSamples; ++k) {
      seed = seed * 1664525u + 1013904223u;
      const double noise = (seed >> 8) / 16777216.0 - 0.5;
      x[k] = static_cast<float>(std::exp(-3.0 * k / kSamples) *
                                (0.8 * std::sin(1e-5 * k * k / 1000) + 0.2 * noise));
    }
    return d;
  }();
  return *domain;
}

TFrequencyDomain& Spectrum() {
  static TFrequencyDomain* domain = [] {
    auto* d = new TFrequencyDomain;
    d->Channels().Add().SetColor(0x0000FF);
    d->SetFFTSize(kFFTSize);
    TFrequencyDomainChannel& ch = d->Channels().Items(0);
    uint32_t seed = 777;
    for (uint32_t k = 0; k <= kFFTSize / 2; ++k) {
      seed = seed * 1664525u + 1013904223u;
      ch.Magnitude[k] = -20 - 10 * std::log10(k + 1.0) + 6 * ((seed >> 8) / 16777216.0 - 0.5);
    }
    return d;
  }();
  return *domain;
}

void Configure(TAudioChart& c) {
  TFont font;
  font.Height = 8;
  c.SetFont(font);
  c.XAxis().SetAutoGranularity(true);
  c.XAxis().SetLabelPosition(TXAxisLabelPosition::xalpBottomOutside);
  c.XAxis().SetOverview(false);
  c.YAxis().SetLabelPosition(TYAxisLabelPosition::yalpLeftOutside);
  c.YAxis().SetAutoGranularity(true);
  c.Resize(443, 208);
}

void Repaint(benchmark::State& State, TDomainType Domain, TTimeDomainType TimeView,
             TDrawingStyle Style) {
  TAudioChart c;
  Configure(c);
  c.SetTimeDomain(&Recording());
  c.SetFrequencyDomain(&Spectrum());
  c.SetDomainType(Domain);
  c.SetTimeDomainType(TimeView);
  c.SetDrawingStyle(Style);
  c.XAxis().SetTimeRange(0, kSamples);
  c.PaintBuffer(); // the background, once
  for (auto _ : State) {
    c.PaintBuffer();
    benchmark::DoNotOptimize(c.Buffer().Pixel(200, 100));
  }
}

void BM_MinMaxPass(benchmark::State& State) {
  const float* x = Recording().Channels().Items(0).ChannelData.data();
  for (auto _ : State) {
    const auto [low, high] = std::minmax_element(x, x + kSamples);
    benchmark::DoNotOptimize(*low + *high);
  }
}

struct TCase {
  const char* Name;
  const char* View;
  const char* Style;
  uint32_t Points;
};
const TCase kCases[] = {
    {"time/complete", "time", "complete", kSamples},
    {"time/fast", "time", "fast", kSamples},
    {"power/complete", "power", "complete", kSamples},
    {"power/fast", "power", "fast", kSamples},
    {"magnitude/complete", "magnitude", "complete", kFFTSize},
    {"magnitude/fast", "magnitude", "fast", kFFTSize},
};

// Keeps each run's mean real time (ms) for the closing lines.
class TCollector : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> Milliseconds;
  void ReportRuns(const std::vector<Run>& Runs) override {
    for (const Run& run : Runs)
      if (run.run_type == Run::RT_Iteration)
        Milliseconds[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(Runs);
  }
};

} // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  using D = TDomainType;
  using T = TTimeDomainType;
  using S = TDrawingStyle;
  auto add = [](const char* Name, D Domain, T View, S Style) {
    benchmark::RegisterBenchmark(Name, [=](benchmark::State& s) {
      Repaint(s, Domain, View, Style);
    })->Unit(benchmark::kMillisecond);
  };
  add("time/complete", D::dtTimeDomain, T::tdtTime, S::dsComplete);
  add("time/fast", D::dtTimeDomain, T::tdtTime, S::dsFast);
  add("power/complete", D::dtTimeDomain, T::tdtPower, S::dsComplete);
  add("power/fast", D::dtTimeDomain, T::tdtPower, S::dsFast);
  add("magnitude/complete", D::dtFrequencyDomain, T::tdtTime, S::dsComplete);
  add("magnitude/fast", D::dtFrequencyDomain, T::tdtTime, S::dsFast);
  benchmark::RegisterBenchmark("reference/minmax-pass", BM_MinMaxPass)
      ->Unit(benchmark::kMillisecond);

  benchmark::Initialize(&argc, argv);
  TCollector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);

  const auto reference = collector.Milliseconds.find("reference/minmax-pass");
  if (reference != collector.Milliseconds.end()) {
    std::printf("reference: one min/max pass over %u samples ms=%.3f\n", kSamples,
                reference->second);
    for (const TCase& c : kCases)
      if (auto it = collector.Milliseconds.find(c.Name); it != collector.Milliseconds.end())
        std::printf("ratio %s: %.1f x the reference pass, %.2f of a 16 ms frame\n", c.Name,
                    it->second / reference->second, it->second / 16.0);
  }
  for (const TCase& c : kCases)
    if (auto it = collector.Milliseconds.find(c.Name); it != collector.Milliseconds.end())
      std::printf("repaint view=%s style=%s points=%u ms=%.3f\n", c.View, c.Style, c.Points,
                  it->second);
  benchmark::Shutdown();
  return 0;
}
