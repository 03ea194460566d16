// STIPA, the direct method, against the indirect method on the same rooms:
// the STIPA signal (with a noise of its own spectrum, 15 dB below it in
// every band) played through a room by FFTW's convolution, recorded for
// the signal's length, must give the STI the room's impulse response gives
// with an SNR of 15 dB, within 0.03 (the agreement IEC 60268-16 expects of
// the two methods); a unit room gives at least 0.99.
#include <cmath>
#include <complex>
#include <vector>

#include <fftw3.h>
#include <gtest/gtest.h>

#include "DecaySignals.h"
#include "analysis/SpeechTransmission.h"
#include "analysis/StipaAnalysis.h"
#include "analysis/StipaSignal.h"

namespace {
constexpr double kRate = 48000;

// The first Signal.size() samples of Signal convolved with Room.
std::vector<float> Played(const std::vector<float>& Signal, const std::vector<float>& Room) {
  std::size_t size = 1;
  while (size < Signal.size() + Room.size())
    size *= 2;
  std::vector<double> a(size, 0.0), b(size, 0.0);
  std::copy(Signal.begin(), Signal.end(), a.begin());
  std::copy(Room.begin(), Room.end(), b.begin());
  std::vector<std::complex<double>> fa(size / 2 + 1), fb(size / 2 + 1);
  const auto n = static_cast<int>(size);
  const auto forward = [&](std::vector<double>& In, std::vector<std::complex<double>>& Out) {
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, In.data(), reinterpret_cast<fftw_complex*>(Out.data()),
                                          FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
  };
  forward(a, fa);
  forward(b, fb);
  for (std::size_t k = 0; k < fa.size(); ++k)
    fa[k] *= fb[k];
  fftw_plan plan =
      fftw_plan_dft_c2r_1d(n, reinterpret_cast<fftw_complex*>(fa.data()), a.data(), FFTW_ESTIMATE);
  fftw_execute(plan);
  fftw_destroy_plan(plan);
  std::vector<float> out(Signal.size());
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<float>(a[i] / static_cast<double>(size));
  return out;
}

double Rms(const std::vector<float>& X) {
  double sum = 0;
  for (const float x : X)
    sum += static_cast<double>(x) * x;
  return std::sqrt(sum / static_cast<double>(X.size()));
}

// The STIPA signal with its own unmodulated spectrum SnrDb below it.
std::vector<float> SignalWithNoise(double SnrDb) {
  std::vector<float> signal = StipaSignal({kRate, 18, 1, kStipaDepth});
  if (std::isinf(SnrDb)) return signal;
  const std::vector<float> noise = StipaSignal({kRate, 18, 2, 0});
  const double gain = Rms(signal) / Rms(noise) * std::pow(10.0, -SnrDb / 20);
  for (std::size_t n = 0; n < signal.size(); ++n)
    signal[n] += static_cast<float>(gain * noise[n]);
  return signal;
}

TEST(Stipa, AgreesWithTheIndirectMethod) {
  const std::vector<float> source = SignalWithNoise(15);
  TStiLevels ratio;
  ratio.SnrDb = 15;
  for (const double t : {0.5, 1.0, 2.0}) {
    SCOPED_TRACE(t);
    const std::vector<float> room = DecayingSignNoise(kRate, t, std::max(2.0, 1.3 * t), 0.01, 11);
    const double indirect = AnalyzeSpeechTransmission(room, kRate, ratio).Figures.Sti;
    const double direct = AnalyzeStipa(Played(source, room), kRate).Figures.Sti;
    EXPECT_NEAR(direct, indirect, 0.03);
  }
}

TEST(Stipa, UnitRoomTransmitsEverything) {
  const TStipa stipa = AnalyzeStipa(SignalWithNoise(INFINITY), kRate);
  EXPECT_GE(stipa.Figures.Sti, 0.99);
  for (const auto& band : stipa.Measured)
    for (const double m : band)
      EXPECT_NEAR(m, 1, 0.06);
}

TEST(Stipa, RefusesShortRecordingsAndLowRates) {
  const std::vector<float> signal = StipaSignal({kRate, 14.9, 1, kStipaDepth});
  EXPECT_THROW(AnalyzeStipa(signal, kRate), std::invalid_argument);
  EXPECT_THROW(AnalyzeStipa(std::vector<float>(400000, 0.1f), 22050), std::invalid_argument);
  // The signal itself is made at any rate and length, without the carriers
  // that reach the Nyquist frequency (and no 0 / 0 for none).
  EXPECT_EQ(StipaSignal({16000, 2, 1, kStipaDepth}).size(), 32000u);
  EXPECT_EQ(StipaSignal({200, 0.05, 1, kStipaDepth}), std::vector<float>(10, 0.0f));
  EXPECT_TRUE(StipaSignal({kRate, 0, 1, kStipaDepth}).empty());
}

// The same seed gives the same signal; another seed another one.
TEST(Stipa, SignalIsDeterministic) {
  const std::vector<float> a = StipaSignal({kRate, 2, 5, kStipaDepth});
  EXPECT_EQ(a, StipaSignal({kRate, 2, 5, kStipaDepth}));
  EXPECT_NE(a, StipaSignal({kRate, 2, 6, kStipaDepth}));
}
} // namespace
