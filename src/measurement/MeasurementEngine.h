#pragma once
// The measurement engine: plays the excitation on one output (or on several,
// each from its own position, Settings().Playback), records one
// input or several from the same buffer calls, optionally measures the noise
// floor first, averages repetitions and ends each when the sound has died
// away in every channel (or the maximum length is reached).
//
// Every phase runs per channel: each records its own noise floor and noise
// peak, keeps its own envelope, and is averaged with the same weights; a
// repetition ends in the call where every channel's envelope has fallen
// below its own noise peak, so the slowest channel decides. With a timing
// reference the recording starts with the excitation instead of the
// reported latencies: its response tells the real delay afterwards. The
// device's input gain scales what every recorded input delivers before any
// of this sees it, its output attenuation the excitation as it is played.
//
// A front end starts it, polls it and displays what it reports: Poll runs
// the finish step after the last repetition and deactivates the host about
// 10 ms later, from the window thread.
//
// One state (MeasurementState.h) says where a take is; both threads change
// it only along that table, with a compare-exchange, so the audio thread's
// step cannot undo a stop the window thread made.
//
// Threads: StartMeasurement and Poll run on the window thread;
// ASIOHostBufferSwitch runs on the audio thread, one call at a time, and
// neither allocates, locks nor does I/O. Everything the buffer calls tell the
// window goes through a lock-free queue that Poll drains into the view; the
// finish step runs from Poll, off the driver callback.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>

#include "measurement/DeviceFaultWatch.h"
#include "measurement/InputPlan.h"
#include "measurement/MeasurementError.h"
#include "measurement/MeasurementHost.h"
#include "measurement/MeasurementSettings.h"
#include "measurement/MeasurementState.h"
#include "measurement/MeasurementView.h"
#include "measurement/SpscQueue.h"
#include "measurement/StatusTexts.h"
#include "measurement/Take.h"
#include "signal/Domain.h"
#include "signal/Frames.h"
#include "signal/SampleArrays.h"


class TMeasurementEngine {
public:
  using TClock = std::chrono::steady_clock;
  // How often a front end polls while nothing falls due sooner (~30 Hz).
  static constexpr std::chrono::milliseconds kPollInterval{33};
  // The host is deactivated this long after the window learns that the last
  // repetition has ended.
  static constexpr std::chrono::milliseconds kStopDelay{10};
  // A measurement whose active device delivers no buffer for this long
  // ends with a message.
  static constexpr std::chrono::seconds kStallLimit{10};

  // SweepTime holds the excitation (channel 0), TimeDomain receives the
  // recording, NoiseFloorTime the noise floor: one channel per recorded
  // input, which StartMeasurement adds or deletes.
  TMeasurementEngine(IMeasurementHost& Host, TTimeDomain& SweepTime, TTimeDomain& TimeDomain,
                     TTimeDomain& NoiseFloorTime);

  TMeasurementSettings& Settings() { return FSettings; }
  void SetView(IMeasurementView* View) { FView = View; }
  void SetFinishStep(IFinishStep* FinishStep) { FFinishStep = FinishStep; }
  // The clock Poll times the stop by; steady_clock::now unless a test sets
  // its own.
  void SetClock(std::function<TClock::time_point()> Now) { FNow = std::move(Now); }

  // Window thread: starts a measurement (the result file name is resolved
  // already). Throws EMeasurementError, with nothing started, when the
  // settings cannot give a usable recording (or name an input twice, or a
  // timing reference without the deconvolution), and when a take is under
  // way (in any state but msIdle, the finish step's included).
  void StartMeasurement();

  // Window thread, at least every PollInterval: hands the buffer calls'
  // status, progress and chart updates to the view, and once the last
  // repetition has ended runs the finish step and, kStopDelay later,
  // deactivates the host; the view hears the take is over once both are done.
  // A host that stopped by itself (the audio server went away), a device
  // fault that spoils the recording, or a device that delivers no buffer
  // for kStallLimit, ends the measurement with a message.
  void Poll();
  // The longest a front end may wait before its next Poll: kPollInterval,
  // or less while the host's stop falls due sooner.
  std::chrono::milliseconds PollInterval() const;
  // Window thread: ends a running take at once, as a user's stop does. The
  // host is deactivated (it returns once no buffer call is in progress),
  // nothing is deconvolved or saved, and the view reads "Stopped". True
  // when a take was stopped; false when none ran (msIdle) or its result is
  // being or was handled (msFinishing, msStopping: then only the host's
  // stop is brought forward).
  bool Stop();
  // True once the last repetition has ended: the result is on its way (the
  // finish step and the stop remain). Any thread.
  bool Finishing() const {
    const TMeasurementState state = State();
    return state == TMeasurementState::msEnded || state == TMeasurementState::msFinishing ||
           state == TMeasurementState::msStopping;
  }

  // Audio thread: the host's per-buffer event.
  void ASIOHostBufferSwitch(const void* Sender, const TArrayOfSingleArray& InBuffer,
                            TArrayOfSingleArray& OutBuffer);

  // True from StartMeasurement until the host is stopped and the finish step
  // is done. Any thread.
  bool Busy() const { return State() != TMeasurementState::msIdle; }
  TMeasurementState State() const { return FState.load(std::memory_order_acquire); }
  // Read these while the engine is idle. The levels are the first
  // recorded channel's.
  TFrame Position() const { return FPosition; }
  uint16_t Repetition() const { return FRepetition; }
  float NoiseMean() const { return FChannels.empty() ? 0.0f : FChannels[0].Take.NoiseMean; }
  float NoisePeak() const { return FChannels.empty() ? 0.0f : FChannels[0].Take.NoisePeak; }
  float Envelope() const { return FChannels.empty() ? 0.0f : FChannels[0].Envelope; }
  // The driver's input and output latencies and the additional latency,
  // summed without overflow.
  TFrame TotalLatency() const { return FTotalLatency; }
  // What the recording is aligned by: TotalLatency, or 0 with a timing
  // reference.
  TFrame AlignedBy() const { return FAlignedBy; }
  // The inputs this measurement records, in the recording's channel order;
  // set by StartMeasurement and constant until the next one (any thread).
  const std::vector<int32_t>& RecordedInputs() const { return FPlan.Recorded; }
  // Read while the engine is idle: what the last measurement recorded.
  const TTake& Take() const { return FTake; }
  // The excitation as played in this measurement: a copy taken when it
  // started, so that a new excitation chosen meanwhile cannot move storage
  // the audio thread reads. The finish step deconvolves with it.
  const TSingleArray& PlayedExcitation() const { return FExcitation; }
  // Samples the recording may grow to in this measurement.
  TFrame RecordingCapacity() const { return FRecordingCapacity; }

private:
  enum class TEventKind : uint8_t { ekStatus, ekProgress, ekRecordingChanged, ekRepetitionEnded };
  struct TEvent {
    TEventKind Kind;
    TEngineStatus Status;
    int32_t Value;
    TFrame Length; // the recording's, when a repetition ended
    float NoiseMean, NoisePeak;
  };

  // Passes the take to To when the table allows it from the state it is in;
  // false, with nothing changed, when it does not. Either thread.
  bool Enter(TMeasurementState To);
  void StartNoiseFloor();
  void StartRepetition();
  void FinishMeasurement();
  void RunFinishStep();
  // True when the noise phase ended in this call.
  bool NoiseFloorInput(int32_t BS);
  void MeasuringInput(int32_t BS);
  void Output(TArrayOfSingleArray& OutBuffer, int32_t BS);

  // Hands what the buffer calls posted to the view.
  void ShowEvents();
  // While recording: ends a take the device has spoiled, stalled or left.
  void WatchDevice();
  // msStopping: deactivates the host and completes.
  void StopHost();
  // Stops the host at once, reports Message and completes, saving nothing.
  void EndWithError(const std::string& Message);
  // msStopping, the host inactive: the view is told and the take is idle.
  void Complete();
  void Post(TEventKind Kind, int32_t Value = 0, TFrame Length = 0);
  void PostStatus(TEngineStatus Status, int32_t Value = 0);
  int32_t RepetitionCount() const;
  TFrame RecordingLimit(double SampleRate) const;

  IMeasurementHost& FHost;
  TTimeDomain& FSweepTime;
  TTimeDomain& FTimeDomain;
  TTimeDomain& FNoiseFloorTime;
  TMeasurementSettings FSettings;
  IMeasurementView* FView = nullptr;
  IFinishStep* FFinishStep = nullptr;
  std::function<TClock::time_point()> FNow = [] { return TClock::now(); };

  std::atomic<TMeasurementState> FState{TMeasurementState::msIdle};
  // When the host is to be deactivated: kStopDelay after the window learned
  // of the end (set on entering msFinishing).
  TClock::time_point FStopDue{};
  TFrame FPosition = 0;
  TFrame FExcitationPosition = 0;
  uint16_t FRepetition = 0;
  TFrame FTotalLatency = 0;
  TFrame FAlignedBy = 0;

  // Per recorded channel, sized before the host starts: the audio thread
  // only writes into it. Take's statistics are the audio thread's until
  // the last repetition has ended.
  struct TChannelState {
    TChannelTake Take;
    float Envelope = 0.0f;
    // The level Envelope must fall below to end a repetition: the noise
    // peak, but no lower than the -144 dB cut-off.
    float StopLevel = 0.0f;
    const float* Input = nullptr; // this call's input array
    // This call's input scaled by the input gain, a buffer long; empty at
    // unity gain, when Input is the host's array itself.
    TSingleArray Scaled;
    float* Recording = nullptr; // the recording channel's samples
  };
  std::vector<TChannelState> FChannels;
  TInputPlan FPlan;
  TTake FTake;

  // The buffer size the measurement started with; buffers of another come
  // after a change that spoils it.
  int32_t FStartBufferSize = 0;
  // Buffer calls so far (audio thread), and when Poll last saw them grow.
  std::atomic<int64_t> FBufferCalls{0};
  int64_t FBuffersSeen = 0;
  TClock::time_point FLastBuffer{};
  TSingleArray FExcitation;
  // The device's factors as they were when the measurement started.
  float FInputGain = 1.0f;
  float FOutputAttenuation = 1.0f;
  // Where it plays (never empty while measuring), and the position at which
  // the last of its outputs has played it.
  std::vector<TPlayedOutput> FPlayback;
  TFrame FExcitationSpan = 0;
  // Storage reserved before the host starts; growth never passes it.
  TFrame FRecordingCapacity = 0;
  TFrame FNoiseFloorCapacity = 0;

  // Xruns, a lost audio server, a change of buffer size or rate and a
  // reset spoil the recording: the measurement then ends at once with a
  // message, and nothing is deconvolved or saved.
  TDeviceFaultWatch FFaults;

  TSpscQueue<TEvent, 1024> FEvents;
};
