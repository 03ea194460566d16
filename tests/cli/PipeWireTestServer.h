#pragma once
// A private PipeWire for one test: its own runtime and configuration
// folders and a private D-Bus session, pipewire and wireplumber started from
// them and stopped by PID. Its configuration creates a null Audio/Duplex node
// ("zezavo-loop", two channels, 48 kHz, quantum 1024): what is played into
// its playback ports comes back at its capture ports one quantum later. Its
// ports are not flagged physical, as PipeWire's are not.
//
// The environment that points clients at it (XDG_RUNTIME_DIR,
// XDG_CONFIG_HOME, DBUS_SESSION_BUS_ADDRESS) is set in this process while
// it lives, so that children (pw-jack zezavo-cli, pw-metadata) find it.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "asio/ChildProcess.h"
#include "asio/JackTestServer.h"

class TPipeWireTestServer {
public:
  static constexpr const char* kNode = "zezavo-loop";
  static constexpr int32_t kQuantum = 1024;

  TPipeWireTestServer() {
    char folder[] = "/tmp/zezavo-pipewire-XXXXXX";
    if (!mkdtemp(folder)) return;
    FFolder = folder;
    const std::filesystem::path run = FFolder / "run", config = FFolder / "config" / "pipewire";
    std::filesystem::create_directories(run);
    std::filesystem::permissions(run, std::filesystem::perms::owner_all);
    std::filesystem::create_directories(config);
    std::ofstream(config / "pipewire.conf") << kConfiguration;
    for (const char* name : kVariables)
      if (const char* value = getenv(name)) FSaved.emplace_back(name, value);
    for (const char* name : kVariables)
      unsetenv(name);
    setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (FFolder / "config").c_str(), 1);
    const std::string bus = (FFolder / "bus").string();
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + bus).c_str(), 1);

    FBus.emplace(std::vector<std::string>{"dbus-daemon", "--session", "--nofork",
                                          "--address=unix:path=" + bus},
                 (FFolder / "dbus.log").string());
    if (!WaitFor([&] { return std::filesystem::exists(bus); })) return;
    FPipeWire.emplace(std::vector<std::string>{"pipewire"}, (FFolder / "pipewire.log").string());
    if (!WaitFor([&] { return std::filesystem::exists(run / "pipewire-0"); })) return;
    FWirePlumber.emplace(std::vector<std::string>{"wireplumber"},
                         (FFolder / "wireplumber.log").string());
    // Ready once a JACK client sees the node's ports.
    FReady = WaitFor([&] {
      return Command("pw-jack jack_lsp").find("zezavo-loop:capture_FR") != std::string::npos;
    });
    FReady = FReady && FPipeWire->Running() && FWirePlumber->Running();
  }

  ~TPipeWireTestServer() {
    FWirePlumber.reset();
    FPipeWire.reset();
    FBus.reset();
    std::error_code error;
    if (!FFolder.empty()) std::filesystem::remove_all(FFolder, error);
    for (const char* name : kVariables)
      unsetenv(name);
    for (const auto& [name, value] : FSaved)
      setenv(name.c_str(), value.c_str(), 1);
  }
  TPipeWireTestServer(const TPipeWireTestServer&) = delete;
  TPipeWireTestServer& operator=(const TPipeWireTestServer&) = delete;

  bool Ready() const { return FReady; }
  std::string Logs() const {
    std::string text;
    for (const char* name : {"pipewire.log", "wireplumber.log", "dbus.log"}) {
      std::ifstream in(FFolder / name);
      text +=
          std::string("--- ") + name + "\n" + std::string(std::istreambuf_iterator<char>(in), {});
    }
    return text;
  }

  // Runs a shell command with this server's environment; its stdout.
  static std::string Command(const std::string& Line) {
    std::string out;
    if (FILE* pipe = popen((Line + " 2>/dev/null").c_str(), "r")) {
      char buffer[4096];
      for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
      pclose(pipe);
    }
    return out;
  }

private:
  // What points a client at a PipeWire, set while this one lives.
  static constexpr const char* kVariables[] = {"XDG_RUNTIME_DIR",          "XDG_CONFIG_HOME",
                                               "DBUS_SESSION_BUS_ADDRESS", "PIPEWIRE_REMOTE",
                                               "PIPEWIRE_RUNTIME_DIR",     "PIPEWIRE_CONFIG_DIR"};
  static constexpr const char* kConfiguration = R"(
context.properties = {
    core.daemon = true
    core.name = pipewire-0
    default.clock.rate = 48000
    default.clock.allowed-rates = [ 48000 ]
    default.clock.quantum = 1024
    default.clock.min-quantum = 16
    default.clock.max-quantum = 8192
}
context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    support.*       = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-profiler }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-spa-node-factory }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-access args = { } }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-link-factory }
]
context.objects = [
    { factory = metadata args = { metadata.name = default } }
    { factory = spa-node-factory
        args = {
            factory.name    = support.node.driver
            node.name       = Dummy-Driver
            node.group      = pipewire.dummy
            priority.driver = 20000
        }
    }
    { factory = adapter
        args = {
            factory.name     = support.null-audio-sink
            node.name        = zezavo-loop
            node.description = zezavo-loop
            media.class      = Audio/Duplex
            audio.channels   = 2
            audio.position   = [ FL FR ]
            audio.rate       = 48000
            node.driver      = true
            priority.driver  = 30000
            object.linger    = true
            adapter.auto-port-config = { mode = dsp monitor = true control = false position = preserve }
        }
    }
]
)";

  std::filesystem::path FFolder;
  std::vector<std::pair<std::string, std::string>> FSaved;
  std::optional<TChildProcess> FBus, FPipeWire, FWirePlumber;
  bool FReady = false;
};
