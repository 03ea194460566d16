#pragma once
// A private JACK server for one test process: the dummy backend at 48 kHz
// with two loopback ports (loopback:playback_N plays into
// loopback:capture_N one period later), real-time scheduling where the
// process may have it (RealTimeAllowed), a small port table. Its name is its
// own while it runs, so tests running in parallel never share a server. Also a plain JACK client on it, for the
// tests' own looks at ports and for what only a client can ask of the
// server (a new buffer size).
//
// JACK keeps at most eight servers in a machine-wide registry and frees the
// slot of a server that died without cleaning up only when a server of the
// same name starts. So the names come from a pool of four that all test
// runs share (TJackServerName), and the entries of dead servers are
// cleared before a server starts (ReclaimDeadJackServers). Live foreign
// servers may hold every slot meanwhile: a server that finds the registry
// full tries again for up to a minute. The tests that start servers run
// one at a time (RESOURCE_LOCK in RealAudioTests.cmake), for the dummy
// backend's timing.
#include <fcntl.h>
#include <jack/jack.h>
#include <pthread.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"

// JACK's registry (jack2's shm.c: a header of 24 bytes, then eight entries
// of a PID and a 257-byte name, padded to 264) frees the entry of a server
// that died without unregistering (SIGKILL, or frozen and then killed) only
// when a server of the same name starts; the entries of dead servers of
// other names stay until the machine restarts and, once eight, refuse every
// new server. Their entries are cleared here before a test server starts.
// An unknown layout is left alone.
inline void ReclaimDeadJackServers() {
  constexpr std::size_t kHeader = 24, kEntry = 264, kServers = 8;
  constexpr uint32_t kMagic = 0x4A41434B; // "KCAJ"
  const int fd = open("/dev/shm/jack-shm-registry", O_RDWR | O_CLOEXEC);
  if (fd < 0) return;
  const std::size_t size = kHeader + kServers * kEntry;
  void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (map == MAP_FAILED) return;
  auto* bytes = static_cast<unsigned char*>(map);
  uint32_t magic = 0, headerLength = 0;
  std::memcpy(&magic, bytes, sizeof magic);
  std::memcpy(&headerLength, bytes + 16, sizeof headerLength);
  if (magic == kMagic && headerLength == size)
    for (std::size_t i = 0; i < kServers; ++i) {
      unsigned char* entry = bytes + kHeader + i * kEntry;
      pid_t pid = 0;
      std::memcpy(&pid, entry, sizeof pid);
      if (pid > 0 && kill(pid, 0) != 0 && errno == ESRCH) std::memset(entry, 0, kEntry);
    }
  munmap(map, size);
}

// A server name from a small pool that every test program of every build
// tree on this machine shares, held by an exclusive lock on a file for as
// long as the server may run (declared before the process, it is released
// after the server has exited). Reused names are what let JACK reclaim the
// registry slot of a server that died without cleaning up.
class TJackServerName {
public:
  static constexpr int kPoolSize = 4;

  TJackServerName() {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    for (;;) {
      for (int i = 0; i < kPoolSize; ++i) {
        const std::string lock = "/tmp/zezavo-test-jack-" + std::to_string(i) + ".lock";
        const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) continue;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
          FLock = fd;
          FName = "zezavo-test-" + std::to_string(i);
          return;
        }
        close(fd);
      }
      if (std::chrono::steady_clock::now() > giveUp) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Every name busy for minutes: a name of our own, whose failure to
    // start then shows in the server's log.
    FName = "zezavo-test-pid" + std::to_string(getpid());
  }
  ~TJackServerName() {
    if (FLock >= 0) close(FLock);
  }
  TJackServerName(const TJackServerName&) = delete;
  TJackServerName& operator=(const TJackServerName&) = delete;

  const std::string& Name() const { return FName; }

private:
  int FLock = -1;
  std::string FName;
};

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
  // default, two, for 0). Tag names the log.
  explicit TJackTestServer(int32_t Period = 256, const std::string& Tag = "main",
                           int32_t Channels = 0)
      : FName(FSlot.Name()), FLog("/tmp/" + FName + "-" + Tag + ".log") {
    // Foreign servers on this machine may hold every slot of JACK's
    // registry for a while: wait for one (bounded).
    for (int attempt = 0; attempt < kBusyAttempts; ++attempt) {
      ReclaimDeadJackServers();
      FProcess.emplace(Arguments(FName, Period, Channels), FLog);
      FReady = WaitFor([&] {
        if (!FProcess->Running()) return true;
        return TJackTestClient(FName).Open();
      });
      FReady = FReady && FProcess->Running();
      if (FReady || !RegistryFull()) return;
      FProcess.reset();
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
  }

  const std::string& Name() const { return FName; }
  // Where jackd's own output goes, for a failing test's message.
  const std::string& Log() const { return FLog; }
  bool Ready() const { return FReady; }
  pid_t Pid() const { return FProcess ? FProcess->Pid() : -1; }
  void Stop() {
    if (FProcess) FProcess->Stop();
  }

private:
  static constexpr int kBusyAttempts = 60;

  // Real-time scheduling where this process may have it: the dummy backend
  // then keeps its cycles (and JACK gives its clients' process threads real
  // time too) however many other processes want the cores, as a user's
  // server does. Without it, a loaded machine makes the server miss cycles.
  static bool RealTimeAllowed() {
    bool allowed = false;
    std::thread probe([&] {
      const sched_param param{sched_get_priority_min(SCHED_FIFO)};
      allowed = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
    });
    probe.join();
    return allowed;
  }

  static std::vector<std::string> Arguments(const std::string& Name, int32_t Period,
                                            int32_t Channels) {
    static const bool realTime = RealTimeAllowed();
    std::vector<std::string> arguments{"jackd", "-n", Name};
    if (realTime)
      arguments.insert(arguments.end(), {"-R", "-P", "20"});
    else
      arguments.emplace_back("-r");
    arguments.insert(arguments.end(), {"-p", "128", "-L", "2", "-d", "dummy", "-r", "48000", "-p",
                                       std::to_string(Period)});
    if (Channels > 0)
      arguments.insert(arguments.end(),
                       {"-C", std::to_string(Channels), "-P", std::to_string(Channels)});
    return arguments;
  }

  bool RegistryFull() const {
    std::FILE* log = std::fopen(FLog.c_str(), "r");
    if (!log) return false;
    char text[4096] = {};
    const std::size_t n = std::fread(text, 1, sizeof text - 1, log);
    std::fclose(log);
    return std::string(text, n).find("Too many servers already active") != std::string::npos;
  }

  // First, so that the name is given back only after the server is gone.
  TJackServerName FSlot;
  std::string FName, FLog;
  std::optional<TChildProcess> FProcess;
  bool FReady = false;
};
