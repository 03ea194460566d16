#pragma once
// What the JACK tests share: the process's private server, the driver's
// settings pointed at it, and the host selecting the JACK driver.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "JackTestServer.h"
#include "asio/AsioHost.h"
#include "asio/Diagnostics.h"
#include "asio/drivers/JackDriver.h"
#include "asio/drivers/JackSettings.h"

// Started on first use, ended (by PID) when the process exits.
inline TJackTestServer& SharedJackServer() {
  static TJackTestServer server;
  return server;
}

// What the host swallowed lately, one line each, for a failing test's message.
inline std::string DiagnosticsText() {
  std::string text;
  for (const TDiagnostic& diagnostic : RecentDiagnostics())
    text += "\n(" + diagnostic.Where + ") " + diagnostic.What;
  return text;
}

inline std::string FileText(const std::string& Path) {
  std::ifstream in(Path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Points the driver at Server with no chosen connections.
inline void UseJackServer(const TJackTestServer& Server) {
  TJackSettings settings;
  settings.ServerName = Server.Name();
  SetJackSettings(settings);
}

class JackTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(SharedJackServer().Ready()) << FileText(SharedJackServer().Log());
    UseJackServer(SharedJackServer());
  }
  void TearDown() override { SetJackSettings({}); }
  TJackTestServer& Server() { return SharedJackServer(); }
};

// The window's host settings, with the JACK driver selected.
inline void SelectJack(TASIOHost& Host) {
  Host.SetPreventClipping(TPreventClipping::pcDigital);
  Host.SetPreFillOutBuffer(TBufferPreFill::bpfZero);
  Host.SetPreFillInBuffer(TBufferPreFill::bpfNone);
  Host.SetDriverName(kJackDriverName);
}

inline std::string InputName(const TASIOHost& Host, int32_t Channel) {
  return Host.InputChannelDetails().at(static_cast<std::size_t>(Channel)).name;
}
inline std::string OutputName(const TASIOHost& Host, int32_t Channel) {
  return Host.OutputChannelDetails().at(static_cast<std::size_t>(Channel)).name;
}
