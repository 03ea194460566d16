// The division's vector and threaded forms against the plain bin routine,
// bit for bit, and the deconvolver's concurrent pipeline against the same
// steps run one after the other and against a closed form (a recording made
// by circular convolution with a known response, in double precision).
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fft/FFTRealSingle.h"
#include "fft/VectorFeatures.h"
#include "measurement/BackgroundTask.h"
#include "measurement/Deconvolver.h"
#include "measurement/Excitation.h"
#include "measurement/SpectralBins.h"
#include "measurement/SpectralDivision.h"

namespace {
std::vector<float> Random(std::size_t N, uint32_t Seed, float Scale = 1.0f) {
  std::mt19937 engine(Seed);
  std::uniform_real_distribution<float> uniform(-Scale, Scale);
  std::vector<float> v(N);
  for (float& x : v)
    x = uniform(engine);
  return v;
}

bool SameBits(const std::vector<float>& A, const std::vector<float>& B) {
  return A.size() == B.size() && std::memcmp(A.data(), B.data(), A.size() * sizeof(float)) == 0;
}

// Spectra of N = 2H whose bins run through the cases that take another
// branch: zero, subnormal, huge and non-finite parts, quotients that
// overflow or underflow a float, and ordinary values.
void TrickySpectra(std::size_t H, std::vector<float>& Y, std::vector<float>& X) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float sub = std::numeric_limits<float>::denorm_min();
  const float parts[] = {0.0f,  -0.0f,  1.0f, -2.5f, sub, -sub * 3, 1e-30f, 1e-20f, 1e20f,
                         3e38f, -3e38f, inf,  -inf,  nan, 1e-45f,   7.0f,   1e30f};
  const std::size_t count = std::size(parts);
  Y = Random(2 * H, 1, 4.0f);
  X = Random(2 * H, 2, 4.0f);
  for (std::size_t k = 1; k < H; ++k) {
    // Every combination of parts for X, a sweep of them for Y.
    X[k] = parts[k % count];
    X[H + k] = parts[(k / count) % count];
    Y[k] = parts[(k / (count * count)) % count];
    Y[H + k] = parts[(k * 7) % count];
    if (k % 3 == 0) Y[k] *= 1e10f;
  }
}
} // namespace

TEST(SpectralBins, VectorRoutineMatchesThePlainOneBitForBit) {
#if defined(__x86_64__)
  if (!DetectedVectorFeatures().Avx2) GTEST_SKIP() << "no AVX2 on this processor";
  // H odd and even, so both the vector body and the one-by-one tail run,
  // from a first bin that is not a multiple of four.
  for (const std::size_t h : {std::size_t{9}, std::size_t{5000}, std::size_t{5003}}) {
    std::vector<float> y, x;
    TrickySpectra(h, y, x);
    std::vector<float> plain = y, vector = y;
    DivideBinsPlain(plain.data(), x.data(), h, 1, h);
    DivideBinsAvx2(vector.data(), x.data(), h, 1, h);
    EXPECT_TRUE(SameBits(plain, vector)) << "H=" << h;
    for (float v : vector)
      ASSERT_TRUE(std::isfinite(v)) << "H=" << h;
  }
#else
  GTEST_SKIP() << "no vector routine on this processor";
#endif
}

TEST(SpectralBins, SharedDivisionMatchesOneThreadAndTheDoubleQuotient) {
  // Long enough for the worker to take the lower half.
  const std::size_t h = 2 * kSharedDivisionBins;
  std::vector<float> y, x;
  TrickySpectra(h, y, x);
  const std::vector<float> before = y;
  std::vector<float> plain = y;
  DivideBinsPlain(plain.data(), x.data(), h, 1, h);
  DivideSpectra(y, x);
  // The edge bins (0 and H) are DivideSpectra's own.
  plain[0] = y[0];
  plain[h] = y[h];
  EXPECT_TRUE(SameBits(plain, y));
  // Where both parts are ordinary, the quotient is the complex one to
  // float precision.
  for (std::size_t k = 1; k < h; ++k) {
    const std::complex<double> num(before[k], before[h + k]), den(x[k], x[h + k]);
    const std::complex<double> q = num / den;
    // |X|^2 is rounded to float first: skip the bins where that is 0 or
    // infinite, or where the quotient leaves the float range.
    if (!std::isfinite(std::abs(q)) || !(std::norm(den) > 1e-36 && std::norm(den) < 1e36) ||
        std::abs(q) > 1e30 || std::abs(q) < 1e-30)
      continue;
    const double tolerance = 4e-7 * std::abs(q);
    ASSERT_NEAR(y[k], q.real(), tolerance) << k;
    ASSERT_NEAR(y[h + k], q.imag(), tolerance) << k;
  }
}

TEST(BackgroundTask, RunsBesideTheCallerAndHandsBackItsError) {
  const std::thread::id caller = std::this_thread::get_id();
  std::thread::id ran;
  {
    TBackgroundTask task([&] { ran = std::this_thread::get_id(); });
    task.Wait();
  }
  EXPECT_NE(ran, caller);

  TBackgroundTask failing([] { throw std::runtime_error("worker failed"); });
  for (int call = 0; call < 2; ++call)
    EXPECT_THROW(failing.Wait(), std::runtime_error) << "call " << call;

  // Destroyed without a wait: the task still ends before what it writes goes.
  std::atomic<bool> done{false};
  {
    TBackgroundTask slow([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      done = true;
    });
  }
  EXPECT_TRUE(done);
}

TEST(Deconvolver, RecoversAKnownResponseAsTheStepsInTurnDo) {
  // Below and at the length from which the division is shared.
  for (const int32_t n : {1 << 12, static_cast<int32_t>(4 * kSharedDivisionBins)}) {
    const std::size_t e = static_cast<std::size_t>(n) / 4;
    const std::vector<float> excitation = Random(e, 3);
    const std::vector<double> response{0.0, 0.0, 0.5, -0.25, 0.0, 0.125, 0.0, -0.0625};
    // Recording := excitation convolved with response, in double precision.
    std::vector<float> recording(e + response.size());
    for (std::size_t i = 0; i < recording.size(); ++i) {
      double sum = 0;
      for (std::size_t j = 0; j < response.size(); ++j)
        if (i >= j && i - j < e) sum += response[j] * excitation[i - j];
      recording[i] = static_cast<float>(sum);
    }
    // Through a workspace that an earlier deconvolution of other signals
    // left dirty, as the finish step's is on a second measurement.
    TDeconvolutionWorkspace workspace;
    workspace.Prepare(n);
    std::vector<float> block(static_cast<std::size_t>(n));
    {
      const std::vector<float> otherExcitation = Random(e + 17, 5),
                               otherRecording = Random(2 * e, 6);
      TDeconvolver earlier(workspace, otherExcitation);
      earlier.Respond(otherRecording, false, block);
    }
    workspace.Prepare(n);
    {
      TDeconvolver deconvolver(workspace, excitation);
      deconvolver.Respond(recording, false, block);
    }
    TFFTRealSingle& fft = *workspace.FFT;
    for (std::size_t i = 0; i < 64; ++i)
      ASSERT_NEAR(block[i], i < response.size() ? response[i] : 0.0, 1e-4) << "N=" << n << " " << i;

    // The same steps on one thread, one after the other.
    std::vector<float> padded(static_cast<std::size_t>(n)), x(padded.size()), y(padded.size());
    PadBlock(padded, excitation);
    fft.ForwardTransform(x, padded);
    PadBlock(padded, recording);
    fft.ForwardTransform(y, padded);
    DivideSpectra(y, x);
    fft.InverseTransform(y, padded);
    fft.RescaleByLength(padded);
    EXPECT_TRUE(SameBits(block, padded)) << "N=" << n;
  }
}

// A sweep faded in and out over 100 Hz ... 10 kHz, recorded through a unit
// loopback with noise 180 dB down: the circular deconvolution is causal
// (the lags before 0, at the block's end, hold less than -60 dB of its
// energy), and its magnitude is 1 within 0.01 dB where the sweep played at
// full level, by a naive double-precision DFT. Without the band limit the
// noise, divided by the sweep's empty bands, swamps it. A broadband
// excitation (noise) keeps its spectrum bit for bit.
TEST(Deconvolver, ABandLimitedExcitationGivesACausalResponseWithItsBandIntact) {
  constexpr double kRate = 44100;
  TTimeDomain sweep;
  sweep.Channels().Add();
  GenerateExcitation(sweep, TExcitationType::etLogSweep, 65536, "", kRate,
                     TSweepRange{100, 10000, 50, 50});
  const TSingleArray& played = sweep.Channels().Items(0).ChannelData;
  const std::vector<float> excitation(played.begin(), played.begin() + 65536);
  std::vector<float> recording = Random(excitation.size() + 8192, 7, 1e-9f);
  for (std::size_t i = 0; i < excitation.size(); ++i)
    recording[i] += excitation[i];
  const int32_t n = DeconvolutionLength(65536, static_cast<TFrame>(recording.size()));
  TDeconvolutionWorkspace workspace;
  workspace.Prepare(n);
  std::vector<float> block(static_cast<std::size_t>(n));
  TDeconvolver(workspace, excitation).Respond(recording, false, block);

  double total = 0, before = 0;
  for (std::size_t i = 0; i < block.size(); ++i) {
    total += double{block[i]} * block[i];
    if (i >= block.size() / 2) before += double{block[i]} * block[i];
  }
  EXPECT_LT(10 * std::log10(before / total), -60);
  // The fades end where the sweep reaches 100 (10000/100)^(0.05 s / T) Hz.
  const double share = 0.05 / (65536 / kRate);
  const double low = 100 * std::pow(100.0, share) * 1.1,
               high = 10000 * std::pow(100.0, -share) / 1.1;
  for (int k = 0; k <= 10; ++k) {
    const double hz = low * std::pow(high / low, k / 10.0);
    std::complex<double> sum = 0;
    for (std::size_t i = 0; i < block.size() / 2; ++i)
      sum += double{block[i]} * std::polar(1.0, -2 * std::numbers::pi * hz * i / kRate);
    EXPECT_NEAR(20 * std::log10(std::abs(sum)), 0, 0.01) << hz << " Hz";
  }

  const std::vector<float> noise = Random(1 << 15, 9);
  std::vector<float> padded(1 << 16, 0.0f), spectrum(padded.size());
  std::copy(noise.begin(), noise.end(), padded.begin());
  TFFTRealSingle fft(1 << 16);
  fft.ForwardTransform(spectrum, padded);
  std::vector<float> limited = spectrum;
  BandLimitExcitation(limited);
  EXPECT_TRUE(SameBits(limited, spectrum));
}
