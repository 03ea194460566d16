// The PortAudio driver through PortAudio's JACK host API against a private
// JACK server: its entries, a quiet start-up, and a measurement through the
// server's loopback. PortAudio finds the server through JACK_DEFAULT_SERVER.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "JackTestServer.h"
#include "MeasureThroughHost.h"
#include "asio/AsioHost.h"
#include "asio/drivers/PortAudioDriver.h"

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {
constexpr const char* kJackLoopback = "JACK Audio Connection Kit: loopback";

TJackTestServer& Server() {
  static TJackTestServer server(256, "portaudio");
  return server;
}
} // namespace

TEST(PortAudioQuiet, StartsWithoutPrintingWhenNoServerOrCardAnswers) {
  setenv("JACK_DEFAULT_SERVER", ("zezavo-absent-" + std::to_string(getpid())).c_str(), 1);
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  std::vector<std::string> list;
  {
    TASIOHost host;
    list = host.DriverList();
  }
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(out + err, "") << "ALSA's and JACK's own messages stay off the terminal";
  EXPECT_THAT(list, Not(Contains(HasSubstr("JACK Audio Connection Kit"))));
}

class PortAudioOverJack : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Server().Ready()) << Server().Log();
    setenv("JACK_DEFAULT_SERVER", Server().Name().c_str(), 1);
  }
};

TEST_F(PortAudioOverJack, ListsEveryDuplexDeviceAndTheDefaultPair) {
  TASIOHost host;
  EXPECT_THAT(host.DriverList(), Contains(kJackLoopback));
  EXPECT_THAT(host.DriverList(), Contains("JACK Audio Connection Kit: system"));
  EXPECT_THAT(host.DriverList(), Contains(kPortAudioDefaultName));
}

TEST_F(PortAudioOverJack, LoopbackMeasurementGivesACleanImpulseAtTheMeasuredDelay) {
  TASIOHost host;
  host.SetPreventClipping(TPreventClipping::pcDigital);
  host.SetPreFillOutBuffer(TBufferPreFill::bpfZero);
  host.SetDriverName(kJackLoopback);
  ASSERT_TRUE(host.BuffersCreated());
  EXPECT_EQ(host.InputChannels(), 2);
  EXPECT_EQ(host.OutputChannels(), 2);
  EXPECT_EQ(host.SampleRate(), 48000.0);
  EXPECT_EQ(host.BufferSize(), 256) << "the server's period";
  EXPECT_EQ(std::string(host.InputChannelDetails().at(0).name), "In 1 (loopback)");

  const TRoundTripLatency latency = MeasureLatency(host);
  ASSERT_TRUE(latency.Found) << latency.Problem;
  std::cout << "PortAudio over JACK: reported " << latency.Reported << ", measured "
            << latency.Measured << "\n";
  EXPECT_EQ(latency.Measured % 256, 0) << "whole periods through the loopback";

  TMeasurement m(1 << 15);
  ASSERT_TRUE(Measure(host, m, latency.Additional()));
  ExpectCleanImpulse(m);
}
