#include "asio/drivers/JackDriver.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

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

struct TJackDriver::TClient {
  jack_client_t* Handle = nullptr;
  std::vector<jack_port_t*> InPorts, OutPorts;
  TFloatDriverBuffers Buffers;
  TCallbackGate Gate;
  // The published callbacks record, for the notification threads.
  std::atomic<ASIOCallbacks*> Callbacks{nullptr};
  int Half = 0;
  std::atomic<jack_nframes_t> ServerBufferSize{0};
  std::atomic<jack_nframes_t> ServerRate{0};
  std::atomic<bool> ServerGone{false};
  std::atomic<int64_t> SamplePosition{0};
  std::atomic<int64_t> SystemTime{0};

  // Opens, registers, activates and connects; the error says why not.
  // Inside a bounded call.
  bool Open(const std::string& ServerName, const std::string& ClientName,
            const TJackSettings& Settings, std::string& Error);
  void RegisterPorts(std::size_t Inputs, std::size_t Outputs, std::string& Error);
  void ConnectPorts(const TJackSettings& Settings, const std::vector<std::string>& Sources,
                    const std::vector<std::string>& Sinks, std::vector<bool>& Connected,
                    std::string& Problems);
  void SettleConnections(const std::vector<bool>& Connected);
  // Deactivates (unless the server is gone) and closes. Inside a bounded
  // call.
  void CloseHandle();

  // Sends Selector to the host, if it has buffers; notification threads.
  int32_t Message(int32_t Selector, int32_t Value = 0);

  int Process(jack_nframes_t Frames);
  static int ProcessCallback(jack_nframes_t Frames, void* Self);
  static int BufferSizeCallback(jack_nframes_t Frames, void* Self);
  static int SampleRateCallback(jack_nframes_t Rate, void* Self);
  static int XrunCallback(void* Self);
  static void LatencyCallback(jack_latency_callback_mode_t Mode, void* Self);
  static void ShutdownCallback(jack_status_t Code, const char* Reason, void* Self);
};

// --- opening and closing (inside bounded calls) ------------------------------------------

bool TJackDriver::TClient::Open(const std::string& ServerName, const std::string& ClientName,
                                const TJackSettings& Settings, std::string& Error) {
  Handle = OpenJackClient(ServerName, ClientName, Error);
  if (!Handle) return false;
  ServerBufferSize = jack_get_buffer_size(Handle);
  ServerRate = jack_get_sample_rate(Handle);
  jack_set_process_callback(Handle, ProcessCallback, this);
  jack_set_buffer_size_callback(Handle, BufferSizeCallback, this);
  jack_set_sample_rate_callback(Handle, SampleRateCallback, this);
  jack_set_xrun_callback(Handle, XrunCallback, this);
  jack_set_latency_callback(Handle, LatencyCallback, this);
  jack_on_info_shutdown(Handle, ShutdownCallback, this);
  // A physical port that produces sound is a capture port (a JACK output).
  const std::vector<std::string> sources = PortNames(Handle, JackPortIsPhysical | JackPortIsOutput);
  const std::vector<std::string> sinks = PortNames(Handle, JackPortIsPhysical | JackPortIsInput);
  // Without physical ports (PipeWire's), every audio port of the direction
  // could be what the user measures through.
  const auto count = [&](const std::vector<std::string>& Physical, unsigned long Direction) {
    if (Settings.Channels > 0) return static_cast<std::size_t>(Settings.Channels);
    return Physical.empty() ? PortNames(Handle, Direction).size() : Physical.size();
  };
  RegisterPorts(count(sources, JackPortIsOutput), count(sinks, JackPortIsInput), Error);
  if (!Error.empty()) {
    CloseHandle();
    return false;
  }
  // Connections need an active client, and the channel names (read before
  // the buffers are created) say what is connected.
  if (jack_activate(Handle) != 0) {
    Error = "The JACK server did not accept our client: check the server's log.";
    CloseHandle();
    return false;
  }
  std::vector<bool> connected;
  std::string problems;
  ConnectPorts(Settings, sources, sinks, connected, problems);
  SettleConnections(connected);
  Error = problems;
  return true;
}

void TJackDriver::TClient::RegisterPorts(std::size_t Inputs, std::size_t Outputs,
                                         std::string& Error) {
  const std::size_t inputs = std::clamp<std::size_t>(Inputs, 1, kMaxJackChannels);
  const std::size_t outputs = std::clamp<std::size_t>(Outputs, 1, kMaxJackChannels);
  for (std::size_t i = 0; i < inputs + outputs; ++i) {
    const bool input = i < inputs;
    const std::string name =
        (input ? "in_" : "out_") + std::to_string(input ? i + 1 : i - inputs + 1);
    jack_port_t* port = jack_port_register(Handle, name.c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                           input ? JackPortIsInput : JackPortIsOutput, 0);
    if (!port) {
      Error = "The JACK server refused the port " + name +
              ": it may have run out of ports (raise jackd's --port-max).";
      return;
    }
    (input ? InPorts : OutPorts).push_back(port);
  }
}

void TJackDriver::TClient::ConnectPorts(const TJackSettings& Settings,
                                        const std::vector<std::string>& Sources,
                                        const std::vector<std::string>& Sinks,
                                        std::vector<bool>& Connected, std::string& Problems) {
  Connected.assign(InPorts.size() + OutPorts.size(), false);
  auto connect = [&](bool Input, std::size_t Channel, const std::string& Other, bool Chosen) {
    jack_port_t* ours = (Input ? InPorts : OutPorts)[Channel];
    const std::string own = jack_port_name(ours);
    const int result = Input ? jack_connect(Handle, Other.c_str(), own.c_str())
                             : jack_connect(Handle, own.c_str(), Other.c_str());
    if (result == 0 || result == EEXIST)
      Connected[Input ? Channel : InPorts.size() + Channel] = true;
    else if (Chosen)
      Problems += "Could not connect " + own + " to \"" + Other +
                  "\": check the port's name with jack_lsp. ";
  };
  for (bool input : {true, false}) {
    const auto& ports = input ? InPorts : OutPorts;
    const auto& physical = input ? Sources : Sinks;
    const auto& chosen = input ? Settings.InputConnections : Settings.OutputConnections;
    // Named connections replace the defaults of their direction: a channel
    // nobody asked for stays unconnected, so it neither plays into nor
    // records from a port it has no business with.
    for (std::size_t c = 0; c < ports.size(); ++c) {
      const auto it = chosen.find(static_cast<int32_t>(c));
      if (it != chosen.end())
        connect(input, c, it->second, true);
      else if (chosen.empty() && c < physical.size())
        connect(input, c, physical[c], false);
    }
    for (const auto& [channel, port] : chosen)
      if (channel < 0 || static_cast<std::size_t>(channel) >= ports.size())
        Problems += "There is no " + std::string(input ? "input" : "output") + " channel " +
                    std::to_string(channel + 1) + " to connect to \"" + port + "\". ";
  }
}

void TJackDriver::TClient::SettleConnections(const std::vector<bool>& Connected) {
  // The server takes new connections into its graph at its next cycle; the
  // channel names and latencies read the graph, so wait for it (bounded: a
  // stalled server just leaves them incomplete for now).
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  auto visible = [&] {
    for (std::size_t c = 0; c < Connected.size(); ++c) {
      jack_port_t* port = c < InPorts.size() ? InPorts[c] : OutPorts[c - InPorts.size()];
      if (Connected[c] && !jack_port_connected(port)) return false;
    }
    return true;
  };
  while (!visible() && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TJackDriver::TClient::CloseHandle() {
  if (!Handle) return;
  if (!ServerGone.load()) jack_deactivate(Handle);
  jack_client_close(Handle);
  Handle = nullptr;
}

// --- the driver --------------------------------------------------------------------------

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

ASIOError TJackDriver::NotReady() {
  return Fail(ASE_NotPresent, "The JACK driver is not initialised.");
}

void TJackDriver::RequestReset() {
  if (FOpen) FClient->Message(kAsioResetRequest);
}

ASIOBool TJackDriver::init(void* /*sysHandle*/) {
  if (FOpen) return ASIOTrue;
  auto client = std::make_shared<TClient>();
  auto error = std::make_shared<std::string>();
  auto opened = std::make_shared<bool>(false);
  const std::string server = FServerName, name = FClientName;
  const TJackSettings settings = JackSettings();
  const bool answered = JackLibrary().Call(
      "opening a client", kJackOpenTimeout,
      [=] { *opened = client->Open(server, name, settings, *error); },
      // The server answered after all: the client is nobody's.
      [client] { client->CloseHandle(); });
  if (!answered) {
    FError = JackNoAnswer(kJackOpenTimeout, "opening a client");
    return ASIOFalse;
  }
  FError = *error;
  if (!*opened) return ASIOFalse;
  FClient = client;
  FOpen = true;
  return ASIOTrue;
}

void TJackDriver::Close() {
  if (!FOpen) return;
  FOpen = false;
  std::shared_ptr<TClient> client = FClient;
  // A client that cannot be closed may still call back: what it uses stays.
  if (!JackLibrary().Call("closing the client", kJackCloseTimeout,
                          [client] { client->CloseHandle(); }))
    KeepForever(client);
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
  if (!FOpen) return NotReady();
  *numInputChannels = static_cast<int32_t>(FClient->InPorts.size());
  *numOutputChannels = static_cast<int32_t>(FClient->OutPorts.size());
  return ASE_OK;
}

int32_t TJackDriver::LatencyOf(bool Input) const {
  // The ranges of the ports we connect to, not of our own ports: JACK
  // leaves ours at 0 when the chain loops back to us (as through the dummy
  // backend's loopback). The channels named in the settings are the
  // measurement's; without any, the largest latency stands for the device.
  const TJackSettings& settings = JackSettings();
  const auto& chosen = Input ? settings.InputConnections : settings.OutputConnections;
  const auto& ports = Input ? FClient->InPorts : FClient->OutPorts;
  jack_client_t* handle = FClient->Handle;
  jack_nframes_t latency = 0;
  for (std::size_t c = 0; c < ports.size(); ++c) {
    if (!chosen.empty() && !chosen.contains(static_cast<int32_t>(c))) continue;
    for (const std::string& name : Connections(handle, ports[c])) {
      jack_latency_range_t range{};
      if (jack_port_t* other = jack_port_by_name(handle, name.c_str()))
        jack_port_get_latency_range(other, Input ? JackCaptureLatency : JackPlaybackLatency,
                                    &range);
      latency = std::max(latency, range.max);
    }
  }
  return static_cast<int32_t>(latency);
}

ASIOError TJackDriver::getLatencies(int32_t* inputLatency, int32_t* outputLatency) {
  if (!FOpen) return NotReady();
  *inputLatency = LatencyOf(true);
  *outputLatency = LatencyOf(false);
  return ASE_OK;
}

ASIOError TJackDriver::getBufferSize(int32_t* minSize, int32_t* maxSize, int32_t* preferredSize,
                                     int32_t* granularity) {
  if (!FOpen) return NotReady();
  // The server's period is the only size there is.
  const auto size = static_cast<int32_t>(FClient->ServerBufferSize.load());
  *minSize = *maxSize = *preferredSize = size;
  *granularity = 0;
  return ASE_OK;
}

ASIOError TJackDriver::canSampleRate(ASIOSampleRate sampleRate) {
  if (!FOpen) return NotReady();
  return sampleRate == FClient->ServerRate.load() ? ASE_OK : ASE_NoClock;
}

ASIOError TJackDriver::getSampleRate(ASIOSampleRate* sampleRate) {
  if (!FOpen) return NotReady();
  *sampleRate = FClient->ServerRate.load();
  return ASE_OK;
}

ASIOError TJackDriver::setSampleRate(ASIOSampleRate sampleRate) {
  if (canSampleRate(sampleRate) == ASE_OK) return ASE_OK;
  if (!FOpen) return NotReady();
  return Fail(ASE_NoClock, "The JACK server runs at " + std::to_string(FClient->ServerRate.load()) +
                               " Hz: restart it at the rate you want (jackd -r).");
}

ASIOError TJackDriver::getClockSources(ASIOClockSource* clocks, int32_t* numSources) {
  return ListSingleClock(clocks, numSources, "JACK server");
}

ASIOError TJackDriver::setClockSource(int32_t reference) {
  return SelectSingleClock(reference, FError);
}

ASIOError TJackDriver::getSamplePosition(ASIOSamples* sPos, ASIOTimeStamp* tStamp) {
  if (!FOpen || !FClient->Gate.IsOpen()) return ASE_SPNotAdvancing;
  *sPos = Int64ToSamples(FClient->SamplePosition.load(std::memory_order_relaxed));
  *tStamp = Int64ToTimeStamp(FClient->SystemTime.load(std::memory_order_relaxed));
  return ASE_OK;
}

std::string TJackDriver::ChannelName(bool Input, int32_t Channel) const {
  const jack_port_t* port =
      (Input ? FClient->InPorts : FClient->OutPorts)[static_cast<std::size_t>(Channel)];
  const std::vector<std::string> others = Connections(FClient->Handle, port);
  if (others.empty())
    return (Input ? "in_" : "out_") + std::to_string(Channel + 1) + " (not connected)";
  std::string name = others.front();
  if (others.size() > 1) name += " +" + std::to_string(others.size() - 1);
  return name;
}

ASIOError TJackDriver::getChannelInfo(ASIOChannelInfo* info) {
  if (!FOpen) return NotReady();
  const bool input = info->isInput != ASIOFalse;
  const auto count = static_cast<int32_t>((input ? FClient->InPorts : FClient->OutPorts).size());
  if (info->channel < 0 || info->channel >= count)
    return Fail(ASE_InvalidParameter, "No such channel.");
  const TFloatDriverBuffers& buffers = FClient->Buffers;
  info->isActive =
      (input ? buffers.InputActive(info->channel) : buffers.OutputActive(info->channel))
          ? ASIOTrue
          : ASIOFalse;
  info->channelGroup = 0;
  info->type = ASIOSTFloat32LSB;
  CopyAsioText(info->name, kAsioNameSize, ChannelName(input, info->channel));
  return ASE_OK;
}

ASIOError TJackDriver::createBuffers(ASIOBufferInfo* bufferInfos, int32_t numChannels,
                                     int32_t bufferSize, ASIOCallbacks* callbacks) {
  if (!FOpen) return NotReady();
  const auto period = static_cast<int32_t>(FClient->ServerBufferSize.load());
  if (bufferSize != period)
    return Fail(ASE_InvalidMode, "The JACK server runs with buffers of " + std::to_string(period) +
                                     " samples: use that size.");
  const ASIOError result = FClient->Buffers.Create(
      bufferInfos, numChannels, bufferSize, static_cast<int32_t>(FClient->InPorts.size()),
      static_cast<int32_t>(FClient->OutPorts.size()), callbacks, FError);
  if (result == ASE_OK) FClient->Callbacks.store(callbacks, std::memory_order_release);
  return result;
}

ASIOError TJackDriver::disposeBuffers() {
  if (!FOpen || !FClient->Buffers.Created()) return Fail(ASE_InvalidMode, "No buffers to dispose.");
  stop();
  FClient->Callbacks.store(nullptr, std::memory_order_release);
  FClient->Buffers.Dispose();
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
  if (!FOpen || !FClient->Buffers.Created())
    return Fail(ASE_InvalidMode, "Create buffers before starting.");
  TClient& client = *FClient;
  if (client.ServerGone.load()) return Fail(ASE_HWMalfunction, kShutdownMessage);
  if (client.Gate.IsOpen()) return ASE_OK;
  client.Buffers.ZeroAll();
  client.Half = 0;
  client.SamplePosition = 0;
  client.Gate.Open();
  return ASE_OK;
}

ASIOError TJackDriver::stop() {
  if (FClient) FClient->Gate.Close();
  return ASE_OK;
}

// --- JACK's threads ----------------------------------------------------------------------

int32_t TJackDriver::TClient::Message(int32_t Selector, int32_t Value) {
  ASIOCallbacks* callbacks = Callbacks.load(std::memory_order_acquire);
  if (!callbacks || !callbacks->asioMessage) return 0;
  return callbacks->asioMessage(callbacks->context, Selector, Value, nullptr, nullptr);
}

int TJackDriver::TClient::Process(jack_nframes_t Frames) {
  // During a buffer-size change the old buffers do not fit: play silence
  // until the host has reloaded us.
  if (Gate.Enter() && static_cast<int32_t>(Frames) == Buffers.BufferSize()) {
    const int half = Half;
    const std::size_t bytes = Frames * sizeof(float);
    for (std::size_t c = 0; c < InPorts.size(); ++c)
      if (float* to = Buffers.Input(static_cast<int32_t>(c), half))
        std::memcpy(to, jack_port_get_buffer(InPorts[c], Frames), bytes);
    const int64_t position = SamplePosition.load(std::memory_order_relaxed);
    const auto now = static_cast<int64_t>(jack_get_time()) * 1000;
    SystemTime.store(now, std::memory_order_relaxed);
    Buffers.Deliver(half, position, now, ServerRate.load(std::memory_order_relaxed));
    for (std::size_t c = 0; c < OutPorts.size(); ++c) {
      void* to = jack_port_get_buffer(OutPorts[c], Frames);
      if (const float* from = Buffers.Output(static_cast<int32_t>(c), half))
        std::memcpy(to, from, bytes);
      else
        std::memset(to, 0, bytes);
    }
    Half = half ^ 1;
    SamplePosition.store(position + Frames, std::memory_order_relaxed);
  } else {
    for (jack_port_t* port : OutPorts)
      std::memset(jack_port_get_buffer(port, Frames), 0, Frames * sizeof(float));
  }
  Gate.Leave();
  return 0;
}

int TJackDriver::TClient::ProcessCallback(jack_nframes_t Frames, void* Self) {
  return static_cast<TClient*>(Self)->Process(Frames);
}

int TJackDriver::TClient::BufferSizeCallback(jack_nframes_t Frames, void* Self) {
  auto* self = static_cast<TClient*>(Self);
  if (self->ServerBufferSize.exchange(Frames) != Frames &&
      self->Message(kAsioBufferSizeChange, static_cast<int32_t>(Frames)) == 0)
    self->Message(kAsioResetRequest);
  return 0;
}

int TJackDriver::TClient::SampleRateCallback(jack_nframes_t Rate, void* Self) {
  auto* self = static_cast<TClient*>(Self);
  const jack_nframes_t old = self->ServerRate.exchange(Rate);
  ASIOCallbacks* callbacks = self->Callbacks.load(std::memory_order_acquire);
  if (old != Rate && callbacks && callbacks->sampleRateDidChange)
    callbacks->sampleRateDidChange(callbacks->context, Rate);
  return 0;
}

int TJackDriver::TClient::XrunCallback(void* Self) {
  // Only xruns while we deliver can spoil a recording.
  if (static_cast<TClient*>(Self)->Gate.IsOpen()) NoteDeviceXrun();
  return 0;
}

void TJackDriver::TClient::LatencyCallback(jack_latency_callback_mode_t /*Mode*/, void* Self) {
  // No signal passes through us, so there is nothing to propagate; the
  // host re-reads our latencies.
  static_cast<TClient*>(Self)->Message(kAsioLatenciesChanged);
}

void TJackDriver::TClient::ShutdownCallback(jack_status_t /*Code*/, const char* /*Reason*/,
                                            void* Self) {
  auto* self = static_cast<TClient*>(Self);
  self->ServerGone.store(true);
  NoteDeviceShutdown(kShutdownMessage);
  self->Message(kAsioResetRequest);
}
