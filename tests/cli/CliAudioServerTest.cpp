// zezavo-cli against audio servers that stop answering: a private jackd
// (dummy backend) frozen by SIGSTOP or killed by SIGKILL, before or during a
// measurement through JACK or PortAudio's JACK host API. Nothing may hang:
// what does not answer is left out with a message, a stalled measurement
// ends with one, and Ctrl-C ends the program within a few seconds. The
// bounds below are against hangs, not speed goals.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliProcess.h"
#include "CliTestSupport.h"
#include "asio/JackTestServer.h"

using ::testing::HasSubstr;
using namespace std::chrono_literals;

namespace {
// Far beyond the program's own limits: discovery 4 s, a client 6 s, a
// stall 10 s, stopping 2 s.
constexpr auto kHangBound = 60s;
// After Ctrl-C the program has three seconds; a little more for a loaded
// machine.
constexpr auto kInterruptBound = 8s;

std::string LogOf(const TJackTestServer& Server) {
  std::ifstream in(Server.Log());
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> OnServer(const TJackTestServer& Server) {
  return {"JACK_DEFAULT_SERVER=" + Server.Name()};
}
} // namespace

TEST(CliFrozenServer, WhatDoesNotAnswerIsLeftOutAndTheRestWorks) {
  TJackTestServer server(256, "frozen");
  ASSERT_TRUE(server.Ready()) << LogOf(server);
  TScratchFolder folder;
  kill(server.Pid(), SIGSTOP);
  struct TCase {
    std::vector<std::string> Args;
    int Code;
    std::vector<std::string> Out, Err;
  };
  const TCase cases[] = {
      // PortAudio's listing connects to JACK: left out; the JACK driver
      // cannot open a client: said so; the simulated device is listed.
      {{"drivers"},
       0,
       {"0  Simulated Loopback", "cannot be opened now: JACK did not answer within 6 s"},
       {"warning: PortAudio did not answer within 4 s while listing its devices"}},
      // A port to connect to is looked for on the server: one that does not
      // answer is said to, not to be missing.
      {{"measure", "--driver", "JACK", "--connect-out", "loopback:playback_1", "--noise-floor", "0",
        "j.wav"},
       1,
       {},
       {"JACK did not answer within 3 s when asked for its ports, to check --connect-out "
        "\"loopback:playback_1\""}},
      // A measurement on the simulated device needs no server.
      {{"measure", "--quiet", "--noise-floor", "0", "--size", "4096", "sim.wav"},
       0,
       {"sim.wav"},
       {"PortAudio did not answer"}},
  };
  for (const TCase& c : cases) {
    TCliProcess cli(c.Args, folder.Path(), OnServer(server));
    const int code = cli.Wait(kHangBound);
    ASSERT_NE(code, TCliProcess::kHung) << c.Args[0] << " hung:\n" << cli.Err();
    EXPECT_EQ(code, c.Code) << c.Args[0] << "\n" << cli.Err();
    for (const std::string& text : c.Out)
      EXPECT_THAT(cli.Out(), HasSubstr(text)) << c.Args[0];
    for (const std::string& text : c.Err)
      EXPECT_THAT(cli.Err(), HasSubstr(text)) << c.Args[0];
  }
  EXPECT_TRUE(std::filesystem::exists(folder / "sim.wav"));
  kill(server.Pid(), SIGCONT);
}

struct TStallCase {
  const char* Title;
  const char* Driver;
  int Signal; // to the server, once the measurement runs
  bool CtrlC; // then Ctrl-C to the program
  const char* Message;
};
void PrintTo(const TStallCase& Case, std::ostream* Out) {
  *Out << Case.Title;
}

class CliServerStops : public ::testing::TestWithParam<TStallCase> {};

TEST_P(CliServerStops, DuringAMeasurementTheProgramReportsAndEnds) {
  const TStallCase c = GetParam();
  for (int attempt = 1; attempt <= kXrunAttempts; ++attempt) {
    TJackTestServer server(256, "stall");
    ASSERT_TRUE(server.Ready()) << LogOf(server);
    TScratchFolder folder;
    // A sweep of 5.5 s: the measurement is still playing when the server
    // stops.
    TCliProcess cli(
        {"measure", "--driver", c.Driver, "--noise-floor", "0", "--size", "262144", "ir.wav"},
        folder.Path(), OnServer(server));
    ASSERT_TRUE(cli.WaitForErr("Repetition: 1", 30s)) << cli.Err();
    std::this_thread::sleep_for(300ms);
    if (SpoiledByXrun(cli.Err()) && attempt < kXrunAttempts) continue;
    kill(server.Pid(), c.Signal);
    int code = TCliProcess::kHung;
    if (c.CtrlC) {
      std::this_thread::sleep_for(300ms);
      cli.Signal(SIGINT);
      code = cli.Wait(kInterruptBound);
    } else {
      code = cli.Wait(kHangBound);
    }
    if (c.Signal == SIGSTOP) kill(server.Pid(), SIGCONT);
    ASSERT_NE(code, TCliProcess::kHung) << "hung:\n" << cli.Err();
    EXPECT_EQ(code, 1) << cli.Err();
    EXPECT_THAT(cli.Err(), HasSubstr(c.Message));
    EXPECT_EQ(cli.Out(), "");
    EXPECT_FALSE(std::filesystem::exists(folder / "ir.wav"));
    break;
  }
  // A killed server keeps its slot in JACK's machine-wide registry (eight
  // at most) until a server of its name starts: one does, and ends cleanly.
  if (c.Signal == SIGKILL) {
    EXPECT_TRUE(TJackTestServer(256, "stall").Ready());
  }
}

constexpr const char* kPortAudioJack = "JACK Audio Connection Kit: system";
INSTANTIATE_TEST_SUITE_P(
    Servers, CliServerStops,
    ::testing::Values(
        TStallCase{"JackFrozen", "JACK", SIGSTOP, false, "no buffer for 10 s"},
        TStallCase{"JackFrozenThenCtrlC", "JACK", SIGSTOP, true, "Interrupted"},
        TStallCase{"JackKilled", "JACK", SIGKILL, false, "The JACK server has shut down"},
        TStallCase{"PortAudioKilled", kPortAudioJack, SIGKILL, false, "no buffer for 10 s"},
        TStallCase{"PortAudioKilledThenCtrlC", kPortAudioJack, SIGKILL, true, "Interrupted"}),
    [](const auto& Info) { return std::string(Info.param.Title); });
