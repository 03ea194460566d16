#include "fft/WindowFunctions.h"

#include <cmath>
#include <numbers>

namespace {

// w = A0 - A1 cos t + A2 cos 2t - A3 cos 3t.
struct TCosineSum {
  long double A0, A1, A2, A3;
};

constexpr TCosineSum kHanning{0.5L, 0.5L, 0, 0};
constexpr TCosineSum kHamming{0.54L, 0.46L, 0, 0};
constexpr TCosineSum kBlackman{0.42L, 0.5L, 0.08L, 0};
constexpr TCosineSum kBlackmanHarris{0.35875L, 0.48829L, 0.14128L, 0.01168L};
constexpr TCosineSum kFlatTop{0.2810639L, 0.5208972L, 0.1980399L, 0};
constexpr TCosineSum kAlbrecht2T{0.5383553946707251L, 0.4616446053292749L, 0, 0};
constexpr TCosineSum kAlbrecht3T{0.4243800934609435L, 0.4973406350967378L, 0.07827927144231873L, 0};
constexpr TCosineSum kAlbrecht4T{0.3635819267707608L, 0.4891774371450171L, 0.1365995139786921L,
                                 0.01064112210553003L};

constexpr long double kTwoPi = 2 * std::numbers::pi_v<long double>;

// Rotates (c, s) = (cos t, sin t) by a fixed step instead of calling cos per
// sample. With RotateFirst the first sample sits one step in (angle 2*pi/N).
template <const TCosineSum& W, bool RotateFirst>
void ApplyCosineSum(float* Block, int32_t N, long double Step) {
  const long double cosStep = std::cos(Step), sinStep = std::sin(Step);
  long double c = 1, s = 0;
  const auto rotate = [&] {
    const long double next = c * cosStep - s * sinStep;
    s = s * cosStep + c * sinStep;
    c = next;
  };
  for (int32_t k = 0; k < N; ++k) {
    if (RotateFirst) rotate();
    const long double cos2 = c * c - s * s;
    const long double cos3 = c * c * c - 3 * s * s * c;
    const long double w = W.A0 - W.A1 * c + W.A2 * cos2 - W.A3 * cos3;
    Block[k] = static_cast<float>(Block[k] * w);
    if (!RotateFirst) rotate();
  }
}

template <const TCosineSum& W>
void CosineSumWindow(float* Block, int32_t N) {
  ApplyCosineSum<W, true>(Block, N, kTwoPi / N);
}

// The flat top of the spectrum component: 0 ... 2*pi over the whole block
// (a single sample gets the value at angle 0).
void SymmetricFlatTopWindow(float* Block, int32_t N) {
  ApplyCosineSum<kFlatTop, false>(Block, N, N > 1 ? kTwoPi / (N - 1) : 0);
}

void RectangularWindow(float*, int32_t) {}

void BartlettWindow(float* Block, int32_t N) {
  Block[0] *= 0.0f;
  for (int32_t j = 1; j < N / 2; ++j) {
    const double w = 2.0 * j / N;
    Block[j] = static_cast<float>(Block[j] * w);
    Block[N - j] = static_cast<float>(Block[N - j] * w);
  }
}

void GaussianWindow(float* Block, int32_t N) {
  const double n = N, nn = n * n; // in floating point: no overflow for any N
  for (int32_t k = 0; k < N; ++k) {
    const double d = 2.0 * k - n;
    Block[k] = static_cast<float>(Block[k] * std::exp(-5.0 * d * d / nn));
  }
}

void WelchWindow(float* Block, int32_t N) {
  const double n = N;
  const float q = static_cast<float>(4.0 / (n * n));
  const int32_t half = N / 2;
  for (int32_t a = 0; a < half; ++a) {
    const double w = 1.0 - static_cast<double>(a) * a * q;
    Block[half + a] = static_cast<float>(Block[half + a] * w);
    Block[half - 1 - a] = static_cast<float>(Block[half - 1 - a] * w);
  }
}

// The spectrum component's Welch: 1 at the first sample, falling to the end.
void FallingWelchWindow(float* Block, int32_t N) {
  const double nn = static_cast<double>(N) * N;
  for (int32_t k = 0; k < N; ++k) {
    const double kk = static_cast<double>(k) * k;
    Block[k] = static_cast<float>(Block[k] * (1.0 - kk / nn));
  }
}

TWindowTable MakeSingleWindows() {
  using enum TWindowMode;
  TWindowTable t;
  const auto set = [&t](TWindowMode Mode, TWindowRoutine Routine, double Factor) {
    t[static_cast<int>(Mode)] = TWindow{Routine, Factor};
  };
  set(wmRectangular, RectangularWindow, 1.0);
  set(wmBartlett, BartlettWindow, 2.0);
  set(wmHanning, CosineSumWindow<kHanning>, 2.0317);
  set(wmHamming, CosineSumWindow<kHamming>, 1.8768);
  set(wmGaussian, GaussianWindow, 2.0);
  set(wmBlackman, CosineSumWindow<kBlackman>, 2.0323);
  set(wmBlackmanHarris, CosineSumWindow<kBlackmanHarris>, 2.8);
  set(wmFlatTop, CosineSumWindow<kFlatTop>, 2.0);
  set(wmWelch, WelchWindow, 2.0);
  set(wmAlbrecht2T, CosineSumWindow<kAlbrecht2T>, 2.0);
  set(wmAlbrecht3T, CosineSumWindow<kAlbrecht3T>, 2.0);
  set(wmAlbrecht4T, CosineSumWindow<kAlbrecht4T>, 2.0);
  return t;
}

} // namespace

const TWindowTable& SingleWindows() {
  static const TWindowTable table = MakeSingleWindows();
  return table;
}

const TWindowTable& SDWindows() {
  static const TWindowTable table = [] {
    TWindowTable t = MakeSingleWindows();
    t[static_cast<int>(TWindowMode::wmFlatTop)]->Routine = SymmetricFlatTopWindow;
    t[static_cast<int>(TWindowMode::wmWelch)]->Routine = FallingWelchWindow;
    return t;
  }();
  return table;
}
