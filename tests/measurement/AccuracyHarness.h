#pragma once
// Measures how well a measurement recovers a known system: the engine and
// the finish step run through a loop-back whose path is a synthetic room
// (direct sound, then exponentially decaying noise) plus white noise. The
// room is applied by uniformly partitioned FFT convolution done with FFTW,
// so the path owes nothing to our own transform. Shared by the accuracy test
// and the deconvolution benchmark.
#include <fftw3.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "LoopbackTestHost.h"
#include "measurement/FinishStep.h"
#include "signal/Generators.h"
#include "signal/LevelConversions.h"
#include "signal/RandomGenerator.h"

namespace accuracy {

// Direct sound at sample 0, then noise decaying by 60 dB in DecaySeconds,
// Seconds long in all.
inline std::vector<float> SyntheticRoom(double Rate, double Seconds = 0.5,
                                        double DecaySeconds = 0.4, uint32_t Seed = 7) {
  std::mt19937 random(Seed);
  std::normal_distribution<double> gauss(0.0, 0.1);
  const auto n = static_cast<std::size_t>(Seconds * Rate);
  std::vector<float> room(n);
  room[0] = 1.0f;
  const double perSample = std::log(1000.0) / (DecaySeconds * Rate);
  for (std::size_t i = 1; i < n; ++i)
    room[i] = static_cast<float>(gauss(random) * std::exp(-perSample * static_cast<double>(i)));
  return room;
}

// A host whose input is the room's response to its output, one buffer late
// (the latency it reports), plus white noise of NoiseRms.
class TConvolvingHost : public IMeasurementHost {
public:
  TConvolvingHost(std::vector<float> Room, int32_t BufferSize, double Rate, double NoiseRms,
                  uint32_t Seed = 11)
      : FP(BufferSize), FRate(Rate), FNoise(0.0, NoiseRms), FRandom(Seed), FNoiseRms(NoiseRms) {
    const std::size_t p = static_cast<std::size_t>(FP);
    FParts = (Room.size() + p - 1) / p;
    FBins = p + 1;
    FTime.assign(2 * p, 0.0);
    FSpectrum.assign(FBins, {});
    FRoom.assign(FParts * FBins, {});
    FHistory.assign(FParts * FBins, {});
    FForward =
        fftw_plan_dft_r2c_1d(static_cast<int>(2 * p), FTime.data(),
                             reinterpret_cast<fftw_complex*>(FSpectrum.data()), FFTW_ESTIMATE);
    FInverse = fftw_plan_dft_c2r_1d(static_cast<int>(2 * p),
                                    reinterpret_cast<fftw_complex*>(FSpectrum.data()), FTime.data(),
                                    FFTW_ESTIMATE);
    for (std::size_t k = 0; k < FParts; ++k) {
      std::fill(FTime.begin(), FTime.end(), 0.0);
      for (std::size_t j = 0; j < p && k * p + j < Room.size(); ++j)
        FTime[j] = Room[k * p + j];
      fftw_execute(FForward);
      std::copy(FSpectrum.begin(), FSpectrum.end(),
                FRoom.begin() + static_cast<std::ptrdiff_t>(k * FBins));
    }
    FLastOutput.assign(p, 0.0);
    FNextInput.assign(p, 0.0f);
    In.assign(1, TSingleArray(p));
    Out.assign(1, TSingleArray(p));
  }
  ~TConvolvingHost() override {
    fftw_destroy_plan(FForward);
    fftw_destroy_plan(FInverse);
  }

  int32_t BufferSize() const override { return FP; }
  double SampleRate() const override { return FRate; }
  int32_t InputChannelOffset() const override { return 0; }
  int32_t OutputChannelOffset() const override { return 0; }
  int32_t InputLatency() const override { return FP / 2; }
  int32_t OutputLatency() const override { return FP - FP / 2; }
  bool Active() const override { return FActive; }
  void SetActive(bool Value) override { FActive = Value; }

  void Call(TMeasurementEngine& Engine) {
    const std::size_t p = static_cast<std::size_t>(FP);
    for (std::size_t j = 0; j < p; ++j) {
      In[0][j] = FNextInput[j] + (FNoiseRms > 0 ? static_cast<float>(FNoise(FRandom)) : 0.0f);
      Out[0][j] = 0.0f;
    }
    Engine.ASIOHostBufferSwitch(this, In, Out);
    Convolve(Out[0]);
    ++Calls;
  }
  int64_t Calls = 0;

private:
  // Overlap-save: the room's response over this buffer's span becomes the
  // next buffer's input.
  void Convolve(const TSingleArray& Output) {
    const std::size_t p = static_cast<std::size_t>(FP);
    for (std::size_t j = 0; j < p; ++j) {
      FTime[j] = FLastOutput[j];
      FTime[p + j] = Output[j];
      FLastOutput[j] = Output[j];
    }
    fftw_execute(FForward);
    // Newest spectrum first in a ring of FParts slots.
    FHead = (FHead + FParts - 1) % FParts;
    std::copy(FSpectrum.begin(), FSpectrum.end(),
              FHistory.begin() + static_cast<std::ptrdiff_t>(FHead * FBins));
    std::fill(FSpectrum.begin(), FSpectrum.end(), std::complex<double>{});
    for (std::size_t k = 0; k < FParts; ++k) {
      const std::complex<double>* x = &FHistory[((FHead + k) % FParts) * FBins];
      const std::complex<double>* h = &FRoom[k * FBins];
      for (std::size_t b = 0; b < FBins; ++b)
        FSpectrum[b] += x[b] * h[b];
    }
    fftw_execute(FInverse);
    const double scale = 1.0 / static_cast<double>(2 * p);
    for (std::size_t j = 0; j < p; ++j)
      FNextInput[j] = static_cast<float>(FTime[p + j] * scale);
  }

  int32_t FP;
  double FRate;
  std::normal_distribution<double> FNoise;
  std::mt19937 FRandom;
  double FNoiseRms;
  bool FActive = false;
  std::size_t FParts = 0, FBins = 0, FHead = 0;
  std::vector<double> FTime, FLastOutput;
  std::vector<std::complex<double>> FSpectrum, FRoom, FHistory;
  std::vector<float> FNextInput;
  fftw_plan FForward, FInverse;

public:
  TArrayOfSingleArray In, Out;
};

enum class TExcitation { log, lin, mls, noise };

inline const char* Name(TExcitation Type) {
  switch (Type) {
  case TExcitation::log:
    return "log";
  case TExcitation::lin:
    return "lin";
  case TExcitation::mls:
    return "mls";
  case TExcitation::noise:
    return "noise";
  }
  return "";
}

// The energy of (recovered - truth) over the energy of the truth, in dB, over
// the truth's length.
inline double ErrorDb(const TSingleArray& Recovered, const std::vector<float>& Truth) {
  double error = 0, energy = 0;
  for (std::size_t i = 0; i < Truth.size(); ++i) {
    const double r = i < Recovered.size() ? Recovered[i] : 0.0;
    error += (r - Truth[i]) * (r - Truth[i]);
    energy += static_cast<double>(Truth[i]) * Truth[i];
  }
  return 10 * std::log10(error / energy);
}

// The energy of Recovered from sample From on, relative to Truth's, dB:
// what a response holds past the room's end.
inline double TailDb(const std::vector<float>& Recovered, std::size_t From,
                     const std::vector<float>& Truth) {
  double tail = 0, energy = 0;
  for (std::size_t i = From; i < Recovered.size(); ++i)
    tail += static_cast<double>(Recovered[i]) * Recovered[i];
  for (float v : Truth)
    energy += static_cast<double>(v) * v;
  return 10 * std::log10(tail / energy + 1e-30);
}

// One whole measurement of the synthetic room; returns the error in dB.
inline double MeasureRoom(TExcitation Type, double NoiseDbfs, int Repetitions,
                          uint32_t Size = 65536, double Rate = 44100) {
  const std::vector<float> room = SyntheticRoom(Rate);
  TTimeDomain sweep, recording, noise, ir;
  for (TTimeDomain* d : {&sweep, &recording, &noise, &ir}) {
    d->SetMaximumTime(8192);
    d->Channels().Add();
  }
  sweep.SetMaximumTime(Size);
  TTimeDomainChannel& x = sweep.Channels().Items(0);
  SetRandSeed(12345);
  switch (Type) {
  case TExcitation::log:
    GenerateLogSweep(x, static_cast<float>(20 / Rate), 0.5f);
    break;
  case TExcitation::lin:
    GenerateLinearSweep(x, static_cast<float>(20 / Rate), 0.5f);
    break;
  case TExcitation::mls:
    GenerateSignNoise(x);
    break;
  case TExcitation::noise:
    GenerateNoise(x);
    break;
  }
  TConvolvingHost host(room, 1024, Rate, DecibelToAmplitude(static_cast<float>(NoiseDbfs)));
  TRecordingView view;
  TMeasurementEngine engine(host, sweep, recording, noise);
  TFinishOptions options;
  options.Normalize = false;
  TFinishStep finish(ir, view, options);
  engine.SetView(&view);
  engine.SetFinishStep(&finish);
  engine.Settings().NoiseFloorSeconds = 0;
  // The recording runs to the maximum length: the excitation, the room's
  // tail and room to spare.
  engine.Settings().MaximumLengthSeconds =
      static_cast<int32_t>(std::ceil((Size + 2 * room.size()) / Rate));
  engine.Settings().Repetitions = Repetitions;
  engine.StartMeasurement();
  while (engine.Busy() && host.Calls < 10'000'000) {
    if (host.Active()) host.Call(engine);
    engine.Poll();
  }
  return ErrorDb(ir.Channels().Items(0).ChannelData, room);
}

} // namespace accuracy
