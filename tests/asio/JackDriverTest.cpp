// The JACK driver against a real server (jackd, dummy backend): what it
// lists, how it connects and names its channels, and how the server's
// notices reach the host.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "JackTestSupport.h"
#include "measurement/DeviceFaultWatch.h"
#include "measurement/RoundTripLatency.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

TEST(JackWithoutServer, InitFailsQuietlyAndTheHostGoesOnWithoutADriver) {
  TJackSettings settings;
  settings.ServerName = "zezavo-absent-" + std::to_string(getpid());
  SetJackSettings(settings);
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  TASIOHost host;
  const auto& list = host.DriverList();
  const auto jack = std::find(list.begin(), list.end(), kJackDriverName);
  ASSERT_NE(jack, list.end()) << "the JACK entry is listed whether or not a server runs";
  int changed = 0;
  host.OnDriverChanged = [&](TASIOHost*) { ++changed; };
  host.SetDriverName(kJackDriverName);
  host.SetActive(true);
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  SetJackSettings({});

  EXPECT_EQ(out + err, "") << "nothing reaches the terminal";
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(host.DriverIndex(), jack - list.begin());
  EXPECT_EQ(host.DriverName(), kJackDriverName);
  EXPECT_FALSE(host.DriverLoaded());
  EXPECT_FALSE(host.Active());
  EXPECT_EQ(host.InputChannels(), 0);
  EXPECT_EQ(host.OutputChannels(), 0);
  EXPECT_EQ(host.BufferSize(), 4096);
  EXPECT_EQ(host.SampleRate(), 44100.0);
}

TEST_F(JackTest, ChannelsFollowThePhysicalPortsAndSayWhatTheyConnectTo) {
  TASIOHost host;
  SelectJack(host);
  ASSERT_TRUE(host.BuffersCreated());
  // The dummy backend's two ports and the two loopback ports are physical.
  EXPECT_EQ(host.InputChannels(), 4);
  EXPECT_EQ(host.OutputChannels(), 4);
  EXPECT_EQ(host.BufferMinimum(), 256);
  EXPECT_EQ(host.BufferMaximum(), 256);
  EXPECT_EQ(host.BufferSize(), 256);
  EXPECT_EQ(host.SampleRate(), 48000.0);
  EXPECT_EQ(host.InputChannelDetails().at(0).type, ASIOSTFloat32LSB);

  TJackTestClient jack(Server().Name());
  ASSERT_TRUE(jack.Open());
  EXPECT_THAT(jack.Connections("zezavo:in_1"), ElementsAre("system:capture_1"));
  EXPECT_THAT(jack.Connections("zezavo:in_3"), ElementsAre("loopback:capture_1"));
  EXPECT_THAT(jack.Connections("zezavo:out_2"), ElementsAre("system:playback_2"));
  EXPECT_EQ(InputName(host, 0), "system:capture_1");
  EXPECT_EQ(InputName(host, 3), "loopback:capture_2");
  EXPECT_EQ(OutputName(host, 2), "loopback:playback_1");
}

TEST_F(JackTest, LatenciesAreTheConnectedPortsLatencyRanges) {
  TASIOHost host;
  SelectJack(host);
  ASSERT_TRUE(host.BuffersCreated());
  TJackTestClient jack(Server().Name());
  ASSERT_TRUE(jack.Open());
  const jack_nframes_t capture = jack.Latency("system:capture_1", JackCaptureLatency);
  const jack_nframes_t playback = jack.Latency("system:playback_1", JackPlaybackLatency);
  ASSERT_GT(capture, 0u);
  ASSERT_GT(playback, 0u);
  EXPECT_EQ(host.InputLatency(), static_cast<int32_t>(capture));
  EXPECT_EQ(host.OutputLatency(), static_cast<int32_t>(playback));
}

struct TConnectionCase {
  const char* Title;
  const char* InputPort;
  const char* OutputPort;
  const char* InputName; // what the channel is called afterwards
  const char* OutputName;
};
void PrintTo(const TConnectionCase& Case, std::ostream* Out) {
  *Out << Case.Title;
}

class JackConnection : public JackTest, public ::testing::WithParamInterface<TConnectionCase> {};

TEST_P(JackConnection, AChosenPortReplacesTheDefault) {
  const TConnectionCase c = GetParam();
  TASIOHost host;
  SelectJack(host);
  ASSERT_TRUE(host.BuffersCreated());
  int resets = 0;
  host.OnReset = [&](TASIOHost*) { ++resets; };
  // As the command line's --connect-in and --connect-out do, after the
  // driver was selected: the driver asks to be reloaded with them.
  SetJackInputConnection(host.InputChannelOffset(), c.InputPort);
  SetJackOutputConnection(host.OutputChannelOffset(), c.OutputPort);
  EXPECT_TRUE(host.ServiceDriverRequests());
  EXPECT_EQ(resets, 1);
  ASSERT_TRUE(host.BuffersCreated());

  TJackTestClient jack(Server().Name());
  ASSERT_TRUE(jack.Open());
  EXPECT_EQ(InputName(host, 0), c.InputName);
  EXPECT_EQ(OutputName(host, 0), c.OutputName);
  EXPECT_THAT(jack.Connections("zezavo:in_1"), Not(Contains("system:capture_1")));
  EXPECT_THAT(jack.Connections("zezavo:out_1"), Not(Contains("system:playback_1")));
  // What was asked for replaces the defaults: no other channel connects
  // anywhere, so none plays into or records from a port of its own choice.
  for (const char* port : {"zezavo:in_2", "zezavo:in_3", "zezavo:in_4", "zezavo:out_2",
                           "zezavo:out_3", "zezavo:out_4"})
    EXPECT_THAT(jack.Connections(port), ElementsAre()) << port;
  EXPECT_EQ(InputName(host, 1), "in_2 (not connected)");
  EXPECT_EQ(OutputName(host, 3), "out_4 (not connected)");
}

TEST_F(JackTest, ChannelCountCanBeChosen) {
  // More channels than physical ports: the first four connect by default,
  // the others wait for a connection; fewer: only those.
  struct TCase {
    int32_t Channels;
    std::vector<std::string> Connected; // in_N of channel 0 ... N - 1
  };
  for (const TCase& c : {TCase{6,
                               {"system:capture_1", "system:capture_2", "loopback:capture_1",
                                "loopback:capture_2", "", ""}},
                         TCase{1, {"system:capture_1"}}}) {
    SetJackChannels(c.Channels);
    TASIOHost host;
    SelectJack(host);
    ASSERT_TRUE(host.BuffersCreated()) << c.Channels;
    EXPECT_EQ(host.InputChannels(), c.Channels);
    EXPECT_EQ(host.OutputChannels(), c.Channels);
    TJackTestClient jack(Server().Name());
    ASSERT_TRUE(jack.Open());
    for (std::size_t i = 0; i < c.Connected.size(); ++i) {
      const std::string port = "zezavo:in_" + std::to_string(i + 1);
      if (c.Connected[i].empty())
        EXPECT_THAT(jack.Connections(port), ElementsAre()) << port;
      else
        EXPECT_THAT(jack.Connections(port), ElementsAre(c.Connected[i])) << port;
    }
  }
  SetJackChannels(0);
}

INSTANTIATE_TEST_SUITE_P(
    Ports, JackConnection,
    ::testing::Values(TConnectionCase{"loopback", "loopback:capture_1", "loopback:playback_1",
                                      "loopback:capture_1", "loopback:playback_1"},
                      TConnectionCase{"missing ports", "nobody:out", "nobody:in",
                                      "in_1 (not connected)", "out_1 (not connected)"}),
    [](const auto& info) { return info.index == 0 ? "Loopback" : "MissingPorts"; });

TEST_F(JackTest, ServerBufferSizeChangeReloadsTheDriverAtTheNewSize) {
  TASIOHost host;
  SelectJack(host);
  ASSERT_EQ(host.BufferSize(), 256);
  int resets = 0;
  host.OnReset = [&](TASIOHost*) { ++resets; };
  TJackTestClient jack(Server().Name());
  ASSERT_TRUE(jack.Open());
  ASSERT_EQ(jack_set_buffer_size(jack.Client(), 512), 0);
  const bool reloaded = WaitFor([&] {
    host.ServiceDriverRequests();
    return resets > 0;
  });
  EXPECT_TRUE(reloaded);
  EXPECT_EQ(host.BufferSize(), 512);
  EXPECT_EQ(host.BufferSize(), static_cast<int32_t>(jack_get_buffer_size(jack.Client())));
  ASSERT_EQ(jack_set_buffer_size(jack.Client(), 256), 0);
  EXPECT_TRUE(WaitFor([&] {
    host.ServiceDriverRequests();
    return host.BufferSize() == 256;
  }));
}

TEST_F(JackTest, AnXrunWhileRunningIsCounted) {
  TASIOHost host;
  SelectJack(host);
  ASSERT_TRUE(host.BuffersCreated());
  std::atomic<int> calls{0};
  // A handler that misses its deadline once, as an overloaded machine would.
  host.OnBufferSwitch = [&](TASIOHost*, TArrayOfSingleArray&, TArrayOfSingleArray&) {
    if (calls.fetch_add(1) == 10) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  };
  TDeviceFaultWatch watch;
  watch.Start();
  host.SetActive(true);
  ASSERT_TRUE(host.Active());
  EXPECT_TRUE(WaitFor([&] { return watch.Xruns() > 0; }));
  host.SetActive(false);
  EXPECT_TRUE(watch.Spoiled());
  EXPECT_THAT(watch.Problem(), ::testing::HasSubstr("measure again"));
}

TEST(JackShutdown, StopsCleanlyAndTheReloadFindsNoServer) {
  TJackTestServer server(256, "shutdown");
  ASSERT_TRUE(server.Ready()) << FileText(server.Log());
  UseJackServer(server);
  TASIOHost host;
  SelectJack(host);
  ASSERT_TRUE(host.BuffersCreated());
  std::atomic<int> calls{0};
  host.OnBufferSwitch = [&](TASIOHost*, TArrayOfSingleArray&, TArrayOfSingleArray&) { ++calls; };
  TDeviceFaultWatch watch;
  watch.Start();
  host.SetActive(true);
  ASSERT_TRUE(WaitFor([&] { return calls.load() > 4; }));

  server.Stop();
  EXPECT_TRUE(WaitFor([&] { return watch.ServerLost(); }));
  EXPECT_THAT(watch.Problem(), ::testing::HasSubstr("JACK server has shut down"));
  EXPECT_TRUE(WaitFor([&] {
    host.ServiceDriverRequests();
    return !host.DriverLoaded();
  }));
  EXPECT_FALSE(host.Active());
  EXPECT_EQ(host.DriverName(), kJackDriverName);
  SetJackSettings({});
}
