// Renders every chart view from a real measurement's data into PNG files:
// the measurement engine plays a logarithmic sweep through a simulated room
// (a loop-back that convolves the output with a room response and adds
// noise), the recording is deconvolved, and the charts of the main window's
// pages show the recording and the impulse response.
//
//   chart_docs OUTPUT_FOLDER
//
// The spectra come from a plain DFT here; the program's FFT and
// deconvolution take their place where marked once they are available.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QImage>

#include "app/MainWindowCharts.h"
#include "chart/AudioChart.h"
#include "measurement/MeasurementEngine.h"
#include "signal/Generators.h"

namespace {

constexpr double kRate = 44100;
constexpr int32_t kBufferSize = 256;
constexpr uint32_t kSweepLength = 8192;
constexpr uint32_t kDeconvolutionSize = 16384;
constexpr uint32_t kImpulseLength = 8192;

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
  bool Armed = false;
  void SetStatus(const std::string& Text) override { std::printf("  %s\n", Text.c_str()); }
  void SetProgress(int32_t) override {}
  void SetGoEnabled(bool) override {}
  void ArmStopTimer() override { Armed = true; }
  void RedrawRecordingChart() override {}
  void RepetitionEnded(uint32_t) override {}
  void ReportError(const std::string& Message) override {
    std::fprintf(stderr, "error: %s\n", Message.c_str());
  }
};

// --- Plain DFTs with the packed layout (to be replaced by the FFT) ---------------

struct TTwiddles {
  std::vector<double> Cos, Sin;
  explicit TTwiddles(uint32_t N) : Cos(N), Sin(N) {
    for (uint32_t m = 0; m < N; ++m) {
      Cos[m] = std::cos(2 * std::numbers::pi * m / N);
      Sin[m] = std::sin(2 * std::numbers::pi * m / N);
    }
  }
};

// Real parts of bins 0 ... N/2 at 0 ... N/2, imaginary parts of bins 1 ...
// N/2 - 1 at N/2 + k, with the e^(+2 pi i k n / N) kernel.
std::vector<double> PackedDFT(const std::vector<double>& X) {
  const auto n = static_cast<uint32_t>(X.size());
  const TTwiddles w(n);
  std::vector<double> packed(n, 0.0);
  for (uint32_t k = 0; k <= n / 2; ++k) {
    double re = 0, im = 0;
    uint64_t index = 0;
    for (uint32_t t = 0; t < n; ++t, index += k) {
      re += X[t] * w.Cos[index & (n - 1)];
      im += X[t] * w.Sin[index & (n - 1)];
    }
    packed[k] = re;
    if (k > 0 && k < n / 2) packed[n / 2 + k] = im;
  }
  return packed;
}

std::vector<double> InversePackedDFT(const std::vector<double>& P) {
  const auto n = static_cast<uint32_t>(P.size());
  const TTwiddles w(n);
  std::vector<double> x(n);
  for (uint32_t t = 0; t < n; ++t) {
    double sum = P[0] + P[n / 2] * (t % 2 ? -1 : 1);
    uint64_t index = t;
    for (uint32_t k = 1; k < n / 2; ++k, index += t)
      sum += 2 * (P[k] * w.Cos[index & (n - 1)] + P[n / 2 + k] * w.Sin[index & (n - 1)]);
    x[t] = sum / n;
  }
  return x;
}

// The recording divided by the excitation, regularised where the excitation
// has no energy; normalised to -0.1 dBFS.
class TPlainDeconvolution : public IFinishStep {
public:
  TPlainDeconvolution(TMeasurementEngine& Engine, TTimeDomain& Recording, TTimeDomain& Impulse)
      : FEngine(Engine), FRecording(Recording), FImpulse(Impulse) {}
  void Deconvolve() override {
    const uint32_t n = kDeconvolutionSize;
    std::vector<double> r(n, 0.0), e(n, 0.0);
    const TSingleArray& excitation = FEngine.PlayedExcitation();
    const float* recording = FRecording.Channels().Items(0).ChannelData.data();
    for (uint32_t k = 0; k < std::min(n, FRecording.MaximumTime()); ++k)
      r[k] = recording[k];
    for (std::size_t k = 0; k < std::min<std::size_t>(n, excitation.size()); ++k)
      e[k] = excitation[k];
    const std::vector<double> R = PackedDFT(r), E = PackedDFT(e);
    double peak = 0;
    for (uint32_t k = 0; k <= n / 2; ++k)
      peak = std::max(peak, Power(E, k));
    std::vector<double> H(n, 0.0);
    for (uint32_t k = 0; k <= n / 2; ++k) {
      const double er = E[k], ei = Imag(E, k), rr = R[k], ri = Imag(R, k);
      const double d = Power(E, k) + 1e-6 * peak;
      H[k] = (rr * er + ri * ei) / d;
      if (k > 0 && k < n / 2) H[n / 2 + k] = (ri * er - rr * ei) / d;
    }
    const std::vector<double> h = InversePackedDFT(H);
    double top = 0;
    for (uint32_t k = 0; k < kImpulseLength; ++k)
      top = std::max(top, std::fabs(h[k]));
    FImpulse.SetMaximumTime(kImpulseLength);
    float* ir = FImpulse.Channels().Items(0).ChannelData.data();
    const double gain = top > 0 ? std::pow(10.0, -0.1 / 20) / top : 1;
    for (uint32_t k = 0; k < kImpulseLength; ++k)
      ir[k] = static_cast<float>(h[k] * gain);
  }
  void SaveResult() override {}

private:
  static double Imag(const std::vector<double>& P, uint32_t K) {
    const auto half = static_cast<uint32_t>(P.size() / 2);
    return K > 0 && K < half ? P[half + K] : 0.0;
  }
  static double Power(const std::vector<double>& P, uint32_t K) {
    return P[K] * P[K] + Imag(P, K) * Imag(P, K);
  }
  TMeasurementEngine& FEngine;
  TTimeDomain& FRecording;
  TTimeDomain& FImpulse;
};

// The spectrum and its dB magnitudes, as the magnitude button computes them.
void ComputeSpectrum(const TTimeDomain& Time, TFrequencyDomain& Frequency) {
  const uint32_t n = Frequency.FFTSize();
  std::vector<double> x(n, 0.0);
  const float* data = Time.Channels().Items(0).ChannelData.data();
  for (uint32_t k = 0; k < std::min(n, Time.MaximumTime()); ++k)
    x[k] = data[k];
  TFrequencyDomainChannel& channel = Frequency.Channels().Items(0);
  channel.Spectrum = PackedDFT(x);
  for (uint32_t k = 0; k <= n / 2; ++k) {
    const double im = k > 0 && k < n / 2 ? channel.Spectrum[n / 2 + k] : 0.0;
    channel.Magnitude[k] =
        10 * std::log10(channel.Spectrum[k] * channel.Spectrum[k] + im * im + 1e-30);
  }
  Frequency.Channels().Items(0).NotifyChart();
}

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
  engine.Settings().SENoiseFloor = 1;
  engine.Settings().SEMaxLength = 1;
  engine.Settings().SEReps = 2;
  TQuietView view;
  engine.SetView(&view);
  // The program's deconvolution replaces this once merged.
  TPlainDeconvolution deconvolution(engine, recording, impulse);
  engine.SetFinishStep(&deconvolution);
  std::printf("measuring through the simulated room:\n");
  engine.StartMeasurement();
  for (int calls = 0; engine.Busy() && calls < 100000; ++calls) {
    if (host.Active()) host.Call(engine);
    engine.Poll();
    if (view.Armed) {
      view.Armed = false;
      engine.StopTimer();
    }
  }
  impulseSpectrum.SetFFTSize(kImpulseLength);
  // The program's spectrum FFT replaces this once merged.
  ComputeSpectrum(impulse, impulseSpectrum);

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
