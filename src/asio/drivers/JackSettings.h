#pragma once
// The settings of the JACK driver. Like a device's own configuration they
// outlive any one driver object: the host reloads a driver by creating a new
// one, which reads them again.
//
// Threads: window thread only (the command line, the device dialog, the
// driver's control panel). A change asks every JACK driver that has buffers
// to be reset; the host's next ServiceDriverRequests reloads it with them.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct TJackSettings {
  // The server to join; empty for the one JACK itself picks
  // ($JACK_DEFAULT_SERVER, else "default"). The driver never starts one.
  std::string ServerName;
  // Our client's name; JACK makes it unique if it is taken.
  std::string ClientName = "zezavo";
  // Channel (from 0) -> the full name of the port ("client:port") it
  // connects to. An input channel records from the named port, an output
  // channel plays into it. A direction with any connection named connects
  // those and nothing else; without any, channel i connects to the i-th
  // physical port.
  std::map<int32_t, std::string> InputConnections;
  std::map<int32_t, std::string> OutputConnections;
  // Channels offered each way; 0 for as many as the server has physical
  // ports of that direction, or, when it has none (PipeWire's nodes are not
  // flagged physical), as many audio ports of that direction as it has.
  int32_t Channels = 0;
};

const TJackSettings& JackSettings();
void SetJackSettings(const TJackSettings& Settings);

// Connects one channel to Port instead of its default; an empty Port
// restores the default. For the command line's --connect-in and
// --connect-out: pass the host's InputChannelOffset or OutputChannelOffset.
void SetJackInputConnection(int32_t Channel, const std::string& Port);
void SetJackOutputConnection(int32_t Channel, const std::string& Port);
// TJackSettings::Channels; for the command line's --jack-channels.
void SetJackChannels(int32_t Channels);

// The audio ports of the server named by the settings, as full names:
// Sources produce sound (what an input channel can record from), otherwise
// the ports that take sound (what an output channel can play into). Empty
// when no server runs, or none answers within a few seconds; NoAnswer, when
// given, then says the latter ("JACK did not answer within 3 s"), and is
// cleared otherwise.
std::vector<std::string> ListJackPorts(bool Sources, std::string* NoAnswer = nullptr);

// The live drivers, so that a settings change can ask them to reset.
class TJackDriver;
void AddLiveJackDriver(TJackDriver* Driver);
void RemoveLiveJackDriver(TJackDriver* Driver);

// What the driver's controlPanel opens (the application sets a dialog that
// edits the connections); none by default.
void SetJackControlPanel(std::function<void()> ControlPanel);
const std::function<void()>& JackControlPanel();
