#pragma once
// The measurement chain at the core level, without the engine: an
// exponential sweep drives a memoryless polynomial after a gain (and, if
// given, a linear room), and the recording is deconvolved circularly as the
// finish step does it (TFFTRealSingle, recording spectrum over excitation
// spectrum), leaving the full circular result.
#include <cmath>
#include <cstdint>
#include <vector>

#include "fft/FFTRealSingle.h"
#include "measurement/SpectralDivision.h"
#include "signal/Domain.h"
#include "signal/Generators.h"
#include "signal/SweepParameters.h"
#include "signal/SyncSweep.h"

struct TChainDevice {
  double Gain = 1.0; // A: the sweep reaches the polynomial with this amplitude
  // a2, a3, ... of y = u + a2 u^2 + a3 u^3 + ...
  std::vector<double> Coefficients;
  // A linear room after the polynomial; empty for none.
  std::vector<double> Room;
  // Samples of pure delay after it all (less than the chain's Tail), as a
  // latency nothing took out leaves it.
  TFrame Delay = 0;
  // Peak of the white noise added to the recording (a fixed sequence).
  double Noise = 0.0;

  double Shape(double U) const {
    double y = U, power = U;
    for (double a : Coefficients) {
      power *= U;
      y += a * power;
    }
    return y;
  }
};

struct TChainResult {
  TSweepParameters Sweep;
  std::vector<float> Excitation;
  std::vector<float> Recording;
  std::vector<float> Circular; // the whole deconvolution, N samples
  TFrame LinearLength = 0;     // what the finish step keeps: recording - excitation
};

// Size is the chosen size (the sync sweep adjusts it); the recording holds
// the sweep's answer and Tail samples more.
inline TChainResult RunChain(double Rate, bool Sync, TFrame Size, const TChainDevice& Device,
                             TFrame Tail = 4096) {
  TChainResult result;
  result.Sweep = Sync ? SyncSweepParameters(Size, Rate) : LogSweepParameters(Size, Rate);
  const TFrame e = result.Sweep.Length;
  TTimeDomain domain;
  TTimeDomainChannel& channel = domain.Channels().Add();
  domain.SetMaximumTime(static_cast<uint32_t>(e));
  if (Sync)
    GenerateSyncSweep(channel, Rate);
  else
    GenerateLogSweep(channel, SweepStartFraction(Rate), 0.5f);
  result.Excitation = channel.ChannelData;

  const TFrame r = e + Tail;
  std::vector<double> shaped(static_cast<std::size_t>(r), 0.0);
  for (TFrame i = 0; i < e; ++i)
    shaped[static_cast<std::size_t>(i + Device.Delay)] =
        Device.Shape(Device.Gain * result.Excitation[static_cast<std::size_t>(i)]);
  result.Recording.assign(static_cast<std::size_t>(r), 0.0f);
  if (Device.Room.empty()) {
    for (TFrame i = 0; i < r; ++i)
      result.Recording[static_cast<std::size_t>(i)] =
          static_cast<float>(shaped[static_cast<std::size_t>(i)]);
  } else {
    for (TFrame i = 0; i < r; ++i) {
      double sum = 0.0;
      for (std::size_t k = 0; k < Device.Room.size() && k <= static_cast<std::size_t>(i); ++k)
        sum += Device.Room[k] * shaped[static_cast<std::size_t>(i) - k];
      result.Recording[static_cast<std::size_t>(i)] = static_cast<float>(sum);
    }
  }

  if (Device.Noise > 0.0) {
    uint32_t state = 12345u;
    for (float& v : result.Recording) {
      state = state * 1664525u + 1013904223u;
      v += static_cast<float>(Device.Noise * (static_cast<double>(state) / 2147483648.0 - 1.0));
    }
  }

  const int32_t n = DeconvolutionLength(e, r);
  TFFTRealSingle fft(n);
  std::vector<float> x(static_cast<std::size_t>(n), 0.0f), y(x.size(), 0.0f), X(x.size()),
      Y(x.size());
  std::copy(result.Excitation.begin(), result.Excitation.end(), x.begin());
  std::copy(result.Recording.begin(), result.Recording.end(), y.begin());
  fft.ForwardTransform(X, x);
  fft.ForwardTransform(Y, y);
  DivideSpectra(Y, X);
  result.Circular.resize(x.size());
  fft.InverseTransform(Y, result.Circular);
  fft.RescaleByLength(result.Circular);
  result.LinearLength = r - e;
  return result;
}
