#include "asio/drivers/PortAudioDriver.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>

#include "asio/DeviceFaults.h"
#include "asio/drivers/PortAudioLibrary.h"
#include "asio/drivers/QuietAudioLibraries.h"

namespace {
// More channels than a device has; keeps a device that claims hundreds
// from sizing every buffer.
constexpr int32_t kMaxPortAudioChannels = 64;
constexpr int32_t kMinBuffer = 16;
constexpr int32_t kMaxBuffer = 8192;

const PaStreamCallbackFlags kXrunFlags =
    paInputUnderflow | paInputOverflow | paOutputUnderflow | paOutputOverflow;

int64_t NowNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string HostApiName(const PaDeviceInfo& Info) {
  const PaHostApiInfo* api = Pa_GetHostApiInfo(Info.hostApi);
  return api && api->name ? api->name : "PortAudio";
}
} // namespace

std::string PortAudioDeviceKey(PaDeviceIndex Device) {
  const PaDeviceInfo* info = Pa_GetDeviceInfo(Device);
  return info ? HostApiName(*info) + "/" + info->name : std::string();
}

std::string PortAudioDeviceName(PaDeviceIndex Device) {
  const PaDeviceInfo* info = Pa_GetDeviceInfo(Device);
  return info ? HostApiName(*info) + ": " + info->name : std::string();
}

// What PortAudio's callback thread uses. The driver owns it; a bounded call
// on the stream shares it, so that a call that returns late (or a callback
// that comes after all) finds it alive.
struct TPortAudioDriver::TStream {
  PaStream* Stream = nullptr;
  bool Started = false;
  // Set when a call on the stream was given up on: it is left alone for
  // good.
  bool Abandoned = false;
  int32_t Inputs = 0, Outputs = 0;
  double Rate = 0.0;
  TFloatDriverBuffers Buffers;
  TCallbackGate Gate;
  int Half = 0;
  std::atomic<int64_t> SamplePosition{0};
  std::atomic<int64_t> SystemTime{0};

  int Process(const void* Input, void* Output, unsigned long Frames, PaStreamCallbackFlags Status);
  static int Callback(const void* Input, void* Output, unsigned long Frames,
                      const PaStreamCallbackTimeInfo* Time, PaStreamCallbackFlags Status,
                      void* Self);
};

TPortAudioDriver::TPortAudioDriver(std::string Device)
    : FDevice(std::move(Device)), FStream(std::make_shared<TStream>()) {}

TPortAudioDriver::~TPortAudioDriver() {
  stop();
  CloseStream();
  if (FStream->Abandoned) KeepForever(FStream);
  if (FInitialized) Bounded("terminating", kPortAudioStopTimeout, [] { Pa_Terminate(); });
}

bool TPortAudioDriver::Bounded(const std::string& What, std::chrono::milliseconds Timeout,
                               std::function<void()> Work, std::function<void()> IfGivenUp) {
  TBoundedLibrary& library = PortAudioLibrary();
  if (library.Call(What, Timeout, std::move(Work), std::move(IfGivenUp))) return true;
  FError = library.Stuck() ? library.NoAnswer(Timeout) + " (" + What +
                                 "), so the device was left alone: check the audio server, then "
                                 "restart the program to use PortAudio again."
                           : "PortAudio is stuck in an earlier call: restart the program to use "
                             "it again.";
  return false;
}

ASIOError TPortAudioDriver::Fail(ASIOError Code, std::string Message) {
  FError = std::move(Message);
  return Code;
}

ASIOError TPortAudioDriver::NotReady() {
  return Fail(ASE_NotPresent, "The PortAudio driver is not initialised.");
}

ASIOBool TPortAudioDriver::init(void* /*sysHandle*/) {
  if (FInputDevice != paNoDevice) return ASIOTrue;
  QuietAudioLibraries();
  if (!FInitialized) {
    auto result = std::make_shared<PaError>(paNoError);
    if (!Bounded(
            "initialising", kPortAudioInitTimeout, [result] { *result = Pa_Initialize(); },
            [result] {
              if (*result == paNoError) Pa_Terminate();
            }))
      return ASIOFalse;
    if (*result != paNoError) {
      Fail(ASE_NotPresent, std::string("PortAudio did not start: ") + Pa_GetErrorText(*result));
      return ASIOFalse;
    }
    FInitialized = true;
  }
  if (FDevice == kPortAudioDefaultDevice) {
    FInputDevice = Pa_GetDefaultInputDevice();
    FOutputDevice = Pa_GetDefaultOutputDevice();
  } else {
    for (PaDeviceIndex d = 0; d < Pa_GetDeviceCount(); ++d)
      if (PortAudioDeviceKey(d) == FDevice) FInputDevice = FOutputDevice = d;
  }
  const PaDeviceInfo* in = Pa_GetDeviceInfo(FInputDevice);
  const PaDeviceInfo* out = Pa_GetDeviceInfo(FOutputDevice);
  if (!in || !out || in->maxInputChannels < 1 || out->maxOutputChannels < 1) {
    FInputDevice = FOutputDevice = paNoDevice;
    Fail(ASE_NotPresent, "The audio device \"" + FDevice +
                             "\" is not there any more: connect it, or choose another driver.");
    return ASIOFalse;
  }
  FInputs = std::min(in->maxInputChannels, kMaxPortAudioChannels);
  FOutputs = std::min(out->maxOutputChannels, kMaxPortAudioChannels);
  FRate = out->defaultSampleRate;
  return ASIOTrue;
}

void TPortAudioDriver::getDriverName(char* name) {
  CopyAsioText(name, kAsioNameSize, "PortAudio");
}

int32_t TPortAudioDriver::getDriverVersion() {
  return Pa_GetVersion();
}

void TPortAudioDriver::getErrorMessage(char* string) {
  CopyAsioText(string, kAsioErrorMessageSize, FError);
}

ASIOError TPortAudioDriver::getChannels(int32_t* numInputChannels, int32_t* numOutputChannels) {
  if (FInputDevice == paNoDevice) return NotReady();
  *numInputChannels = FInputs;
  *numOutputChannels = FOutputs;
  return ASE_OK;
}

ASIOError TPortAudioDriver::getLatencies(int32_t* inputLatency, int32_t* outputLatency) {
  if (FInputDevice == paNoDevice) return NotReady();
  double in = Pa_GetDeviceInfo(FInputDevice)->defaultLowInputLatency;
  double out = Pa_GetDeviceInfo(FOutputDevice)->defaultLowOutputLatency;
  if (const PaStreamInfo* info =
          FStream->Stream && !FStream->Abandoned ? Pa_GetStreamInfo(FStream->Stream) : nullptr) {
    in = info->inputLatency;
    out = info->outputLatency;
  }
  *inputLatency = static_cast<int32_t>(std::lround(in * FRate));
  *outputLatency = static_cast<int32_t>(std::lround(out * FRate));
  return ASE_OK;
}

ASIOError TPortAudioDriver::getBufferSize(int32_t* minSize, int32_t* maxSize,
                                          int32_t* preferredSize, int32_t* granularity) {
  if (FInputDevice == paNoDevice) return NotReady();
  // The device's own low-latency period, as a power of two: what the
  // device is comfortable with (JACK's period through the JACK host API,
  // whose capture latency is one period and playback latency two).
  const double seconds = std::min(Pa_GetDeviceInfo(FInputDevice)->defaultLowInputLatency,
                                  Pa_GetDeviceInfo(FOutputDevice)->defaultLowOutputLatency);
  const long period = std::lround(seconds * FRate);
  int32_t preferred = 64;
  while (preferred < 2048 && preferred < period)
    preferred *= 2;
  *minSize = kMinBuffer;
  *maxSize = kMaxBuffer;
  *preferredSize = preferred;
  *granularity = 1;
  return ASE_OK;
}

PaStreamParameters TPortAudioDriver::Parameters(bool Input) const {
  PaStreamParameters p{};
  p.device = Input ? FInputDevice : FOutputDevice;
  p.channelCount = Input ? FInputs : FOutputs;
  p.sampleFormat = paFloat32 | paNonInterleaved;
  const PaDeviceInfo* info = Pa_GetDeviceInfo(p.device);
  p.suggestedLatency = Input ? info->defaultLowInputLatency : info->defaultLowOutputLatency;
  return p;
}

ASIOError TPortAudioDriver::canSampleRate(ASIOSampleRate sampleRate) {
  if (FInputDevice == paNoDevice) return NotReady();
  const PaStreamParameters in = Parameters(true), out = Parameters(false);
  // Asking may open the device.
  auto supported = std::make_shared<PaError>(paInvalidSampleRate);
  if (!Bounded("asking for a rate", kPortAudioOpenTimeout, [supported, in, out, sampleRate] {
        *supported = Pa_IsFormatSupported(&in, &out, sampleRate);
      }))
    return ASE_HWMalfunction;
  return *supported == paFormatIsSupported ? ASE_OK : ASE_NoClock;
}

ASIOError TPortAudioDriver::getSampleRate(ASIOSampleRate* sampleRate) {
  if (FInputDevice == paNoDevice) return NotReady();
  *sampleRate = FRate;
  return ASE_OK;
}

ASIOError TPortAudioDriver::setSampleRate(ASIOSampleRate sampleRate) {
  if (FInputDevice == paNoDevice) return NotReady();
  if (sampleRate == FRate) return ASE_OK;
  if (canSampleRate(sampleRate) != ASE_OK)
    return Fail(ASE_NoClock, "The device does not run at " + std::to_string(sampleRate) +
                                 " Hz: choose another rate.");
  FRate = sampleRate;
  if (!FStream->Stream) return ASE_OK;
  // The stream's rate is fixed when it opens: open it again.
  const bool started = FStream->Started;
  stop();
  CloseStream();
  const ASIOError result = OpenStream();
  if (result == ASE_OK && started) return start();
  return result;
}

ASIOError TPortAudioDriver::getClockSources(ASIOClockSource* clocks, int32_t* numSources) {
  return ListSingleClock(clocks, numSources, "Internal");
}

ASIOError TPortAudioDriver::setClockSource(int32_t reference) {
  return SelectSingleClock(reference, FError);
}

ASIOError TPortAudioDriver::getSamplePosition(ASIOSamples* sPos, ASIOTimeStamp* tStamp) {
  if (!FStream->Gate.IsOpen()) return ASE_SPNotAdvancing;
  *sPos = Int64ToSamples(FStream->SamplePosition.load(std::memory_order_relaxed));
  *tStamp = Int64ToTimeStamp(FStream->SystemTime.load(std::memory_order_relaxed));
  return ASE_OK;
}

ASIOError TPortAudioDriver::getChannelInfo(ASIOChannelInfo* info) {
  if (FInputDevice == paNoDevice) return NotReady();
  const bool input = info->isInput != ASIOFalse;
  if (info->channel < 0 || info->channel >= (input ? FInputs : FOutputs))
    return Fail(ASE_InvalidParameter, "No such channel.");
  const TFloatDriverBuffers& buffers = FStream->Buffers;
  info->isActive =
      (input ? buffers.InputActive(info->channel) : buffers.OutputActive(info->channel))
          ? ASIOTrue
          : ASIOFalse;
  info->channelGroup = 0;
  info->type = ASIOSTFloat32LSB;
  const PaDeviceInfo* device = Pa_GetDeviceInfo(input ? FInputDevice : FOutputDevice);
  CopyAsioText(info->name, kAsioNameSize,
               (input ? "In " : "Out ") + std::to_string(info->channel + 1) + " (" + device->name +
                   ")");
  return ASE_OK;
}

ASIOError TPortAudioDriver::OpenStream() {
  if (FStream->Abandoned) return Fail(ASE_HWMalfunction, FError);
  const PaStreamParameters in = Parameters(true), out = Parameters(false);
  std::shared_ptr<TStream> stream = FStream;
  stream->Inputs = FInputs;
  stream->Outputs = FOutputs;
  stream->Rate = FRate;
  auto result = std::make_shared<PaError>(paNoError);
  auto opened = std::make_shared<PaStream*>(nullptr);
  const auto frames = static_cast<unsigned long>(stream->Buffers.BufferSize());
  const double rate = FRate;
  if (!Bounded(
          "opening a stream", kPortAudioOpenTimeout,
          [result, opened, stream, in, out, rate, frames] {
            *result = Pa_OpenStream(opened.get(), &in, &out, rate, frames, paClipOff | paDitherOff,
                                    TStream::Callback, stream.get());
          },
          [result, opened] {
            if (*result == paNoError) Pa_CloseStream(*opened);
          })) {
    FStream->Abandoned = true;
    return Fail(ASE_HWMalfunction, FError);
  }
  if (*result == paNoError) {
    FStream->Stream = *opened;
    return ASE_OK;
  }
  return Fail(ASE_HWMalfunction, std::string("The device did not open: ") +
                                     Pa_GetErrorText(*result) +
                                     ". Try another buffer size or rate, or close other programs "
                                     "that use it.");
}

void TPortAudioDriver::CloseStream() {
  if (!FStream->Stream || FStream->Abandoned) return;
  PaStream* const stream = FStream->Stream;
  FStream->Stream = nullptr;
  FStream->Started = false;
  std::shared_ptr<TStream> alive = FStream;
  if (!Bounded("closing the stream", kPortAudioStopTimeout,
               [stream, alive] { Pa_CloseStream(stream); }))
    FStream->Abandoned = true;
}

ASIOError TPortAudioDriver::createBuffers(ASIOBufferInfo* bufferInfos, int32_t numChannels,
                                          int32_t bufferSize, ASIOCallbacks* callbacks) {
  if (FInputDevice == paNoDevice) return NotReady();
  if (bufferSize < kMinBuffer || bufferSize > kMaxBuffer)
    return Fail(ASE_InvalidMode, "The buffer size must lie between " + std::to_string(kMinBuffer) +
                                     " and " + std::to_string(kMaxBuffer) + " samples.");
  TFloatDriverBuffers& buffers = FStream->Buffers;
  ASIOError result =
      buffers.Create(bufferInfos, numChannels, bufferSize, FInputs, FOutputs, callbacks, FError);
  if (result != ASE_OK) return result;
  result = OpenStream();
  // A stream that may still open late keeps its buffers: its callback would
  // find them.
  if (result != ASE_OK && !FStream->Abandoned) buffers.Dispose();
  return result;
}

ASIOError TPortAudioDriver::disposeBuffers() {
  if (!FStream->Buffers.Created()) return Fail(ASE_InvalidMode, "No buffers to dispose.");
  stop();
  CloseStream();
  // The gate is closed, so no callback reaches the host; a stream left
  // alone keeps its buffers.
  if (!FStream->Abandoned) FStream->Buffers.Dispose();
  return ASE_OK;
}

ASIOError TPortAudioDriver::controlPanel() {
  return Fail(ASE_NotPresent, "PortAudio devices have no settings window here: use the system's "
                              "mixer, or choose the buffer size and rate in the device dialog.");
}

ASIOError TPortAudioDriver::future(int32_t selector, void* /*opt*/) {
  return selector == kAsioCanTimeInfo ? ASE_SUCCESS : ASE_NotPresent;
}

ASIOError TPortAudioDriver::outputReady() {
  // The outputs are copied to the stream when the host's callback returns.
  return ASE_NotPresent;
}

ASIOError TPortAudioDriver::start() {
  TStream& stream = *FStream;
  if (stream.Abandoned) return Fail(ASE_HWMalfunction, FError);
  if (!stream.Stream) return Fail(ASE_InvalidMode, "Create buffers before starting.");
  if (stream.Started) return ASE_OK;
  stream.Buffers.ZeroAll();
  stream.Half = 0;
  stream.SamplePosition = 0;
  stream.Gate.Open();
  auto result = std::make_shared<PaError>(paNoError);
  PaStream* const handle = stream.Stream;
  std::shared_ptr<TStream> alive = FStream;
  if (!Bounded("starting the stream", kPortAudioOpenTimeout,
               [result, handle, alive] { *result = Pa_StartStream(handle); })) {
    stream.Gate.Close();
    stream.Abandoned = true;
    return Fail(ASE_HWMalfunction, FError);
  }
  if (*result != paNoError) {
    stream.Gate.Close();
    return Fail(ASE_HWMalfunction,
                std::string("The device did not start: ") + Pa_GetErrorText(*result));
  }
  stream.Started = true;
  return ASE_OK;
}

ASIOError TPortAudioDriver::stop() {
  TStream& stream = *FStream;
  stream.Gate.Close();
  // Stopping waits for the callback thread, which cannot wait for itself;
  // a handler that stops the device only closes the gate.
  if (stream.Started && !stream.Abandoned && !TCallbackGate::InDelivery()) {
    stream.Started = false;
    PaStream* const handle = stream.Stream;
    std::shared_ptr<TStream> alive = FStream;
    if (!Bounded("stopping the stream", kPortAudioStopTimeout,
                 [handle, alive] { Pa_StopStream(handle); })) {
      // The gate is closed: the host hears nothing more from this stream.
      stream.Abandoned = true;
      NoteDeviceShutdown("PortAudio did not stop the audio stream (its audio server may have "
                         "stopped or died), so the measurement ended: check the server, then "
                         "restart the program to use PortAudio again.");
      return Fail(ASE_HWMalfunction, FError);
    }
  }
  return ASE_OK;
}

// --- PortAudio's callback thread --------------------------------------------------------

int TPortAudioDriver::TStream::Process(const void* Input, void* Output, unsigned long Frames,
                                       PaStreamCallbackFlags Status) {
  const auto* in = static_cast<const float* const*>(Input);
  auto* out = static_cast<float* const*>(Output);
  const std::size_t bytes = Frames * sizeof(float);
  if (Gate.Enter() && static_cast<int32_t>(Frames) == Buffers.BufferSize()) {
    if (Status & kXrunFlags) NoteDeviceXrun();
    const int half = Half;
    for (int32_t c = 0; c < Inputs; ++c)
      if (float* to = Buffers.Input(c, half)) {
        if (in)
          std::memcpy(to, in[c], bytes);
        else
          std::memset(to, 0, bytes);
      }
    const int64_t position = SamplePosition.load(std::memory_order_relaxed);
    const int64_t now = NowNanoseconds();
    SystemTime.store(now, std::memory_order_relaxed);
    Buffers.Deliver(half, position, now, Rate);
    for (int32_t c = 0; c < Outputs && out; ++c) {
      if (const float* from = Buffers.Output(c, half))
        std::memcpy(out[c], from, bytes);
      else
        std::memset(out[c], 0, bytes);
    }
    Half = half ^ 1;
    SamplePosition.store(position + static_cast<int64_t>(Frames), std::memory_order_relaxed);
  } else {
    for (int32_t c = 0; c < Outputs && out; ++c)
      std::memset(out[c], 0, bytes);
  }
  Gate.Leave();
  return paContinue;
}

int TPortAudioDriver::TStream::Callback(const void* Input, void* Output, unsigned long Frames,
                                        const PaStreamCallbackTimeInfo* /*Time*/,
                                        PaStreamCallbackFlags Status, void* Self) {
  return static_cast<TStream*>(Self)->Process(Input, Output, Frames, Status);
}
