#include "measurement/MeasurementEngine.h"

#include "measurement/ContainerChannels.h"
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

void SetAllVisible(TTimeDomain& Domain, bool Visible) {
  for (int32_t c = 0; c < Domain.Channels().Count(); ++c)
    Domain.Channels().Items(c).SetVisible(Visible);
}

EMeasurementError NotEnoughMemory(TFrame Capacity) {
  return EMeasurementError(TMeasurementErrorCode::meNotEnoughMemory,
                           "Not enough memory for a recording of " + std::to_string(Capacity) +
                               " samples: ",
                           {TMeasurementSetting::msMaximumLength, TSettingChange::scLower}, ".");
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
  FEvents.Push(TEvent{TEventKind::ekStatus, Status, Value, 0, NoiseMean(), NoisePeak()});
}

// --- window thread ------------------------------------------------------------

void TMeasurementEngine::StartMeasurement() {
  if (State() != TMeasurementState::msIdle)
    throw EMeasurementError(TMeasurementErrorCode::meBusy,
                            "A measurement is already running: wait until it has ended.");
  if (FTimeDomain.Channels().Count() == 0 || FNoiseFloorTime.Channels().Count() == 0 ||
      FSweepTime.Channels().Count() == 0)
    throw EMeasurementError(TMeasurementErrorCode::meNoChannels,
                            "The signal containers have no channel to measure into.");
  Poll();

  const int32_t bs = FHost.BufferSize();
  const double rate = FHost.SampleRate();
  if (bs <= 0 || !(rate > 0))
    throw EMeasurementError(TMeasurementErrorCode::meNoDeviceFormat,
                            "The audio device reports no usable buffer size or sample rate: "
                            "check the device settings.");

  const TFrame e = FSweepTime.MaximumTime();
  if (e == 0)
    throw EMeasurementError(
        TMeasurementErrorCode::meEmptyExcitation,
        "The excitation is empty: choose a size or an excitation file before measuring.");
  const std::span<const float> played(Channel0(FSweepTime).ChannelData.data(),
                                      static_cast<std::size_t>(e));
  if (const auto bad = FirstBadSample(played))
    throw EMeasurementError(TMeasurementErrorCode::meUnplayableExcitation,
                            "The excitation holds the sample value " + SampleText(bad->Value) +
                                " at sample " + std::to_string(bad->Index) +
                                ", which no device can play: choose another excitation.");
  if (IsSilent(played))
    throw EMeasurementError(
        TMeasurementErrorCode::meSilentExcitation,
        "The excitation is silent (all of its " + std::to_string(e) +
            " samples are 0; a sweep of one sample is): choose a larger size or "
            "another excitation file.");
  std::vector<int32_t> inputs = FSettings.Inputs;
  if (inputs.empty()) inputs.push_back(FHost.InputChannelOffset());
  TInputPlan plan;
  try {
    plan = PlanInputs(inputs, FSettings.ReferenceInput, FSettings.KeepReference);
  } catch (const std::invalid_argument& error) {
    throw EMeasurementError(TMeasurementErrorCode::meInputs, error.what());
  }
  if (plan.Reference >= 0 && !FSettings.UseDeconvolution.load())
    throw EMeasurementError(TMeasurementErrorCode::meReferenceNeedsDeconvolution,
                            "A timing reference is found from its impulse response: switch on "
                            "the deconvolution, or choose no reference.");
  const int32_t inputLatency = FHost.InputLatency(), outputLatency = FHost.OutputLatency();
  const TFrame additional = FSettings.AdditionalLatency.load(std::memory_order_relaxed);
  if (additional < -kMaxAdditionalLatency || additional > kMaxAdditionalLatency)
    throw EMeasurementError(TMeasurementErrorCode::meLatencyOutOfRange,
                            "The additional latency (" + std::to_string(additional) +
                                " samples) lies outside -" + std::to_string(kMaxAdditionalLatency) +
                                " ... " + std::to_string(kMaxAdditionalLatency) +
                                ": set it to the round trip the latency measurement finds.");
  FTotalLatency = TFrame{inputLatency} + TFrame{outputLatency} + additional;

  std::vector<TPlayedOutput> playback = FSettings.Playback;
  if (playback.empty()) playback.push_back({FHost.OutputChannelOffset(), 0});
  TFrame span = 0;
  for (const TPlayedOutput& played : playback) {
    if (played.Output < 0 || played.Start < 0)
      throw EMeasurementError(TMeasurementErrorCode::meInputs,
                              "The excitation cannot play on output " +
                                  std::to_string(played.Output) + " from sample " +
                                  std::to_string(played.Start) +
                                  ": choose outputs the device has, from sample 0 on.");
    span = std::max(span, played.Start + e);
  }

  const TFrame limit = RecordingLimit(rate);
  if (limit > 0 && limit < span)
    throw EMeasurementError(
        TMeasurementErrorCode::meLimitBelowExcitation,
        "The maximum length (" + std::to_string(limit) +
            " samples) is shorter than the excitation (" + std::to_string(span) + " samples): ",
        {TMeasurementSetting::msMaximumLength, TSettingChange::scRaise}, " or set it to 0.");

  // Reserve everything the buffer calls will need, so that they never
  // allocate and never move storage a chart may be painting.
  TFrame capacity = limit;
  if (capacity == 0)
    capacity = span + std::max<TFrame>(FTotalLatency, 0) + bs +
               static_cast<TFrame>(std::ceil(
                   std::max(FSettings.UnlimitedHeadroomSeconds.load(std::memory_order_relaxed), 0) *
                   rate));
  capacity = std::max<TFrame>(capacity, bs);
  // A negative total latency drops the first -L samples of the response;
  // dropping the whole recording would save silence.
  if (-FTotalLatency >= capacity)
    throw EMeasurementError(
        TMeasurementErrorCode::meLatencySkipsRecording,
        "The total latency (" + std::to_string(FTotalLatency) +
            " samples) skips the whole recording (at most " + std::to_string(capacity) +
            " samples): check the additional latency, or measure the round trip "
            "with the latency measurement.");
  // As far the other way: the recording would begin only after its last
  // sample, when the excitation has long been played.
  if (FTotalLatency >= capacity)
    throw EMeasurementError(
        TMeasurementErrorCode::meLatencyPastRecording,
        "The total latency (" + std::to_string(FTotalLatency) +
            " samples) waits past the whole recording (at most " + std::to_string(capacity) +
            " samples): check the additional latency, raise the maximum length, "
            "or measure the round trip with the latency measurement.");
  const int32_t noiseSeconds = FSettings.NoiseFloorSeconds.load(std::memory_order_relaxed);
  const TFrame noiseCalls =
      noiseSeconds > 0 ? static_cast<TFrame>(std::ceil(noiseSeconds * rate / bs)) : 0;
  const TFrame noiseCapacity = noiseCalls * bs;
  const auto channels = static_cast<int32_t>(plan.Recorded.size());
  try {
    FExcitation.assign(Channel0(FSweepTime).ChannelData.begin(),
                       Channel0(FSweepTime).ChannelData.begin() + e);
    MatchChannelCount(FTimeDomain, channels);
    MatchChannelCount(FNoiseFloorTime, channels);
    FTimeDomain.Reserve(capacity);
    FNoiseFloorTime.Reserve(noiseCapacity);
    FChannels.assign(static_cast<std::size_t>(channels), TChannelState{});
    FInputGain = FSettings.InputGainFactor.load(std::memory_order_relaxed);
    FOutputAttenuation = FSettings.OutputAttenuationFactor.load(std::memory_order_relaxed);
    if (FInputGain != 1.0f)
      for (TChannelState& channel : FChannels)
        channel.Scaled.assign(static_cast<std::size_t>(bs), 0.0f);
    FPlayback = std::move(playback);
  } catch (const std::bad_alloc&) {
    throw NotEnoughMemory(capacity);
  } catch (const std::length_error&) {
    // More samples than a vector can hold.
    throw NotEnoughMemory(capacity);
  }
  FRecordingCapacity = capacity;
  FNoiseFloorCapacity = noiseCapacity;
  for (int32_t c = 0; c < channels; ++c) {
    TChannelState& channel = FChannels[static_cast<std::size_t>(c)];
    channel.Take.Input = plan.Recorded[static_cast<std::size_t>(c)];
    channel.Take.NoisePeak = kDefaultNoisePeak;
    // A run's later takes keep the noise its first one measured.
    if (noiseSeconds <= 0 && FSettings.CarriedNoise.size() == FChannels.size()) {
      channel.Take.NoiseMean = FSettings.CarriedNoise[static_cast<std::size_t>(c)].NoiseMean;
      channel.Take.NoisePeak = FSettings.CarriedNoise[static_cast<std::size_t>(c)].NoisePeak;
    }
  }
  FExcitationSpan = span;
  FAlignedBy = plan.Reference >= 0 ? 0 : FTotalLatency;
  FTake = TTake{};
  FTake.SampleRate = rate;
  FTake.Output = FPlayback.front().Output;
  FTake.InputLatency = inputLatency;
  FTake.OutputLatency = outputLatency;
  FTake.AdditionalLatency = additional;
  FTake.AlignedBy = FAlignedBy;
  FTake.InputGainFactor = FInputGain;
  FTake.OutputAttenuationFactor = FOutputAttenuation;
  FTake.Results = plan.Results;
  FTake.Reference = plan.Reference;
  // Without a noise phase the container still holds the last take's.
  FTake.NoiseFloor = noiseSeconds > 0 ? &FNoiseFloorTime : nullptr;
  FPlan = std::move(plan);

  SetAllVisible(FTimeDomain, false);
  FRepetition = 0;

  if (noiseSeconds > 0)
    StartNoiseFloor();
  else
    StartRepetition();

  Post(TEventKind::ekRecordingChanged);
  if (FView) FView->RunStateChanged(true);
  FStartBufferSize = bs;
  FFaults.Start(bs);
  FBuffersSeen = FBufferCalls.load(std::memory_order_relaxed);
  FLastBuffer = FNow();
  FHost.SetActive(true);
  if (!FHost.Active()) {
    // Nothing will call us back: end here rather than wait for ever.
    Enter(TMeasurementState::msStopping);
    ShowEvents();
    Complete();
    throw EMeasurementError(TMeasurementErrorCode::meDeviceDidNotStart,
                            "The audio device did not start: check the device settings.");
  }
}

bool TMeasurementEngine::Enter(TMeasurementState To) {
  TMeasurementState from = FState.load(std::memory_order_acquire);
  while (MayPass(from, To))
    if (FState.compare_exchange_weak(from, To, std::memory_order_acq_rel,
                                     std::memory_order_acquire))
      return true;
  return false;
}

void TMeasurementEngine::ShowEvents() {
  while (const auto event = FEvents.Pop()) {
    if (!FView) continue;
    switch (event->Kind) {
    case TEventKind::ekStatus:
      FView->SetStatus(
          EngineStatusText(event->Status, event->Value, event->NoiseMean, event->NoisePeak));
      break;
    case TEventKind::ekProgress:
      FView->SetProgress(event->Value);
      break;
    case TEventKind::ekRecordingChanged:
      FView->RecordingChanged();
      break;
    case TEventKind::ekRepetitionEnded:
      FView->RepetitionEnded(event->Length);
      break;
    }
  }
}

void TMeasurementEngine::Poll() {
  // The state first: whatever the buffer calls posted before they changed
  // it is then in the queue, and shown before the finish step runs.
  const TMeasurementState state = State();
  ShowEvents();
  if (state == TMeasurementState::msEnded) RunFinishStep();
  if (RecordsBuffers(state)) WatchDevice();
  if (State() == TMeasurementState::msStopping && FNow() >= FStopDue) StopHost();
}

void TMeasurementEngine::WatchDevice() {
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
  if (!FHost.Active() && Enter(TMeasurementState::msStopping)) {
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

std::chrono::milliseconds TMeasurementEngine::PollInterval() const {
  const TMeasurementState state = State();
  if (state != TMeasurementState::msFinishing && state != TMeasurementState::msStopping)
    return kPollInterval;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(FStopDue - FNow());
  return std::clamp(left, std::chrono::milliseconds{0}, kPollInterval);
}

void TMeasurementEngine::RunFinishStep() {
  if (!Enter(TMeasurementState::msFinishing)) return;
  // The stop is timed from when the window first learns of the end, before
  // the finish step runs, as a timer armed then would be.
  FStopDue = FNow() + kStopDelay;
  if (FFaults.Spoiled()) {
    if (FView) FView->ReportError(FFaults.Problem(), {});
  } else {
    const bool holdsSamples = FTimeDomain.MaximumTime() > 0;
    const bool deconvolve = FSettings.UseDeconvolution.load();
    const int32_t reps = RepetitionCount();
    // The audio thread has left the channels' statistics for good.
    FTake.Repetitions = FRepetition;
    FTake.Channels.clear();
    for (const TChannelState& channel : FChannels)
      FTake.Channels.push_back(channel.Take);
    const TFinishInput input{FExcitation, FTimeDomain, (FRepetition + 1) * 100 / (reps + 2),
                             deconvolve, &FTake};
    try {
      if (FFinishStep && holdsSamples && deconvolve) FFinishStep->Deconvolve(input);
      if (FFinishStep && holdsSamples && FSettings.SaveResult.load())
        FFinishStep->SaveResult(input);
    } catch (const ESaveError& error) {
      if (FView) FView->ReportError(error.what(), error.Reason());
    } catch (const EMeasurementError& error) {
      if (FView) FView->ReportFailure(error);
    } catch (const std::exception& error) {
      if (FView) FView->ReportError(error.what(), {});
    }
  }
  Enter(TMeasurementState::msStopping);
}

void TMeasurementEngine::EndWithError(const std::string& Message) {
  if (!Enter(TMeasurementState::msStopping)) return;
  FHost.SetActive(false);
  if (FView) FView->ReportError(Message, {});
  Complete();
}

bool TMeasurementEngine::Stop() {
  switch (State()) {
  case TMeasurementState::msIdle:
    return false;
  case TMeasurementState::msFinishing:
    // Asked from within the finish step: the result is on its way, and the
    // host stops as soon as it is handled.
    FStopDue = FNow();
    return false;
  case TMeasurementState::msStopping:
    // The result is handled already; only the wait is left.
    StopHost();
    return false;
  default:
    break;
  }
  // Stopping first, so buffer calls still to come leave the recording
  // alone; once the host is inactive no call runs, and what the last one
  // posted (a repetition's end) is dropped.
  if (!Enter(TMeasurementState::msStopping)) return false;
  FHost.SetActive(false);
  while (FEvents.Pop()) {
  }
  if (FView) FView->SetStatus("Stopped");
  Complete();
  return true;
}

void TMeasurementEngine::StopHost() {
  FHost.SetActive(false);
  Complete();
}

void TMeasurementEngine::Complete() {
  // The audio thread writes no more: a take that ended early shows in full.
  FTimeDomain.EndWriting();
  if (FView) {
    FView->RunStateChanged(false);
    FView->SetProgress(0);
  }
  Enter(TMeasurementState::msIdle);
}

// --- both threads: state changes -----------------------------------------------

void TMeasurementEngine::StartNoiseFloor() {
  if (!Enter(TMeasurementState::msNoiseFloor)) return;
  FPosition = 0;
  for (TChannelState& channel : FChannels)
    channel.Take.NoiseMean = channel.Take.NoisePeak = 0.0f;
  SetAllVisible(FNoiseFloorTime, false);
  PostStatus(TEngineStatus::esNoiseFloor);
}

void TMeasurementEngine::StartRepetition() {
  // A take stopped meanwhile stays stopped.
  if (!Enter(TMeasurementState::msMeasuring)) return;
  // Each repetition averages into the recording from its start anew.
  FTimeDomain.BeginWriting(0);
  // A later repetition starts inside a buffer call whose input is consumed;
  // its excitation starts in that call's output.
  FPosition = FRepetition == 0 ? -FAlignedBy : FHost.BufferSize() - FAlignedBy;
  // A noise-free (digital) loop measures a noise peak of 0, which the
  // envelope would never fall below: the level conversions' cut-off is the
  // floor.
  for (TChannelState& channel : FChannels) {
    channel.Envelope = 1.0f;
    channel.StopLevel = std::max(channel.Take.NoisePeak, LevelFloorAmplitude());
  }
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
  // Complete and announced before the window can see the end.
  FTimeDomain.EndWriting();
  Post(TEventKind::ekProgress, 100);
  Enter(TMeasurementState::msEnded);
}

// --- audio thread ----------------------------------------------------------------

void TMeasurementEngine::ASIOHostBufferSwitch(const void* /*Sender*/,
                                              const TArrayOfSingleArray& InBuffer,
                                              TArrayOfSingleArray& OutBuffer) {
  FBufferCalls.fetch_add(1, std::memory_order_relaxed);
  const int32_t bs = FHost.BufferSize();
  const auto size = static_cast<std::size_t>(bs);
  // Buffers of another size than the measurement started with come after a
  // change that spoils it (Poll ends it): they are not recorded.
  if (bs != FStartBufferSize || bs <= 0) return;
  for (const TPlayedOutput& played : FPlayback) {
    const auto out = static_cast<std::size_t>(played.Output);
    if (out >= OutBuffer.size() || OutBuffer[out].size() < size) return;
  }
  for (TChannelState& channel : FChannels) {
    const auto in = static_cast<std::size_t>(channel.Take.Input);
    if (in >= InBuffer.size() || InBuffer[in].size() < size) return;
    channel.Input = InBuffer[in].data();
    if (!channel.Scaled.empty()) {
      // Sized for this buffer size when the measurement started.
      std::transform(channel.Input, channel.Input + bs, channel.Scaled.begin(),
                     [gain = FInputGain](float x) { return x * gain; });
      channel.Input = channel.Scaled.data();
    }
  }

  switch (FState.load(std::memory_order_acquire)) {
  case TMeasurementState::msNoiseFloor:
    // The call that ends the noise phase leaves its output silent.
    if (NoiseFloorInput(bs)) return;
    break;
  case TMeasurementState::msMeasuring:
    MeasuringInput(bs);
    break;
  default:
    // Between takes, and once the last repetition has ended, the output
    // stays as the host pre-filled it.
    return;
  }
  Output(OutBuffer, bs);
}

bool TMeasurementEngine::NoiseFloorInput(int32_t BS) {
  TTimeDomainChannels& noise = FNoiseFloorTime.Channels();
  const TFrame bs = BS;
  // The noise floor grows only inside the storage reserved at the start; a
  // noise time raised meanwhile ends the phase there.
  const bool first = !noise.Items(0).Visible();
  const bool room = first || FNoiseFloorTime.MaximumTime() + bs <= FNoiseFloorCapacity;
  if (room) {
    if (first) {
      SetAllVisible(FNoiseFloorTime, true);
      FNoiseFloorTime.SetMaximumTime(bs);
    } else {
      FNoiseFloorTime.SetMaximumTime(FNoiseFloorTime.MaximumTime() + bs);
    }
    const TFrame at = FNoiseFloorTime.MaximumTime() - bs;
    for (std::size_t c = 0; c < FChannels.size(); ++c) {
      TChannelState& channel = FChannels[c];
      const float* x = channel.Input;
      std::copy_n(x, BS, noise.Items(static_cast<int32_t>(c)).ChannelData.data() + at);
      float peak = channel.Take.NoisePeak, mean = channel.Take.NoiseMean;
      for (int32_t j = 0; j < BS; ++j) {
        const float a = std::fabs(x[j]);
        if (a > peak) peak = a;
        const TFrame position = FPosition + j;
        const auto w = static_cast<float>(static_cast<double>(position) / (position + 1.0));
        const float rest = 1.0f - w;
        mean = static_cast<float>(static_cast<double>(w) * mean + static_cast<double>(rest) * a);
      }
      channel.Take.NoisePeak = peak;
      channel.Take.NoiseMean = mean;
    }
    FPosition += bs;
  }
  const double noiseSamples =
      FSettings.NoiseFloorSeconds.load(std::memory_order_relaxed) * FHost.SampleRate();
  if (room && FPosition < noiseSamples) return false;
  PostStatus(TEngineStatus::esNoiseSummary);
  StartRepetition();
  return true;
}

void TMeasurementEngine::MeasuringInput(int32_t BS) {
  TTimeDomainChannels& recording = FTimeDomain.Channels();
  if (!recording.Items(0).Visible()) {
    SetAllVisible(FTimeDomain, true);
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
  // Sample by sample across the channels: the repetition may end at the
  // sample where the last of them falls below its noise peak.
  for (std::size_t c = 0; c < FChannels.size(); ++c)
    FChannels[c].Recording = recording.Items(static_cast<int32_t>(c)).ChannelData.data();
  bool loud = false;
  TFrame written = start;
  for (TFrame i = start; i < end; ++i) {
    loud = false;
    for (TChannelState& channel : FChannels) {
      float& r = channel.Recording[i];
      const float s = channel.Input[i - FPosition];
      r = static_cast<float>(static_cast<double>(r) * w + static_cast<double>(s) * v);
      const float a = std::fabs(s);
      TChannelTake& take = channel.Take;
      if (a > take.Peak) take.Peak = a;
      if (a >= kClipLevel) {
        ++take.Clipped;
        if (take.FirstClip < 0 || i < take.FirstClip) take.FirstClip = i;
      }
      if (a > channel.Envelope)
        channel.Envelope = a;
      else
        channel.Envelope = static_cast<float>(channel.Envelope * kEnvelopeDecay);
      if (channel.Envelope >= channel.StopLevel) loud = true;
    }
    written = i + 1;
    if (!loud) break;
  }
  // The chart paints on the window thread: it may read what is written now.
  FTimeDomain.PublishWritten(written);

  // An excitation longer than the limit counts as covered at the limit, so
  // that the repetition ends there instead of never.
  const TFrame covered = std::min(FExcitationSpan, limit);
  if ((loud && end != start) || covered > end) {
    FPosition = end;
    return;
  }
  ++FRepetition;
  // Posted before the next state, so the window sees the end of this
  // repetition before what follows it.
  Post(TEventKind::ekRepetitionEnded, 0, FTimeDomain.MaximumTime());
  if (FRepetition < RepetitionCount())
    StartRepetition();
  else
    FinishMeasurement();
}

void TMeasurementEngine::Output(TArrayOfSingleArray& OutBuffer, int32_t BS) {
  const TMeasurementState state = FState.load(std::memory_order_relaxed);
  if (!RecordsBuffers(state)) return;
  for (const TPlayedOutput& played : FPlayback)
    std::fill_n(OutBuffer[static_cast<std::size_t>(played.Output)].data(), BS, 0.0f);
  if (state != TMeasurementState::msMeasuring || FExcitationPosition >= FExcitationSpan) return;
  const TFrame e = Length(FExcitation);
  const float attenuation = FOutputAttenuation;
  // Each output plays the part of its excitation that falls in this buffer;
  // outputs named twice hear the sum.
  for (const TPlayedOutput& played : FPlayback) {
    const TFrame from = std::max<TFrame>(FExcitationPosition - played.Start, 0);
    const TFrame to = std::min<TFrame>(FExcitationPosition + BS - played.Start, e);
    if (from >= to) continue;
    float* y = OutBuffer[static_cast<std::size_t>(played.Output)].data() +
               (played.Start + from - FExcitationPosition);
    if (attenuation != 1.0f)
      for (TFrame i = from; i < to; ++i)
        *y++ += FExcitation[static_cast<std::size_t>(i)] * attenuation;
    else
      for (TFrame i = from; i < to; ++i)
        *y++ += FExcitation[static_cast<std::size_t>(i)];
  }
  FExcitationPosition += BS;
}
