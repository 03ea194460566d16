#include "asio/drivers/JackSettings.h"

#include <jack/jack.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "asio/drivers/JackClientOpen.h"
#include "asio/drivers/JackDriver.h"
#include "asio/drivers/QuietAudioLibraries.h"

namespace {
TJackSettings& Current() {
  static TJackSettings settings;
  return settings;
}
// Drivers are created and destroyed on the window thread, but a test may
// run several hosts' drivers; the lock keeps the list whole.
std::mutex gLiveLock;
std::function<void()>& ControlPanel() {
  static std::function<void()> panel;
  return panel;
}
std::vector<TJackDriver*>& Live() {
  static std::vector<TJackDriver*> live;
  return live;
}
} // namespace

TBoundedLibrary& JackLibrary() {
  static TBoundedLibrary library("JACK");
  return library;
}

std::string JackNoAnswer(std::chrono::milliseconds Timeout, const std::string& Doing) {
  // Short: it travels as a driver's error message (at most 123 bytes).
  const TBoundedLibrary& library = JackLibrary();
  return (library.Stuck() ? library.NoAnswer(Timeout) + " (" + Doing + ")"
                          : "An earlier JACK call hangs, so " + Doing + " was not tried") +
         ": the server may be frozen; check or restart it.";
}

jack_client_t* OpenJackClient(const std::string& ServerName, const std::string& ClientName,
                              std::string& Error) {
  QuietAudioLibraries();
  jack_status_t status{};
  const auto options = static_cast<jack_options_t>(
      JackNoStartServer | (ServerName.empty() ? JackNullOption : JackServerName));
  jack_client_t* client =
      ServerName.empty()
          ? jack_client_open(ClientName.c_str(), options, &status)
          : jack_client_open(ClientName.c_str(), options, &status, ServerName.c_str());
  if (client) return client;
  const std::string server =
      ServerName.empty() ? std::string("the default server") : "the server \"" + ServerName + "\"";
  if (status & JackServerFailed)
    Error = "No JACK server answers (" + server +
            "): start one (jackd, or PipeWire's JACK service) and select the driver again.";
  else if (status & JackNameNotUnique)
    Error = "The JACK client name \"" + ClientName + "\" is taken: choose another.";
  else
    Error = "JACK refused a client on " + server + " (status " +
            std::to_string(static_cast<int>(status)) + "): check the server's log.";
  return nullptr;
}

const TJackSettings& JackSettings() {
  return Current();
}

void SetJackSettings(const TJackSettings& Settings) {
  Current() = Settings;
  std::lock_guard lock(gLiveLock);
  for (TJackDriver* driver : Live())
    driver->RequestReset();
}

void SetJackInputConnection(int32_t Channel, const std::string& Port) {
  TJackSettings settings = Current();
  if (Port.empty())
    settings.InputConnections.erase(Channel);
  else
    settings.InputConnections[Channel] = Port;
  SetJackSettings(settings);
}

void SetJackOutputConnection(int32_t Channel, const std::string& Port) {
  TJackSettings settings = Current();
  if (Port.empty())
    settings.OutputConnections.erase(Channel);
  else
    settings.OutputConnections[Channel] = Port;
  SetJackSettings(settings);
}

void SetJackChannels(int32_t Channels) {
  TJackSettings settings = Current();
  settings.Channels = Channels;
  SetJackSettings(settings);
}

std::vector<std::string> ListJackPorts(bool Sources, std::string* NoAnswer) {
  auto ports = std::make_shared<std::vector<std::string>>();
  const std::string server = Current().ServerName, client = Current().ClientName + "-ports";
  const bool answered = JackLibrary().Call("listing the ports", kJackListTimeout, [=] {
    std::string error;
    jack_client_t* handle = OpenJackClient(server, client, error);
    if (!handle) return;
    // A port that produces sound is an output port in JACK's terms.
    if (const char** names = jack_get_ports(handle, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                            Sources ? JackPortIsOutput : JackPortIsInput)) {
      for (const char** name = names; *name; ++name)
        ports->emplace_back(*name);
      jack_free(names);
    }
    jack_client_close(handle);
  });
  if (NoAnswer) *NoAnswer = answered ? std::string() : JackLibrary().NoAnswer(kJackListTimeout);
  return answered ? *ports : std::vector<std::string>{};
}

void AddLiveJackDriver(TJackDriver* Driver) {
  std::lock_guard lock(gLiveLock);
  Live().push_back(Driver);
}

void RemoveLiveJackDriver(TJackDriver* Driver) {
  std::lock_guard lock(gLiveLock);
  std::erase(Live(), Driver);
}

void SetJackControlPanel(std::function<void()> Value) {
  ControlPanel() = std::move(Value);
}

const std::function<void()>& JackControlPanel() {
  return ControlPanel();
}
