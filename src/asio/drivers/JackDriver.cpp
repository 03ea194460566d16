#include "asio/drivers/JackDriver.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "asio/DeviceFaults.h"
#include "asio/drivers/JackClientOpen.h"
#include "asio/drivers/JackSettings.h"

namespace {
// More ports than any interface has; keeps a runaway graph from sizing us.
constexpr std::size_t kMaxJackChannels = 256;

const char* const kShutdownMessage =
    "The JACK server has shut down, so the measurement stopped: start the server again, then "
    "select the JACK driver again.";

std::vector<std::string> PortNames(jack_client_t* Client, unsigned long Flags) {
  std::vector<std::string> names;
  if (const char** ports = jack_get_ports(Client, nullptr, JACK_DEFAULT_AUDIO_TYPE, Flags)) {
    for (const char** port = ports; *port; ++port)
      names.emplace_back(*port);
    jack_free(ports);
  }
  return names;
}

std::vector<std::string> Connections(jack_client_t* Client, const jack_port_t* Port) {
  std::vector<std::string> names;
  if (const char** ports = jack_port_get_all_connections(Client, Port)) {
    for (const char** port = ports; *port; ++port)
      names.emplace_back(*port);
    jack_free(ports);
  }
  return names;
}
} // namespace

TJackDriver::TJackDriver()
    : FServerName(JackSettings().ServerName), FClientName(JackSettings().ClientName) {
  AddLiveJackDriver(this);
}

TJackDriver::~TJackDriver() {
  RemoveLiveJackDriver(this);
  stop();
  Close();
}

ASIOError TJackDriver::Fail(ASIOError Code, std::string Message) {
  FError = std::move(Message);
  return Code;
}

void TJackDriver::RequestReset() {
  Message(kAsioResetRequest);
}

int32_t TJackDriver::Message(int32_t Selector) {
  ASIOCallbacks* callbacks = FCallbacks.load(std::memory_order_acquire);
  if (!callbacks || !callbacks->asioMessage) return 0;
  return callbacks->asioMessage(Selector, 0, nullptr, nullptr);
}

ASIOBool TJackDriver::init(void* /*sysHandle*/) {
  if (FClient) return ASIOTrue;
  FClient = OpenJackClient(FServerName, FClientName, FError);
  if (!FClient) return ASIOFalse;
  FServerBufferSize = jack_get_buffer_size(FClient);
  FServerRate = jack_get_sample_rate(FClient);
  jack_set_process_callback(FClient, ProcessCallback, this);
  jack_set_buffer_size_callback(FClient, BufferSizeCallback, this);
  jack_set_sample_rate_callback(FClient, SampleRateCallback, this);
  jack_set_xrun_callback(FClient, XrunCallback, this);
  jack_set_latency_callback(FClient, LatencyCallback, this);
  jack_on_info_shutdown(FClient, ShutdownCallback, this);
  if (!RegisterPorts()) {
    Close();
    return ASIOFalse;
  }
  // Connections need an active client, and the channel names (read before
  // the buffers are created) say what is connected.
  if (jack_activate(FClient) != 0) {
    Fail(ASE_HWMalfunction, "The JACK server did not accept our client: check the server's log.");
    Close();
    return ASIOFalse;
  }
  ConnectPorts();
  SettleConnections();
  return ASIOTrue;
}

bool TJackDriver::RegisterPorts() {
  // A physical port that produces sound is a capture port (a JACK output).
  FPhysicalSources = PortNames(FClient, JackPortIsPhysical | JackPortIsOutput);
  FPhysicalSinks = PortNames(FClient, JackPortIsPhysical | JackPortIsInput);
  const std::size_t inputs = std::clamp<std::size_t>(FPhysicalSources.size(), 1, kMaxJackChannels);
  const std::size_t outputs = std::clamp<std::size_t>(FPhysicalSinks.size(), 1, kMaxJackChannels);
  for (std::size_t i = 0; i < inputs + outputs; ++i) {
    const bool input = i < inputs;
    const std::string name =
        (input ? "in_" : "out_") + std::to_string(input ? i + 1 : i - inputs + 1);
    jack_port_t* port = jack_port_register(FClient, name.c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                           input ? JackPortIsInput : JackPortIsOutput, 0);
    if (!port) {
      Fail(ASE_HWMalfunction, "The JACK server refused the port " + name +
                                  ": it may have run out of ports (raise jackd's --port-max).");
      return false;
    }
    (input ? FInPorts : FOutPorts).push_back(port);
  }
  return true;
}

void TJackDriver::ConnectPorts() {
  const TJackSettings& settings = JackSettings();
  std::string problems;
  FConnected.assign(FInPorts.size() + FOutPorts.size(), false);
  auto connect = [&](bool Input, std::size_t Channel, const std::string& Other, bool Chosen) {
    jack_port_t* ours = (Input ? FInPorts : FOutPorts)[Channel];
    const std::string own = jack_port_name(ours);
    const int result = Input ? jack_connect(FClient, Other.c_str(), own.c_str())
                             : jack_connect(FClient, own.c_str(), Other.c_str());
    if (result == 0 || result == EEXIST)
      FConnected[Input ? Channel : FInPorts.size() + Channel] = true;
    else if (Chosen)
      problems += "Could not connect " + own + " to \"" + Other +
                  "\": check the port's name with jack_lsp. ";
  };
  for (bool input : {true, false}) {
    const auto& ports = input ? FInPorts : FOutPorts;
    const auto& physical = input ? FPhysicalSources : FPhysicalSinks;
    const auto& chosen = input ? settings.InputConnections : settings.OutputConnections;
    for (std::size_t c = 0; c < ports.size(); ++c) {
      const auto it = chosen.find(static_cast<int32_t>(c));
      if (it != chosen.end())
        connect(input, c, it->second, true);
      else if (c < physical.size())
        connect(input, c, physical[c], false);
    }
    for (const auto& [channel, port] : chosen)
      if (channel < 0 || static_cast<std::size_t>(channel) >= ports.size())
        problems += "There is no " + std::string(input ? "input" : "output") + " channel " +
                    std::to_string(channel + 1) + " to connect to \"" + port + "\". ";
  }
  if (!problems.empty()) FError = problems;
}

void TJackDriver::SettleConnections() {
  // The server takes new connections into its graph at its next cycle; the
  // channel names and latencies read the graph, so wait for it (bounded: a
  // stalled server just leaves them incomplete for now).
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  auto visible = [&] {
    for (std::size_t c = 0; c < FConnected.size(); ++c) {
      jack_port_t* port = c < FInPorts.size() ? FInPorts[c] : FOutPorts[c - FInPorts.size()];
      if (FConnected[c] && !jack_port_connected(port)) return false;
    }
    return true;
  };
  while (!visible() && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TJackDriver::Close() {
  if (!FClient) return;
  if (!FServerGone.load()) jack_deactivate(FClient);
  jack_client_close(FClient);
  FClient = nullptr;
  FInPorts.clear();
  FOutPorts.clear();
}

void TJackDriver::getDriverName(char* name) {
  CopyAsioText(name, kAsioNameSize, kJackDriverName);
}

int32_t TJackDriver::getDriverVersion() {
  return 1;
}

void TJackDriver::getErrorMessage(char* string) {
  CopyAsioText(string, kAsioErrorMessageSize, FError);
}

ASIOError TJackDriver::getChannels(int32_t* numInputChannels, int32_t* numOutputChannels) {
  if (!FClient) return Fail(ASE_NotPresent, "The JACK driver is not initialised.");
  *numInputChannels = static_cast<int32_t>(FInPorts.size());
  *numOutputChannels = static_cast<int32_t>(FOutPorts.size());
  return ASE_OK;
}

int32_t TJackDriver::LatencyOf(bool Input) const {
  // The ranges of the ports we connect to, not of our own ports: JACK
  // leaves ours at 0 when the chain loops back to us (as through the dummy
  // backend's loopback). The channels named in the settings are the
  // measurement's; without any, the largest latency stands for the device.
  const TJackSettings& settings = JackSettings();
  const auto& chosen = Input ? settings.InputConnections : settings.OutputConnections;
  const auto& ports = Input ? FInPorts : FOutPorts;
  jack_nframes_t latency = 0;
  for (std::size_t c = 0; c < ports.size(); ++c) {
    if (!chosen.empty() && !chosen.contains(static_cast<int32_t>(c))) continue;
    for (const std::string& name : Connections(FClient, ports[c])) {
      jack_latency_range_t range{};
      if (jack_port_t* other = jack_port_by_name(FClient, name.c_str()))
        jack_port_get_latency_range(other, Input ? JackCaptureLatency : JackPlaybackLatency,
                                    &range);
      latency = std::max(latency, range.max);
    }
  }
  return static_cast<int32_t>(latency);
}

ASIOError TJackDriver::getLatencies(int32_t* inputLatency, int32_t* outputLatency) {
  if (!FClient) return Fail(ASE_NotPresent, "The JACK driver is not initialised.");
  *inputLatency = LatencyOf(true);
  *outputLatency = LatencyOf(false);
  return ASE_OK;
}

ASIOError TJackDriver::getBufferSize(int32_t* minSize, int32_t* maxSize, int32_t* preferredSize,
                                     int32_t* granularity) {
  if (!FClient) return Fail(ASE_NotPresent, "The JACK driver is not initialised.");
  // The server's period is the only size there is.
  const auto size = static_cast<int32_t>(FServerBufferSize.load());
  *minSize = *maxSize = *preferredSize = size;
  *granularity = 0;
  return ASE_OK;
}

ASIOError TJackDriver::canSampleRate(ASIOSampleRate sampleRate) {
  if (!FClient) return Fail(ASE_NotPresent, "The JACK driver is not initialised.");
  return sampleRate == FServerRate.load() ? ASE_OK : ASE_NoClock;
}

ASIOError TJackDriver::getSampleRate(ASIOSampleRate* sampleRate) {
  if (!FClient) return Fail(ASE_NotPresent, "The JACK driver is not initialised.");
  *sampleRate = FServerRate.load();
  return ASE_OK;
}

ASIOError TJackDriver::setSampleRate(ASIOSampleRate sampleRate) {
  if (canSampleRate(sampleRate) == ASE_OK) return ASE_OK;
  return Fail(ASE_NoClock, "The JACK server runs at " + std::to_string(FServerRate.load()) +
                               " Hz: restart it at the rate you want (jackd -r).");
}

ASIOError TJackDriver::getClockSources(ASIOClockSource* clocks, int32_t* numSources) {
  return ListSingleClock(clocks, numSources, "JACK server");
}

ASIOError TJackDriver::setClockSource(int32_t reference) {
  return SelectSingleClock(reference, FError);
}

ASIOError TJackDriver::getSamplePosition(ASIOSamples* sPos, ASIOTimeStamp* tStamp) {
  if (!FGate.IsOpen()) return ASE_SPNotAdvancing;
  *sPos = Int64ToSamples(FSamplePosition.load(std::memory_order_relaxed));
  *tStamp = Int64ToTimeStamp(FSystemTime.load(std::memory_order_relaxed));
  return ASE_OK;
}

std::string TJackDriver::ChannelName(bool Input, int32_t Channel) const {
  const jack_port_t* port = (Input ? FInPorts : FOutPorts)[static_cast<std::size_t>(Channel)];
  const std::vector<std::string> others = Connections(FClient, port);
  if (others.empty())
    return (Input ? "in_" : "out_") + std::to_string(Channel + 1) + " (not connected)";
  std::string name = others.front();
  if (others.size() > 1) name += " +" + std::to_string(others.size() - 1);
  return name;
}

ASIOError TJackDriver::getChannelInfo(ASIOChannelInfo* info) {
  if (!FClient) return Fail(ASE_NotPresent, "The JACK driver is not initialised.");
  const bool input = info->isInput != ASIOFalse;
  const auto count = static_cast<int32_t>((input ? FInPorts : FOutPorts).size());
  if (info->channel < 0 || info->channel >= count)
    return Fail(ASE_InvalidParameter, "No such channel.");
  info->isActive =
      (input ? FBuffers.InputActive(info->channel) : FBuffers.OutputActive(info->channel))
          ? ASIOTrue
          : ASIOFalse;
  info->channelGroup = 0;
  info->type = ASIOSTFloat32LSB;
  CopyAsioText(info->name, kAsioNameSize, ChannelName(input, info->channel));
  return ASE_OK;
}

ASIOError TJackDriver::createBuffers(ASIOBufferInfo* bufferInfos, int32_t numChannels,
                                     int32_t bufferSize, ASIOCallbacks* callbacks) {
  if (!FClient) return Fail(ASE_NotPresent, "The JACK driver is not initialised.");
  const auto period = static_cast<int32_t>(FServerBufferSize.load());
  if (bufferSize != period)
    return Fail(ASE_InvalidMode, "The JACK server runs with buffers of " + std::to_string(period) +
                                     " samples: use that size.");
  const ASIOError result =
      FBuffers.Create(bufferInfos, numChannels, bufferSize, static_cast<int32_t>(FInPorts.size()),
                      static_cast<int32_t>(FOutPorts.size()), callbacks, FError);
  if (result == ASE_OK) FCallbacks.store(callbacks, std::memory_order_release);
  return result;
}

ASIOError TJackDriver::disposeBuffers() {
  if (!FBuffers.Created()) return Fail(ASE_InvalidMode, "No buffers to dispose.");
  stop();
  FCallbacks.store(nullptr, std::memory_order_release);
  FBuffers.Dispose();
  return ASE_OK;
}

ASIOError TJackDriver::controlPanel() {
  const auto& panel = JackControlPanel();
  if (!panel)
    return Fail(ASE_NotPresent, "This program offers no settings window for JACK: connect the "
                                "ports with a patchbay or the command line's --connect-in and "
                                "--connect-out.");
  panel();
  return ASE_OK;
}

ASIOError TJackDriver::future(int32_t selector, void* /*opt*/) {
  return selector == kAsioCanTimeInfo ? ASE_SUCCESS : ASE_NotPresent;
}

ASIOError TJackDriver::outputReady() {
  // The outputs are copied to the ports when the host's callback returns.
  return ASE_NotPresent;
}

ASIOError TJackDriver::start() {
  if (!FBuffers.Created()) return Fail(ASE_InvalidMode, "Create buffers before starting.");
  if (FServerGone.load()) return Fail(ASE_HWMalfunction, kShutdownMessage);
  if (FGate.IsOpen()) return ASE_OK;
  FBuffers.ZeroAll();
  FHalf = 0;
  FSamplePosition = 0;
  FGate.Open();
  return ASE_OK;
}

ASIOError TJackDriver::stop() {
  FGate.Close();
  return ASE_OK;
}

// --- JACK's threads ----------------------------------------------------------------------

int TJackDriver::Process(jack_nframes_t Frames) {
  // During a buffer-size change the old buffers do not fit: play silence
  // until the host has reloaded us.
  if (FGate.Enter() && static_cast<int32_t>(Frames) == FBuffers.BufferSize()) {
    const int half = FHalf;
    const std::size_t bytes = Frames * sizeof(float);
    for (std::size_t c = 0; c < FInPorts.size(); ++c)
      if (float* to = FBuffers.Input(static_cast<int32_t>(c), half))
        std::memcpy(to, jack_port_get_buffer(FInPorts[c], Frames), bytes);
    const int64_t position = FSamplePosition.load(std::memory_order_relaxed);
    const auto now = static_cast<int64_t>(jack_get_time()) * 1000;
    FSystemTime.store(now, std::memory_order_relaxed);
    FBuffers.Deliver(half, position, now, FServerRate.load(std::memory_order_relaxed));
    for (std::size_t c = 0; c < FOutPorts.size(); ++c) {
      void* to = jack_port_get_buffer(FOutPorts[c], Frames);
      if (const float* from = FBuffers.Output(static_cast<int32_t>(c), half))
        std::memcpy(to, from, bytes);
      else
        std::memset(to, 0, bytes);
    }
    FHalf = half ^ 1;
    FSamplePosition.store(position + Frames, std::memory_order_relaxed);
  } else {
    for (jack_port_t* port : FOutPorts)
      std::memset(jack_port_get_buffer(port, Frames), 0, Frames * sizeof(float));
  }
  FGate.Leave();
  return 0;
}

int TJackDriver::ProcessCallback(jack_nframes_t Frames, void* Self) {
  return static_cast<TJackDriver*>(Self)->Process(Frames);
}

int TJackDriver::BufferSizeCallback(jack_nframes_t Frames, void* Self) {
  auto* self = static_cast<TJackDriver*>(Self);
  if (self->FServerBufferSize.exchange(Frames) != Frames &&
      self->Message(kAsioBufferSizeChange) == 0)
    self->Message(kAsioResetRequest);
  return 0;
}

int TJackDriver::SampleRateCallback(jack_nframes_t Rate, void* Self) {
  auto* self = static_cast<TJackDriver*>(Self);
  const jack_nframes_t old = self->FServerRate.exchange(Rate);
  ASIOCallbacks* callbacks = self->FCallbacks.load(std::memory_order_acquire);
  if (old != Rate && callbacks && callbacks->sampleRateDidChange)
    callbacks->sampleRateDidChange(Rate);
  return 0;
}

int TJackDriver::XrunCallback(void* Self) {
  // Only xruns while we deliver can spoil a recording.
  if (static_cast<TJackDriver*>(Self)->FGate.IsOpen()) NoteDeviceXrun();
  return 0;
}

void TJackDriver::LatencyCallback(jack_latency_callback_mode_t /*Mode*/, void* Self) {
  // No signal passes through us, so there is nothing to propagate; the
  // host re-reads our latencies.
  static_cast<TJackDriver*>(Self)->Message(kAsioLatenciesChanged);
}

void TJackDriver::ShutdownCallback(jack_status_t /*Code*/, const char* /*Reason*/, void* Self) {
  auto* self = static_cast<TJackDriver*>(Self);
  self->FServerGone.store(true);
  NoteDeviceShutdown(kShutdownMessage);
  self->Message(kAsioResetRequest);
}
