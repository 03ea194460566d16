#include "measurement/MeasurementEngine.h"

#include "measurement/SaveError.h"
#include "measurement/SignalChecks.h"
#include "signal/LevelConversions.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

namespace {
// The envelope's decay per sample: -38.3 dB per second at 44100 Hz.
constexpr double kEnvelopeDecay = 0.9999;
// The noise peak assumed without a noise phase: -80 dBFS.
constexpr float kDefaultNoisePeak = 0.0001f;

TTimeDomainChannel& Channel0(TTimeDomain& Domain) {
  return Domain.Channels().Items(0);
}

EMeasurementError NotEnoughMemory(TFrame Capacity) {
  return EMeasurementError("Not enough memory for a recording of " + std::to_string(Capacity) +
                           " samples: set a shorter \"Max. Length\".");
}
} // namespace

TMeasurementEngine::TMeasurementEngine(IMeasurementHost& Host, TTimeDomain& SweepTime,
                                       TTimeDomain& TimeDomain, TTimeDomain& NoiseFloorTime)
    : FHost(Host), FSweepTime(SweepTime), FTimeDomain(TimeDomain), FNoiseFloorTime(NoiseFloorTime) {
}

int32_t TMeasurementEngine::RepetitionCount() const {
  // A count below 1 asks for no repetitions: the measurement ends at once.
  return std::max(FSettings.Repetitions.load(std::memory_order_relaxed), 0);
}

TFrame TMeasurementEngine::RecordingLimit(double SampleRate) const {
  const int32_t seconds = FSettings.MaximumLengthSeconds.load(std::memory_order_relaxed);
  if (seconds <= 0) return 0;
  return static_cast<TFrame>(std::nearbyint(seconds * SampleRate));
}

void TMeasurementEngine::Post(TEventKind Kind, int32_t Value, TFrame Length) {
  FEvents.Push(TEvent{Kind, TEngineStatus::esNoiseFloor, Value, Length, 0.0f, 0.0f});
}

void TMeasurementEngine::PostStatus(TEngineStatus Status, int32_t Value) {
  FEvents.Push(TEvent{TEventKind::ekStatus, Status, Value, 0, FNoiseMean, FNoisePeak});
}

// --- window thread ------------------------------------------------------------

void TMeasurementEngine::StartMeasurement() {
  if (Busy()) throw EMeasurementError("A measurement is already running: wait until it has ended.");
  if (FTimeDomain.Channels().Count() == 0 || FNoiseFloorTime.Channels().Count() == 0 ||
      FSweepTime.Channels().Count() == 0)
    throw EMeasurementError("The signal containers have no channel to measure into.");
  Poll();

  const int32_t bs = FHost.BufferSize();
  const double rate = FHost.SampleRate();
  if (bs <= 0 || !(rate > 0))
    throw EMeasurementError("The audio device reports no usable buffer size or sample rate: "
                            "check the device settings.");

  const TFrame e = FSweepTime.MaximumTime();
  if (e == 0)
    throw EMeasurementError(
        "The excitation is empty: choose a size or an excitation file before measuring.");
  const std::span<const float> played(Channel0(FSweepTime).ChannelData.data(),
                                      static_cast<std::size_t>(e));
  if (const auto bad = FirstBadSample(played))
    throw EMeasurementError("The excitation holds the sample value " + SampleText(bad->Value) +
                            " at sample " + std::to_string(bad->Index) +
                            ", which no device can play: choose another excitation.");
  if (IsSilent(played))
    throw EMeasurementError("The excitation is silent (all of its " + std::to_string(e) +
                            " samples are 0; a sweep of one sample is): choose a larger size or "
                            "another excitation file.");
  const TFrame additional = FSettings.AdditionalLatency.load(std::memory_order_relaxed);
  if (additional < -kMaxAdditionalLatency || additional > kMaxAdditionalLatency)
    throw EMeasurementError("The additional latency (" + std::to_string(additional) +
                            " samples) lies outside -" + std::to_string(kMaxAdditionalLatency) +
                            " ... " + std::to_string(kMaxAdditionalLatency) +
                            ": set it to the round trip the latency measurement finds.");
  FTotalLatency = TFrame{FHost.InputLatency()} + TFrame{FHost.OutputLatency()} + additional;

  const TFrame limit = RecordingLimit(rate);
  if (limit > 0 && limit < e)
    throw EMeasurementError("The maximum length (" + std::to_string(limit) +
                            " samples) is shorter than the excitation (" + std::to_string(e) +
                            " samples): raise \"Max. Length\" or set it to 0.");

  // Reserve everything the buffer calls will need, so that they never
  // allocate and never move storage a chart may be painting.
  TFrame capacity = limit;
  if (capacity == 0)
    capacity = e + std::max<TFrame>(FTotalLatency, 0) + bs +
               static_cast<TFrame>(std::ceil(
                   std::max(FSettings.UnlimitedHeadroomSeconds.load(std::memory_order_relaxed), 0) *
                   rate));
  capacity = std::max<TFrame>(capacity, bs);
  // A negative total latency drops the first -L samples of the response;
  // dropping the whole recording would save silence.
  if (-FTotalLatency >= capacity)
    throw EMeasurementError("The total latency (" + std::to_string(FTotalLatency) +
                            " samples) skips the whole recording (at most " +
                            std::to_string(capacity) +
                            " samples): check the additional latency, or measure the round trip "
                            "with the latency measurement.");
  const int32_t noiseSeconds = FSettings.NoiseFloorSeconds.load(std::memory_order_relaxed);
  const TFrame noiseCalls =
      noiseSeconds > 0 ? static_cast<TFrame>(std::ceil(noiseSeconds * rate / bs)) : 0;
  const TFrame noiseCapacity = noiseCalls * bs;
  try {
    FExcitation.assign(Channel0(FSweepTime).ChannelData.begin(),
                       Channel0(FSweepTime).ChannelData.begin() + e);
    FTimeDomain.Reserve(capacity);
    FNoiseFloorTime.Reserve(noiseCapacity);
  } catch (const std::bad_alloc&) {
    throw NotEnoughMemory(capacity);
  } catch (const std::length_error&) {
    // More samples than a vector can hold.
    throw NotEnoughMemory(capacity);
  }
  FRecordingCapacity = capacity;
  FNoiseFloorCapacity = noiseCapacity;

  Channel0(FTimeDomain).SetVisible(false);
  FRepetition = 0;
  FNoisePeak = kDefaultNoisePeak;
  FStopDue.reset();
  FFinishing.store(false, std::memory_order_release);
  FBusy.store(true, std::memory_order_release);
  FHostStopped = false;

  if (noiseSeconds > 0)
    StartNoiseFloor();
  else
    StartRepetition();

  Post(TEventKind::ekRedrawRecordingChart);
  if (FView) FView->SetGoEnabled(false);
  FStartBufferSize = bs;
  FFaults.Start(bs);
  FBuffersSeen = FBufferCalls.load(std::memory_order_relaxed);
  FLastBuffer = FNow();
  FHost.SetActive(true);
  if (!FHost.Active()) {
    // Nothing will call us back: end here rather than wait for ever.
    FState.store(TMeasurementState::msIdle, std::memory_order_release);
    FFinishPending.store(false, std::memory_order_release);
    FHostStopped = true;
    Poll();
    Complete();
    throw EMeasurementError("The audio device did not start: check the device settings.");
  }
}

void TMeasurementEngine::Poll() {
  while (const auto event = FEvents.Pop()) {
    switch (event->Kind) {
    case TEventKind::ekStatus:
      if (FView)
        FView->SetStatus(
            EngineStatusText(event->Status, event->Value, event->NoiseMean, event->NoisePeak));
      break;
    case TEventKind::ekProgress:
      if (FView) FView->SetProgress(event->Value);
      break;
    case TEventKind::ekRedrawRecordingChart:
      if (FView) FView->RedrawRecordingChart();
      break;
    case TEventKind::ekRepetitionEnded:
      if (FView) FView->RepetitionEnded(event->Length);
      break;
    case TEventKind::ekFinish:
      NoteFinishing();
      RunFinishStep();
      break;
    }
  }
  // The finish request is also a flag, so a full queue cannot lose it.
  NoteFinishing();
  RunFinishStep();

  if (FStopDue && !FHostStopped && FNow() >= *FStopDue) StopHost();

  if (Busy() && !FHostStopped &&
      FState.load(std::memory_order_acquire) != TMeasurementState::msIdle) {
    // An xrun, a lost server, a new buffer size or rate: what is still to
    // come cannot mend the recording, so the measurement ends now.
    if (FFaults.Spoiled()) {
      EndWithError(FFaults.Problem());
      return;
    }
    // A device that stopped delivering (a frozen audio server) would keep
    // the measurement waiting for ever.
    const int64_t calls = FBufferCalls.load(std::memory_order_relaxed);
    const TClock::time_point now = FNow();
    if (calls != FBuffersSeen) {
      FBuffersSeen = calls;
      FLastBuffer = now;
    } else if (now - FLastBuffer > kStallLimit) {
      EndWithError("The audio device stopped delivering audio (no buffer for " +
                   std::to_string(kStallLimit.count()) +
                   " s): check that it (or its audio server) is running and try again.");
      return;
    }
  }

  if (Busy() && !FHostStopped && !FHost.Active() &&
      FState.load(std::memory_order_acquire) != TMeasurementState::msIdle) {
    FState.store(TMeasurementState::msIdle, std::memory_order_release);
    FHostStopped = true;
    const std::string problem = FFaults.Problem();
    if (FView)
      FView->ReportError(problem.empty()
                             ? "The audio device stopped during the measurement: check the "
                               "device and its settings, then measure again."
                             : problem,
                         {});
    Complete();
  }
}

void TMeasurementEngine::NoteFinishing() {
  // The stop is timed from when the window first learns of the end, before
  // the finish step runs, as a timer armed then would be.
  if (Busy() && !FHostStopped && !FStopDue && Finishing()) FStopDue = FNow() + kStopDelay;
}

std::chrono::milliseconds TMeasurementEngine::PollInterval() const {
  if (!FStopDue || FHostStopped) return kPollInterval;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*FStopDue - FNow());
  return std::clamp(left, std::chrono::milliseconds{0}, kPollInterval);
}

void TMeasurementEngine::RunFinishStep() {
  if (!FFinishPending.exchange(false, std::memory_order_acq_rel)) return;
  const bool holdsSamples = FTimeDomain.MaximumTime() > 0;
  if (FFaults.Spoiled()) {
    if (FView) FView->ReportError(FFaults.Problem(), {});
    if (FHostStopped) Complete();
    return;
  }
  const bool deconvolve = FSettings.UseDeconvolution.load();
  const int32_t reps = RepetitionCount();
  const TFinishInput input{FExcitation, FTimeDomain, (FRepetition + 1) * 100 / (reps + 2),
                           deconvolve};
  try {
    if (FFinishStep && holdsSamples && deconvolve) FFinishStep->Deconvolve(input);
    if (FFinishStep && holdsSamples && !FSettings.ResultFileName.empty())
      FFinishStep->SaveResult(input);
  } catch (const ESaveError& error) {
    if (FView) FView->ReportError(error.what(), error.Reason());
  } catch (const std::exception& error) {
    if (FView) FView->ReportError(error.what(), {});
  }
  if (FHostStopped) Complete();
}

void TMeasurementEngine::EndWithError(const std::string& Message) {
  FState.store(TMeasurementState::msIdle, std::memory_order_release);
  FHost.SetActive(false);
  FHostStopped = true;
  FStopDue.reset();
  FFinishPending.store(false, std::memory_order_release);
  if (FView) FView->ReportError(Message, {});
  Complete();
}

void TMeasurementEngine::StopHost() {
  FHost.SetActive(false);
  FHostStopped = true;
  FStopDue.reset();
  if (!FFinishPending.load(std::memory_order_acquire)) Complete();
}

void TMeasurementEngine::Complete() {
  if (!Busy()) return;
  if (FView) {
    FView->SetGoEnabled(true);
    FView->SetProgress(0);
  }
  FBusy.store(false, std::memory_order_release);
}

// --- both threads: state changes -----------------------------------------------

void TMeasurementEngine::StartNoiseFloor() {
  FState.store(TMeasurementState::msNoiseFloor, std::memory_order_release);
  FPosition = 0;
  FNoiseMean = 0.0f;
  FNoisePeak = 0.0f;
  Channel0(FNoiseFloorTime).SetVisible(false);
  PostStatus(TEngineStatus::esNoiseFloor);
}

void TMeasurementEngine::StartRepetition() {
  FState.store(TMeasurementState::msMeasuring, std::memory_order_release);
  // A later repetition starts inside a buffer call whose input is consumed;
  // its excitation starts in that call's output.
  FPosition = FRepetition == 0 ? -FTotalLatency : FHost.BufferSize() - FTotalLatency;
  FEnvelope = 1.0f;
  // A noise-free (digital) loop measures a noise peak of 0, which the
  // envelope would never fall below: the level conversions' cut-off is the
  // floor.
  FStopLevel = std::max(FNoisePeak, LevelFloorAmplitude());
  const int32_t reps = RepetitionCount();
  Post(TEventKind::ekProgress, (FRepetition + 1) * 100 / (reps + 2));
  if (reps == 0) {
    FinishMeasurement();
    return;
  }
  PostStatus(TEngineStatus::esRepetition, FRepetition + 1);
  FExcitationPosition = 0;
}

void TMeasurementEngine::FinishMeasurement() {
  FState.store(TMeasurementState::msIdle, std::memory_order_release);
  Post(TEventKind::ekProgress, 100);
  // Pending before the stop can fall due, so the stop always finds it.
  FFinishPending.store(true, std::memory_order_release);
  FFinishing.store(true, std::memory_order_release);
  Post(TEventKind::ekFinish);
}

// --- audio thread ----------------------------------------------------------------

void TMeasurementEngine::ASIOHostBufferSwitch(const void* /*Sender*/,
                                              const TArrayOfSingleArray& InBuffer,
                                              TArrayOfSingleArray& OutBuffer) {
  FBufferCalls.fetch_add(1, std::memory_order_relaxed);
  const int32_t bs = FHost.BufferSize();
  const auto in = static_cast<std::size_t>(FHost.InputChannelOffset());
  const auto out = static_cast<std::size_t>(FHost.OutputChannelOffset());
  // Buffers of another size than the measurement started with come after a
  // change that spoils it (Poll ends it): they are not recorded.
  if (bs != FStartBufferSize || bs <= 0 || in >= InBuffer.size() || out >= OutBuffer.size() ||
      InBuffer[in].size() < static_cast<std::size_t>(bs) ||
      OutBuffer[out].size() < static_cast<std::size_t>(bs))
    return;
  const float* x = InBuffer[in].data();
  float* y = OutBuffer[out].data();

  switch (FState.load(std::memory_order_acquire)) {
  case TMeasurementState::msNoiseFloor:
    // The call that ends the noise phase leaves its output silent.
    if (NoiseFloorInput(x, bs)) return;
    break;
  case TMeasurementState::msMeasuring:
    MeasuringInput(x, bs);
    break;
  case TMeasurementState::msIdle:
    return;
  }
  Output(y, bs);
}

bool TMeasurementEngine::NoiseFloorInput(const float* X, int32_t BS) {
  TTimeDomainChannel& noise = Channel0(FNoiseFloorTime);
  const TFrame bs = BS;
  // The noise floor grows only inside the storage reserved at the start; a
  // noise time raised meanwhile ends the phase there.
  const bool room = !noise.Visible() || FNoiseFloorTime.MaximumTime() + bs <= FNoiseFloorCapacity;
  if (room) {
    if (!noise.Visible()) {
      noise.SetVisible(true);
      FNoiseFloorTime.SetMaximumTime(bs);
    } else {
      FNoiseFloorTime.SetMaximumTime(FNoiseFloorTime.MaximumTime() + bs);
    }
    std::copy_n(X, BS, noise.ChannelData.data() + (FNoiseFloorTime.MaximumTime() - bs));
    for (int32_t j = 0; j < BS; ++j) {
      const float a = std::fabs(X[j]);
      if (a > FNoisePeak) FNoisePeak = a;
      const auto w = static_cast<float>(static_cast<double>(FPosition) / (FPosition + 1.0));
      const float rest = 1.0f - w;
      FNoiseMean =
          static_cast<float>(static_cast<double>(w) * FNoiseMean + static_cast<double>(rest) * a);
      ++FPosition;
    }
  }
  const double noiseSamples =
      FSettings.NoiseFloorSeconds.load(std::memory_order_relaxed) * FHost.SampleRate();
  if (room && FPosition < noiseSamples) return false;
  PostStatus(TEngineStatus::esNoiseSummary);
  StartRepetition();
  return true;
}

void TMeasurementEngine::MeasuringInput(const float* X, int32_t BS) {
  TTimeDomainChannel& recording = Channel0(FTimeDomain);
  if (!recording.Visible()) {
    recording.SetVisible(true);
    FTimeDomain.SetMaximumTime(BS);
  }
  TFrame end = FPosition + BS;
  if (end <= 0) {
    // Still within the latency pre-roll.
    FPosition = end;
    return;
  }
  // The recording never grows past the maximum length, nor past the storage
  // reserved for it; reaching either counts as reaching the limit.
  TFrame limit = RecordingLimit(FHost.SampleRate());
  limit = limit > 0 ? std::min(limit, FRecordingCapacity) : FRecordingCapacity;
  end = std::min(end, limit);
  if (end > FTimeDomain.MaximumTime()) FTimeDomain.SetMaximumTime(end);

  const TFrame start = std::max<TFrame>(FPosition, 0);
  const auto w = static_cast<float>(FRepetition / (FRepetition + 1.0));
  const float v = 1.0f - w;
  float* r = recording.ChannelData.data();
  for (TFrame i = start; i < end; ++i) {
    const float s = X[i - FPosition];
    r[i] = static_cast<float>(static_cast<double>(r[i]) * w + static_cast<double>(s) * v);
    const float a = std::fabs(s);
    if (a > FEnvelope)
      FEnvelope = a;
    else
      FEnvelope = static_cast<float>(FEnvelope * kEnvelopeDecay);
    if (FEnvelope < FStopLevel) break;
  }

  // An excitation longer than the limit counts as covered at the limit, so
  // that the repetition ends there instead of never.
  const TFrame covered = std::min(Length(FExcitation), limit);
  if ((FEnvelope >= FStopLevel && end != start) || covered > end) {
    FPosition = end;
    return;
  }
  ++FRepetition;
  if (FRepetition < RepetitionCount())
    StartRepetition();
  else
    FinishMeasurement();
  Post(TEventKind::ekRepetitionEnded, 0, FTimeDomain.MaximumTime());
}

void TMeasurementEngine::Output(float* Y, int32_t BS) {
  const TMeasurementState state = FState.load(std::memory_order_relaxed);
  if (state == TMeasurementState::msIdle) return;
  std::fill_n(Y, BS, 0.0f);
  if (state != TMeasurementState::msMeasuring) return;
  const TFrame e = Length(FExcitation);
  if (FExcitationPosition >= e) return;
  const TFrame n = std::min<TFrame>(BS, e - FExcitationPosition);
  std::copy_n(FExcitation.data() + FExcitationPosition, n, Y);
  FExcitationPosition += n;
}
