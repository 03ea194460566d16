#pragma once
// A private JACK server for one test process: the dummy backend at 48 kHz
// with two loopback ports (loopback:playback_N plays into
// loopback:capture_N one period later), no real-time scheduling, a small
// port table. Its name is unique to the process, so tests running in
// parallel never share a server. Also a plain JACK client on it, for the
// tests' own looks at ports and for what only a client can ask of the
// server (a new buffer size).
//
// JACK keeps at most eight servers in a machine-wide registry and frees the
// slot of a server that died without cleaning up only when a server of the
// same name starts. So the names are fixed per build tree and tag (a test
// run reuses the slots of the one before), and the tests that start servers
// run one at a time (RESOURCE_LOCK in RealAudioTests.cmake).
#include <jack/jack.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"

// "zezavo-test-<hash of this test program's folder>-<Tag>".
inline std::string JackTestServerName(const std::string& Tag) {
  char path[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string folder(path, n > 0 ? static_cast<std::size_t>(n) : 0);
  folder = folder.substr(0, folder.rfind('/'));
  char hash[17];
  std::snprintf(hash, sizeof hash, "%08zx", std::hash<std::string>{}(folder)&0xFFFFFFFFu);
  return "zezavo-test-" + std::string(hash) + "-" + Tag;
}

// Runs Condition every few milliseconds until it holds or Budget passes.
template <class F>
bool WaitFor(F Condition, std::chrono::milliseconds Budget = std::chrono::milliseconds(10000)) {
  const auto giveUp = std::chrono::steady_clock::now() + Budget;
  while (!Condition()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

inline void IgnoreJackMessage(const char*) {}

class TJackTestClient {
public:
  explicit TJackTestClient(const std::string& Server) {
    jack_set_error_function(IgnoreJackMessage);
    jack_set_info_function(IgnoreJackMessage);
    jack_status_t status{};
    FClient = jack_client_open("zezavo-test",
                               static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                               &status, Server.c_str());
  }
  ~TJackTestClient() {
    if (FClient) jack_client_close(FClient);
  }
  TJackTestClient(const TJackTestClient&) = delete;
  TJackTestClient& operator=(const TJackTestClient&) = delete;

  bool Open() const { return FClient != nullptr; }
  jack_client_t* Client() const { return FClient; }

  bool HasPort(const std::string& Name) const { return jack_port_by_name(FClient, Name.c_str()); }
  std::vector<std::string> Connections(const std::string& Port) const {
    std::vector<std::string> names;
    if (jack_port_t* port = jack_port_by_name(FClient, Port.c_str()))
      if (const char** all = jack_port_get_all_connections(FClient, port)) {
        for (const char** p = all; *p; ++p)
          names.emplace_back(*p);
        jack_free(all);
      }
    return names;
  }
  // Max of a port's latency range in the given direction.
  jack_nframes_t Latency(const std::string& Port, jack_latency_callback_mode_t Mode) const {
    jack_latency_range_t range{};
    if (jack_port_t* port = jack_port_by_name(FClient, Port.c_str()))
      jack_port_get_latency_range(port, Mode, &range);
    return range.max;
  }
  bool Connect(const std::string& From, const std::string& To) const {
    const int r = jack_connect(FClient, From.c_str(), To.c_str());
    return r == 0 || r == EEXIST;
  }

private:
  jack_client_t* FClient = nullptr;
};

class TJackTestServer {
public:
  // Channels: capture and playback ports of the dummy backend (its own
  // default, two, for 0).
  explicit TJackTestServer(int32_t Period = 256, const std::string& Tag = "main",
                           int32_t Channels = 0)
      : FName(JackTestServerName(Tag)), FLog("/tmp/" + FName + ".log"),
        FProcess(Arguments(FName, Period, Channels), FLog) {
    FReady = WaitFor([&] {
      if (!FProcess.Running()) return true;
      return TJackTestClient(FName).Open();
    });
    FReady = FReady && FProcess.Running();
  }

  const std::string& Name() const { return FName; }
  // Where jackd's own output goes, for a failing test's message.
  const std::string& Log() const { return FLog; }
  bool Ready() const { return FReady; }
  pid_t Pid() const { return FProcess.Pid(); }
  void Stop() { FProcess.Stop(); }

private:
  static std::vector<std::string> Arguments(const std::string& Name, int32_t Period,
                                            int32_t Channels) {
    std::vector<std::string> arguments{
        "jackd", "-n", Name,    "-r", "-p",    "128", "-L",
        "2",     "-d", "dummy", "-r", "48000", "-p",  std::to_string(Period)};
    if (Channels > 0)
      arguments.insert(arguments.end(),
                       {"-C", std::to_string(Channels), "-P", std::to_string(Channels)});
    return arguments;
  }

  std::string FName, FLog;
  TChildProcess FProcess;
  bool FReady = false;
};
