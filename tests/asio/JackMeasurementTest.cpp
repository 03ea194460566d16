// Measurements through a real JACK server: the round trip the latency probe
// finds against what jackd's loopback does (one period), a whole engine
// measurement through the loopback, and one through jconvolver loaded with
// a known response.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "Deconvolution.h"
#include "JackTestSupport.h"
#include "Jconvolver.h"
#include "MeasureThroughHost.h"
#include "measurement/FinishStep.h"
#include "measurement/RoundTripLatency.h"

namespace {
// Connects the measurement's channels (0) through Input/Output ports.
void ConnectMeasurementChannels(const std::string& From, const std::string& To) {
  SetJackInputConnection(0, From);
  SetJackOutputConnection(0, To);
}
} // namespace

class JackRoundTrip : public ::testing::TestWithParam<int32_t> {};

TEST_P(JackRoundTrip, ThroughTheLoopbackIsOnePeriodWhateverTheRangesSay) {
  const int32_t period = GetParam();
  TJackTestServer server(period, "period" + std::to_string(period));
  ASSERT_TRUE(server.Ready()) << FileText(server.Log());
  UseJackServer(server);
  ConnectMeasurementChannels("loopback:capture_1", "loopback:playback_1");
  TASIOHost host;
  SelectJack(host);
  ASSERT_TRUE(host.BuffersCreated());
  const TRoundTripLatency latency = MeasureLatency(host);
  TJackTestClient jack(server.Name());
  ASSERT_TRUE(jack.Open());
  const auto ranges = jack.Latency("loopback:capture_1", JackCaptureLatency) +
                      jack.Latency("loopback:playback_1", JackPlaybackLatency);
  SetJackSettings({});

  ASSERT_TRUE(latency.Found) << latency.Problem;
  EXPECT_EQ(latency.Measured, period);
  EXPECT_EQ(latency.Reported, static_cast<int32_t>(ranges));
  EXPECT_EQ(latency.Additional(), period - static_cast<int32_t>(ranges));
  EXPECT_NEAR(latency.PeakGain, 1.0, 1e-3) << "the loopback copies samples unchanged";
  std::cout << "period " << period << ": reported " << latency.Reported << ", measured "
            << latency.Measured << ", margin " << latency.PeakMarginDecibels << " dB\n";
}

INSTANTIATE_TEST_SUITE_P(Periods, JackRoundTrip, ::testing::Values(256, 512, 2048));

TEST_F(JackTest, RoundTripHoldsWhenTheHostDoesNotClearItsOutputs) {
  ConnectMeasurementChannels("loopback:capture_1", "loopback:playback_1");
  TASIOHost host;
  SelectJack(host);
  host.SetPreFillOutBuffer(TBufferPreFill::bpfNone);
  ASSERT_TRUE(host.BuffersCreated());
  const TRoundTripLatency latency = MeasureLatency(host);
  ASSERT_TRUE(latency.Found) << latency.Problem;
  EXPECT_EQ(latency.Measured, 256);
}

TEST_F(JackTest, NothingConnectedBackGivesNoLatency) {
  // Playing into the loopback while recording the dummy capture (silence).
  ConnectMeasurementChannels("system:capture_1", "loopback:playback_1");
  TASIOHost host;
  SelectJack(host);
  ASSERT_TRUE(host.BuffersCreated());
  const TRoundTripLatency latency = MeasureLatency(host);
  EXPECT_FALSE(latency.Found);
  EXPECT_THAT(latency.Problem, ::testing::HasSubstr("did not come back"));
}

TEST_F(JackTest, LoopbackMeasurementGivesACleanImpulseAtTheMeasuredDelay) {
  ConnectMeasurementChannels("loopback:capture_1", "loopback:playback_1");
  TASIOHost host;
  SelectJack(host);
  ASSERT_TRUE(host.BuffersCreated());
  const TRoundTripLatency latency = MeasureLatency(host);
  ASSERT_TRUE(latency.Found) << latency.Problem;

  TMeasurement m(1 << 15);
  ASSERT_TRUE(Measure(host, m, latency.Additional()));
  ExpectCleanImpulse(m);
}

TEST_F(JackTest, JconvolverAsDeviceUnderTestGivesBackTheLoadedResponse) {
  const std::vector<float> loaded = LoadedRoom(3000, 12345, 0.8, 0.05, 400.0);
  const std::size_t n = 8192;
  const auto expected = Spectrum(std::vector<double>(loaded.begin(), loaded.end()), n);
  double gain = 0.0;
  for (const auto& v : expected)
    gain = std::max(gain, std::abs(v));
  ASSERT_LT(gain * kExcitationLevel, 0.9) << "the returning sweep must not clip";

  TJconvolver convolver(Server().Name(), loaded, 48000);
  ASSERT_TRUE(convolver.Ready()) << FileText(convolver.Log());
  ConnectMeasurementChannels(convolver.Output(), convolver.Input());
  TASIOHost host;
  SelectJack(host);
  ASSERT_TRUE(host.BuffersCreated());
  const TRoundTripLatency latency = MeasureLatency(host);
  ASSERT_TRUE(latency.Found) << latency.Problem << " measured " << latency.Measured << " margin "
                             << latency.PeakMarginDecibels;
  std::cout << "jconvolver: reported " << latency.Reported << ", measured " << latency.Measured
            << "\n";

  TMeasurement m(1 << 16);
  ASSERT_TRUE(Measure(host, m, latency.Additional()));
  const std::vector<double> h = RecoverImpulse(m.Recording(), m.Excitation(), 8192);

  const TSpectralError error = SpectralError(h, loaded, n);
  std::cout << "jconvolver: worst magnitude error " << error.WorstMagnitudeDb
            << " dB, relative error energy " << error.RelativeDb << " dB\n";
  EXPECT_LT(error.WorstMagnitudeDb, 0.01);
  EXPECT_LT(error.RelativeDb, -80.0);
  SetJackSettings({});
}

// The timing reference on a real server, whose latency ranges do not add up
// to what the signal takes: the output plays through the loopback (one
// period late) into jconvolver loaded with a room and into a second one
// loaded with a unit impulse (the "cable"), which input 1 records. The
// engine trusts no reported latency; the finish step finds the real delay
// at the cable's peak, shifts the room's channel by it, and the loaded room
// comes back from its first sample.
TEST_F(JackTest, ReferenceThroughAUnitConvolverFindsTheRealDelay) {
  const std::vector<float> loaded = LoadedRoom(2000, 4321, 0.7, 0.05, 300.0);
  TJconvolver room(Server().Name(), loaded, 48000, "room");
  ASSERT_TRUE(room.Ready()) << FileText(room.Log());
  TJconvolver cable(Server().Name(), {1.0f}, 48000, "cable");
  ASSERT_TRUE(cable.Ready()) << FileText(cable.Log());
  // The loopback feeds both: connections of the test's own.
  TJackTestClient jack(Server().Name());
  ASSERT_TRUE(jack.Open());
  ASSERT_TRUE(jack.Connect("loopback:capture_1", room.Input()));
  ASSERT_TRUE(jack.Connect("loopback:capture_1", cable.Input()));
  SetJackInputConnection(0, room.Output());
  SetJackInputConnection(1, cable.Output());
  SetJackOutputConnection(0, "loopback:playback_1");
  TASIOHost host;
  SelectJack(host);
  ASSERT_TRUE(host.BuffersCreated()) << DiagnosticsText();
  ASSERT_GE(host.InputChannels(), 2);
  const TFrame reported = TFrame{host.InputLatency()} + host.OutputLatency();

  TMeasurement m(1 << 16);
  TTimeDomain ir;
  ir.Channels().Add();
  TRecordingView view;
  TFinishStep finish(ir, view, TFinishOptions{{}, false, std::nullopt, {}});
  bool measured = false;
  for (int take = 0; take < kTakes && !measured; ++take) {
    TAsioMeasurementHost measurementHost(host);
    TMeasurementEngine engine(measurementHost, m.SweepTime, m.TimeDomain, m.NoiseFloorTime);
    engine.SetView(&view);
    engine.SetFinishStep(&finish);
    engine.Settings().NoiseFloorSeconds = 0;
    engine.Settings().MaximumLengthSeconds = 0;
    engine.Settings().Inputs = {0};
    engine.Settings().ReferenceInput = 1;
    // Far off: it must not matter.
    engine.Settings().AdditionalLatency = 5000;
    host.OnBufferSwitch = [&](TASIOHost* Sender, TArrayOfSingleArray& In,
                              TArrayOfSingleArray& Out) {
      engine.ASIOHostBufferSwitch(Sender, In, Out);
    };
    TDeviceFaultWatch faults;
    faults.Start();
    view.Errors.clear();
    engine.StartMeasurement();
    ASSERT_TRUE(RunWindowLoop(engine, host, view, std::chrono::seconds(60)));
    host.OnBufferSwitch = nullptr;
    measured = !faults.Spoiled() && view.Errors.empty();
  }
  SetJackSettings({});
  ASSERT_TRUE(measured) << (view.Errors.empty() ? "xruns" : view.Errors.front());
  ASSERT_EQ(ir.Channels().Count(), 1) << "the reference leaves the result";
  const TFrame delay = finish.ReferenceDelay();
  std::cout << "reference: reported " << reported << ", real " << delay << "\n";
  EXPECT_EQ(delay, 256) << "one period through the loopback";
  EXPECT_NE(delay, reported) << "the server's ranges do not hold here";

  const TSingleArray& h = ir.Channels().Items(0).ChannelData;
  ASSERT_GT(h.size(), 8192u);
  const auto peak = std::max_element(h.begin(), h.end(),
                                     [](float a, float b) { return std::fabs(a) < std::fabs(b); });
  EXPECT_EQ(peak - h.begin(), 0) << "the room starts at its true delay, 0";
  const TSpectralError error =
      SpectralError(std::vector<double>(h.begin(), h.begin() + 8192), loaded);
  std::cout << "reference: worst magnitude error " << error.WorstMagnitudeDb
            << " dB, relative error energy " << error.RelativeDb << " dB\n";
  EXPECT_LT(error.WorstMagnitudeDb, 0.01);
  EXPECT_LT(error.RelativeDb, -80.0);
}
