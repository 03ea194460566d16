// Renders every chart view from a real measurement's data into PNG files:
// the measurement engine plays a logarithmic sweep through a simulated room
// (a loop-back that convolves the output with a room response and adds
// noise), the recording is deconvolved, and the charts of the main window's
// pages show the recording and the impulse response, with the program's own
// deconvolution and spectrum.
//
//   chart_docs OUTPUT_FOLDER
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QImage>

#include "app/MainWindowCharts.h"
#include "chart/AudioChart.h"
#include "fft/FFTRealSD.h"
#include "fft/FFTTables.h"
#include "fft/MagnitudeSpectrum.h"
#include "measurement/FinishStep.h"
#include "measurement/MeasurementEngine.h"
#include "signal/Generators.h"

namespace {

constexpr double kRate = 44100;
constexpr int32_t kBufferSize = 256;
constexpr TFrame kSweepLength = 8192;
constexpr TFrame kImpulseLength = 8192;

// A small room: the direct sound after 40 samples, a few reflections and a
// diffuse tail decaying by 60 dB in about 0.15 s.
std::vector<float> Room() {
  std::vector<float> h(6000, 0.0f);
  h[40] = 0.5f;
  const struct {
    int Delay;
    float Gain;
  } reflections[] = {{95, -0.2f}, {170, 0.15f}, {260, -0.1f}, {420, 0.07f}};
  for (const auto& r : reflections)
    h[static_cast<std::size_t>(r.Delay)] += r.Gain;
  uint32_t seed = 2024;
  for (std::size_t k = 300; k < h.size(); ++k) {
    seed = seed * 1664525u + 1013904223u;
    const double noise = (seed >> 8) / 16777216.0 - 0.5;
    h[k] += static_cast<float>(0.07 * noise * std::exp(-6.9 * (k - 300) / (0.15 * kRate)));
  }
  return h;
}

// The audio host: what it plays comes back through the room one buffer
// later (the latency it reports), with a little noise.
class TRoomLoopback : public IMeasurementHost {
public:
  TRoomLoopback()
      : FRoom(Room()), FHistory(FRoom.size() + 2 * kBufferSize, 0.0f),
        In(1, TSingleArray(kBufferSize)), Out(1, TSingleArray(kBufferSize)) {}
  int32_t BufferSize() const override { return kBufferSize; }
  double SampleRate() const override { return kRate; }
  int32_t InputChannelOffset() const override { return 0; }
  int32_t OutputChannelOffset() const override { return 0; }
  int32_t InputLatency() const override { return 0; }
  int32_t OutputLatency() const override { return kBufferSize; }
  bool Active() const override { return FActive; }
  void SetActive(bool Value) override { FActive = Value; }

  void Call(TMeasurementEngine& Engine) {
    const std::size_t ring = FHistory.size();
    for (int32_t j = 0; j < kBufferSize; ++j) {
      // Output played at t - latency - i, all of it from earlier buffers.
      const std::size_t t = FTime + static_cast<std::size_t>(j) + ring - kBufferSize;
      double y = 0;
      for (std::size_t i = 0; i < FRoom.size(); ++i)
        y += FRoom[i] * FHistory[(t - i) % ring];
      FSeed = FSeed * 1664525u + 1013904223u;
      In[0][static_cast<std::size_t>(j)] =
          static_cast<float>(y + 2e-4 * ((FSeed >> 8) / 16777216.0 - 0.5));
      Out[0][static_cast<std::size_t>(j)] = 0.0f;
    }
    Engine.ASIOHostBufferSwitch(this, In, Out);
    for (int32_t j = 0; j < kBufferSize; ++j)
      FHistory[(FTime + static_cast<std::size_t>(j)) % ring] = Out[0][static_cast<std::size_t>(j)];
    FTime += kBufferSize;
  }

private:
  std::vector<float> FRoom, FHistory;
  std::size_t FTime = 0;
  uint32_t FSeed = 99;
  bool FActive = false;

public:
  TArrayOfSingleArray In, Out;
};

class TQuietView : public IMeasurementView {
public:
  void SetStatus(const std::string& Text) override { std::printf("  %s\n", Text.c_str()); }
  void SetProgress(int32_t) override {}
  void RunStateChanged(bool) override {}
  void RecordingChanged() override {}
  void RepetitionEnded(TFrame) override {}
  void ReportError(const std::string& Message, const std::string& Reason) override {
    std::fprintf(stderr, "error: %s %s\n", Message.c_str(), Reason.c_str());
  }
};

// A chart as the main window's pages set it up.
void SetUpPageChart(TAudioChart& Chart) {
  ApplyMainWindowChartSettings(Chart);
  Chart.YAxis().SetValueGranularity(0.2);
  Chart.YAxis().SetAutoGranularity(true);
  Chart.Resize(443, 208);
}

bool Save(TAudioChart& Chart, const std::string& Folder, const std::string& Name) {
  Chart.PaintBuffer();
  const std::string path = Folder + "/" + Name + ".png";
  if (!Chart.Buffer().Image().save(QString::fromStdString(path))) {
    std::fprintf(stderr, "chart_docs: cannot write %s: check that the folder exists.\n",
                 path.c_str());
    return false;
  }
  std::printf("wrote %s\n", path.c_str());
  return true;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: chart_docs OUTPUT_FOLDER\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  InitializeFFTTables();
  const std::string folder = argv[1];

  // The containers of the main window.
  TTimeDomain sweep, recording, noiseFloor, impulse;
  TFrequencyDomain impulseSpectrum;
  sweep.Channels().Add().SetColor(0x0000FF);
  recording.Channels().Add().SetColor(0xFF0000);
  noiseFloor.Channels().Add().SetColor(0x0000FF);
  impulse.Channels().Add().SetColor(0xFF00FF);
  impulseSpectrum.Channels().Add().SetColor(0x0000FF);
  for (TTimeDomain* d : {&sweep, &recording, &noiseFloor, &impulse})
    d->SetMaximumTime(8192);
  sweep.SetMaximumTime(kSweepLength);
  GenerateLogSweep(sweep.Channels().Items(0), static_cast<float>(20 / kRate),
                   static_cast<float>(20000 / kRate));

  // The measurement: one second of noise floor, two repetitions.
  TRoomLoopback host;
  TMeasurementEngine engine(host, sweep, recording, noiseFloor);
  engine.Settings().NoiseFloorSeconds = 1;
  engine.Settings().MaximumLengthSeconds = 1;
  engine.Settings().Repetitions = 2;
  TQuietView view;
  engine.SetView(&view);
  TFinishStep finish(impulse, view);
  engine.SetFinishStep(&finish);
  std::printf("measuring through the simulated room:\n");
  engine.StartMeasurement();
  // The engine ends the measurement on the clock of the buffers played.
  int64_t played = 0;
  engine.SetClock([&played] {
    return TMeasurementEngine::TClock::time_point(
        std::chrono::duration_cast<TMeasurementEngine::TClock::duration>(
            std::chrono::duration<double>(static_cast<double>(played) / kRate)));
  });
  for (int calls = 0; engine.Busy() && calls < 100000; ++calls) {
    if (host.Active()) host.Call(engine);
    played += kBufferSize;
    engine.Poll();
  }
  // The pictures show the response's start.
  impulse.SetMaximumTime(std::min(impulse.MaximumTime(), kImpulseLength));
  TFFTRealSD spectrumFFT;
  ComputeMagnitudeSpectrum(spectrumFFT, impulse, impulseSpectrum, false);

  bool ok = true;
  // The recording page.
  TAudioChart recordingChart;
  SetUpPageChart(recordingChart);
  recordingChart.SetTimeDomain(&recording);
  recordingChart.XAxis().SetTimeRange(0, recording.MaximumTime());
  ok &= Save(recordingChart, folder, "chart-recording-time");
  recordingChart.SetDrawingStyle(TDrawingStyle::dsFast);
  ok &= Save(recordingChart, folder, "chart-recording-time-fast");
  recordingChart.SetDrawingStyle(TDrawingStyle::dsComplete);
  recordingChart.SetTimeDomainType(TTimeDomainType::tdtPower);
  ok &= Save(recordingChart, folder, "chart-recording-power");

  // The impulse-response page, in every view.
  TAudioChart irChart;
  SetUpPageChart(irChart);
  irChart.XAxis().SetLowestFrequency(0.01);
  irChart.SetTimeDomain(&impulse);
  irChart.SetFrequencyDomain(&impulseSpectrum);
  irChart.ApplyDomainChanges();
  const struct {
    const char* Name;
    std::function<void()> Set;
  } views[] = {
      {"chart-ir-time", [&] { irChart.XAxis().SetTimeRange(0, 1500); }},
      {"chart-ir-time-zoomed", [&] { irChart.XAxis().SetTimeRange(30, 75); }},
      {"chart-ir-power",
       [&] {
         irChart.XAxis().SetTimeRange(0, kImpulseLength);
         irChart.SetTimeDomainType(TTimeDomainType::tdtPower);
       }},
      {"chart-ir-magnitude",
       [&] {
         irChart.SetDomainType(TDomainType::dtFrequencyDomain);
         irChart.YAxis().SetValueRange(-40, 10); // closer than the preset's -144 dB
       }},
      {"chart-ir-magnitude-fast", [&] { irChart.SetDrawingStyle(TDrawingStyle::dsFast); }},
      {"chart-ir-phase",
       [&] {
         irChart.SetDrawingStyle(TDrawingStyle::dsComplete);
         irChart.SetFrequencyDomainType(TFrequencyDomainType::fdtPhase);
       }},
      {"chart-ir-real", [&] { irChart.SetFrequencyDomainType(TFrequencyDomainType::fdtReal); }},
      {"chart-ir-imaginary",
       [&] { irChart.SetFrequencyDomainType(TFrequencyDomainType::fdtImaginary); }},
      // Its preset has no range (0 ... 0); the phase steps lie in 0 ... 360.
      {"chart-ir-group-delay",
       [&] {
         irChart.SetFrequencyDomainType(TFrequencyDomainType::fdtGroupDelay);
         irChart.YAxis().SetValueRange(0, 360);
       }},
      {"chart-ir-time-magnitude",
       [&] {
         irChart.XAxis().SetTimeRange(0, 1024);
         irChart.SetFrequencyDomainType(TFrequencyDomainType::fdtTimeMag);
         irChart.YAxis().SetValueRange(-30, 20);
       }},
  };
  for (const auto& v : views) {
    v.Set();
    ok &= Save(irChart, folder, v.Name);
  }
  return ok ? 0 : 1;
}
