// Writes a measurement with harmonics, as "measure --harmonics" does: a
// synchronized sweep through the simulated device's memoryless
// nonlinearity (y = u + a2 u^2 + a3 u^3 + ...), deconvolved circularly as
// the finish step does it, the linear response saved as OUT.wav and the
// harmonics cut from the deconvolution as OUT-h2.wav ... beside it
// (measurement/HarmonicFiles.h), all scaled by the one factor that brings
// OUT.wav's peak to -0.1 dBFS, as 32-bit float WAV files.
//
//   harmonic_files OUT.wav A2,A3,... [ORDER]     (48 kHz, 2^17-sample sweep)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/HarmonicSeparation.h"
#include "asio/drivers/MemorylessNonlinearity.h"
#include "audiofile/WaveFile.h"
#include "fft/FFTRealSingle.h"
#include "fft/FFTTables.h"
#include "measurement/HarmonicFiles.h"
#include "measurement/SpectralDivision.h"
#include "signal/Domain.h"
#include "signal/SyncSweep.h"

namespace {
constexpr double kRate = 48000;
constexpr TFrame kSweepSize = 1 << 17;

void Write(const std::string& Name, const std::vector<float>& Samples, double Factor) {
  std::vector<float> scaled(Samples.size());
  std::transform(Samples.begin(), Samples.end(), scaled.begin(),
                 [&](float x) { return static_cast<float>(x * Factor); });
  TWaveFile file;
  file.SetFileName(Name);
  file.SetChannels(1);
  file.SetSampleRate(kRate);
  file.SetBitsPerSample(32);
  file.SetEncoding(TSampleEncoding::seFloat);
  file.SetSampleFrames(static_cast<TFrame>(scaled.size()));
  file.OpenWrite();
  file.WriteSamples(scaled.data(), static_cast<TFrame>(scaled.size()));
  file.Close();
  std::printf("%s\n", Name.c_str());
}
} // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: harmonic_files OUT.wav A2,A3,... [ORDER]\n");
    return 2;
  }
  InitializeFFTTables();
  const std::string out = argv[1];
  std::vector<double> coefficients;
  std::istringstream in(argv[2]);
  for (std::string part; std::getline(in, part, ',');)
    coefficients.push_back(std::stod(part));
  const int order = argc == 4 ? std::stoi(argv[3]) : 5;

  const TSweepParameters sweep = SyncSweepParameters(kSweepSize, kRate);
  TTimeDomain excitation;
  TTimeDomainChannel& channel = excitation.Channels().Add();
  excitation.SetMaximumTime(sweep.Length);
  GenerateSyncSweep(channel, kRate);
  const TFrame e = sweep.Length, r = e + static_cast<TFrame>(kRate);
  std::vector<float> played(channel.ChannelData.begin(), channel.ChannelData.end());
  std::vector<float> recorded(static_cast<std::size_t>(r), 0.0f);
  std::copy(played.begin(), played.end(), recorded.begin());
  TMemorylessNonlinearity device;
  device.Prepare(coefficients);
  device.Apply(recorded.data(), static_cast<int32_t>(e));

  const int32_t n = DeconvolutionLength(e, r);
  TFFTRealSingle fft(n);
  std::vector<float> x(static_cast<std::size_t>(n), 0.0f), y(x.size(), 0.0f), X(x.size()),
      Y(x.size()), circular(x.size());
  std::copy(played.begin(), played.end(), x.begin());
  std::copy(recorded.begin(), recorded.end(), y.begin());
  fft.ForwardTransform(X, x);
  fft.ForwardTransform(Y, y);
  DivideSpectra(Y, X);
  fft.InverseTransform(Y, circular);
  fft.RescaleByLength(circular);

  const TFrame linear = r - e;
  const THarmonicResponses harmonics = SeparateHarmonics(circular, sweep, order, linear);
  const std::vector<float> result(circular.begin(), circular.begin() + linear);
  float peak = 0;
  for (const float v : result)
    peak = std::max(peak, std::fabs(v));
  const double factor = std::pow(10.0, -0.1 / 20) / peak;
  Write(out, result, factor);
  for (int k = 2; k <= order; ++k)
    Write(HarmonicFileName(out, k), WrappedSamples(harmonics.Response(k)), factor);
  return 0;
}
