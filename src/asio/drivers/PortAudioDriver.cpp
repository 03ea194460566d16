#include "asio/drivers/PortAudioDriver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "asio/DeviceFaults.h"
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

TPortAudioDriver::TPortAudioDriver(std::string Device) : FDevice(std::move(Device)) {}

TPortAudioDriver::~TPortAudioDriver() {
  stop();
  CloseStream();
  if (FInitialized) Pa_Terminate();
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
    const PaError result = Pa_Initialize();
    if (result != paNoError) {
      Fail(ASE_NotPresent, std::string("PortAudio did not start: ") + Pa_GetErrorText(result));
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
  if (const PaStreamInfo* info = FStream ? Pa_GetStreamInfo(FStream) : nullptr) {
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
  return Pa_IsFormatSupported(&in, &out, sampleRate) == paFormatIsSupported ? ASE_OK : ASE_NoClock;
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
  if (!FStream) return ASE_OK;
  // The stream's rate is fixed when it opens: open it again.
  const bool started = FStarted;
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
  if (!FGate.IsOpen()) return ASE_SPNotAdvancing;
  *sPos = Int64ToSamples(FSamplePosition.load(std::memory_order_relaxed));
  *tStamp = Int64ToTimeStamp(FSystemTime.load(std::memory_order_relaxed));
  return ASE_OK;
}

ASIOError TPortAudioDriver::getChannelInfo(ASIOChannelInfo* info) {
  if (FInputDevice == paNoDevice) return NotReady();
  const bool input = info->isInput != ASIOFalse;
  if (info->channel < 0 || info->channel >= (input ? FInputs : FOutputs))
    return Fail(ASE_InvalidParameter, "No such channel.");
  info->isActive =
      (input ? FBuffers.InputActive(info->channel) : FBuffers.OutputActive(info->channel))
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
  const PaStreamParameters in = Parameters(true), out = Parameters(false);
  const PaError result =
      Pa_OpenStream(&FStream, &in, &out, FRate, static_cast<unsigned long>(FBuffers.BufferSize()),
                    paClipOff | paDitherOff, Callback, this);
  if (result == paNoError) return ASE_OK;
  FStream = nullptr;
  return Fail(ASE_HWMalfunction, std::string("The device did not open: ") +
                                     Pa_GetErrorText(result) +
                                     ". Try another buffer size or rate, or close other programs "
                                     "that use it.");
}

void TPortAudioDriver::CloseStream() {
  if (FStream) Pa_CloseStream(FStream);
  FStream = nullptr;
}

ASIOError TPortAudioDriver::createBuffers(ASIOBufferInfo* bufferInfos, int32_t numChannels,
                                          int32_t bufferSize, ASIOCallbacks* callbacks) {
  if (FInputDevice == paNoDevice) return NotReady();
  if (bufferSize < kMinBuffer || bufferSize > kMaxBuffer)
    return Fail(ASE_InvalidMode, "The buffer size must lie between " + std::to_string(kMinBuffer) +
                                     " and " + std::to_string(kMaxBuffer) + " samples.");
  ASIOError result =
      FBuffers.Create(bufferInfos, numChannels, bufferSize, FInputs, FOutputs, callbacks, FError);
  if (result != ASE_OK) return result;
  result = OpenStream();
  if (result != ASE_OK) FBuffers.Dispose();
  return result;
}

ASIOError TPortAudioDriver::disposeBuffers() {
  if (!FBuffers.Created()) return Fail(ASE_InvalidMode, "No buffers to dispose.");
  stop();
  CloseStream();
  FBuffers.Dispose();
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
  if (!FStream) return Fail(ASE_InvalidMode, "Create buffers before starting.");
  if (FStarted) return ASE_OK;
  FBuffers.ZeroAll();
  FHalf = 0;
  FSamplePosition = 0;
  FGate.Open();
  const PaError result = Pa_StartStream(FStream);
  if (result != paNoError) {
    FGate.Close();
    return Fail(ASE_HWMalfunction,
                std::string("The device did not start: ") + Pa_GetErrorText(result));
  }
  FStarted = true;
  return ASE_OK;
}

ASIOError TPortAudioDriver::stop() {
  FGate.Close();
  // Stopping waits for the callback thread, which cannot wait for itself;
  // a handler that stops the device only closes the gate.
  if (FStarted && !TCallbackGate::InDelivery()) {
    Pa_StopStream(FStream);
    FStarted = false;
  }
  return ASE_OK;
}

// --- PortAudio's callback thread --------------------------------------------------------

int TPortAudioDriver::Process(const void* Input, void* Output, unsigned long Frames,
                              PaStreamCallbackFlags Status) {
  const auto* in = static_cast<const float* const*>(Input);
  auto* out = static_cast<float* const*>(Output);
  const std::size_t bytes = Frames * sizeof(float);
  if (FGate.Enter() && static_cast<int32_t>(Frames) == FBuffers.BufferSize()) {
    if (Status & kXrunFlags) NoteDeviceXrun();
    const int half = FHalf;
    for (int32_t c = 0; c < FInputs; ++c)
      if (float* to = FBuffers.Input(c, half)) {
        if (in)
          std::memcpy(to, in[c], bytes);
        else
          std::memset(to, 0, bytes);
      }
    const int64_t position = FSamplePosition.load(std::memory_order_relaxed);
    const int64_t now = NowNanoseconds();
    FSystemTime.store(now, std::memory_order_relaxed);
    FBuffers.Deliver(half, position, now, FRate);
    for (int32_t c = 0; c < FOutputs && out; ++c) {
      if (const float* from = FBuffers.Output(c, half))
        std::memcpy(out[c], from, bytes);
      else
        std::memset(out[c], 0, bytes);
    }
    FHalf = half ^ 1;
    FSamplePosition.store(position + static_cast<int64_t>(Frames), std::memory_order_relaxed);
  } else {
    for (int32_t c = 0; c < FOutputs && out; ++c)
      std::memset(out[c], 0, bytes);
  }
  FGate.Leave();
  return paContinue;
}

int TPortAudioDriver::Callback(const void* Input, void* Output, unsigned long Frames,
                               const PaStreamCallbackTimeInfo* /*Time*/,
                               PaStreamCallbackFlags Status, void* Self) {
  return static_cast<TPortAudioDriver*>(Self)->Process(Input, Output, Frames, Status);
}
