// The simulated loopback: its settings, its answers as a driver, and what it
// plays back, checked through the host and against a naive double-precision
// convolution.
#include <atomic>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "asio/AsioHost.h"
#include "asio/drivers/SimulatedLoopback.h"
#include "asio/drivers/SimulatedLoopbackSettings.h"
#include "asio/drivers/SimulatedRoom.h"

#include "LoopOracle.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {
TSimulatedLoopbackSettings Quiet(TSingleArray Room = {1.0f}) {
  TSimulatedLoopbackSettings settings;
  settings.Room = std::move(Room);
  settings.NoiseLevel = -200.0f;
  settings.RealTime = false;
  return settings;
}

// Runs the simulated device through a host: plays Play[c] on output c from
// the first buffer on and records every input until Length samples are in.
struct TLoopRun {
  std::vector<std::vector<float>> Play;
  std::size_t Length = 0;
  std::vector<std::vector<float>> Recorded;
  std::vector<int64_t> Positions;
  int32_t InputLatency = 0, OutputLatency = 0, BufferSize = 0;
  double TimeRate = 0.0;

  void Run(const TSimulatedLoopbackSettings& Settings) {
    SetSimulatedLoopbackSettings(Settings);
    TASIOHost host;
    host.SetPreventClipping(TPreventClipping::pcDigital);
    host.SetPreFillOutBuffer(TBufferPreFill::bpfZero);
    host.SetDriverName(kSimulatedLoopbackName);
    ASSERT_TRUE(host.BuffersCreated());
    InputLatency = host.InputLatency();
    OutputLatency = host.OutputLatency();
    BufferSize = host.BufferSize();
    const auto bs = static_cast<std::size_t>(BufferSize);
    Recorded.assign(static_cast<std::size_t>(host.InputChannels()), std::vector<float>(Length));
    Positions.reserve(Length / bs + 64);
    std::atomic<std::size_t> done{0};
    std::size_t time = 0;
    host.OnUpdateSamplePos = [&](TASIOHost*, int64_t position) {
      if (Positions.size() < Positions.capacity()) Positions.push_back(position);
    };
    host.OnBufferSwitch = [&](TASIOHost* sender, TArrayOfSingleArray& in,
                              TArrayOfSingleArray& out) {
      if (time >= Length) return;
      for (std::size_t c = 0; c < Play.size() && c < out.size(); ++c)
        for (std::size_t j = 0; j < bs && time + j < Play[c].size(); ++j)
          out[c][j] = Play[c][time + j];
      for (std::size_t c = 0; c < in.size(); ++c)
        for (std::size_t j = 0; j < bs && time + j < Length; ++j)
          Recorded[c][time + j] = in[c][j];
      time += bs;
      TimeRate = sender->ASIOTime().SampleRate();
      done.store(time, std::memory_order_release);
    };
    host.SetActive(true);
    ASSERT_TRUE(host.Active());
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (done.load(std::memory_order_acquire) < Length &&
           std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    host.SetActive(false);
    ASSERT_GE(done.load(), Length) << "the device stopped delivering";
  }
};
} // namespace

// --- settings ---------------------------------------------------------------------------

TEST(SimulatedLoopbackSettings, DefaultsAreUsable) {
  const TSimulatedLoopbackSettings defaults;
  EXPECT_EQ(CheckSimulatedLoopbackSettings(defaults), "");
  EXPECT_EQ(defaults.SampleType, ASIOSTInt32LSB);
  EXPECT_EQ(defaults.BufferSize, 256);
  EXPECT_THAT(SimulatedLoopbackSampleRates(), ElementsAre(44100.0, 48000.0, 96000.0));
}

TEST(SimulatedLoopbackSettings, UnusableSettingsAreRefusedWithAReason) {
  struct TCase {
    std::function<void(TSimulatedLoopbackSettings&)> Spoil;
    const char* Reason;
  };
  const TCase cases[] = {
      {[](auto& s) { s.InputChannels = 0; }, "channels"},
      {[](auto& s) { s.OutputChannels = kSimulatedMaxChannels + 1; }, "channels"},
      {[](auto& s) { s.SampleType = 5; }, "Sample type 5"},
      {[](auto& s) { s.SampleType = 32; }, "Sample type 32"},
      {[](auto& s) { s.SampleRate = 22050.0; }, "44100, 48000 or 96000"},
      {[](auto& s) { s.BufferSize = 100; }, "power of two"},
      {[](auto& s) { s.BufferSize = 8192; }, "power of two"},
      {[](auto& s) { s.BufferSize = 16; }, "power of two"},
      {[](auto& s) { s.ExtraInputLatency = -1; }, "latencies"},
      {[](auto& s) { s.Room.assign(kSimulatedMaxRoomLength + 1, 0.0f); }, "shorten it"},
      {[](auto& s) {
         s.FurtherRoomChannels.assign(2, TSingleArray{});
         s.FurtherRoomChannels[1].assign(kSimulatedMaxRoomLength + 1, 0.0f);
       },
       "shorten it"},
      {[](auto& s) { s.FurtherRoomChannels.assign(kSimulatedMaxChannels, TSingleArray{1.0f}); },
       "65 channels"},
      {[](auto& s) { s.ReportedLatency = -1; }, "reported latency"},
      {[](auto& s) {
         s.OutputRooms = {{2, {TSingleArray{1.0f}}}};
       },
       "does not have (2 outputs)"},
      {[](auto& s) {
         s.OutputRooms = {{1, {TSingleArray{1.0f}}}, {1, {TSingleArray{0.5f}}}};
       },
       "Output 1 has two rooms"},
      {[](auto& s) {
         s.OutputRooms = {{0, {}}};
       },
       "has 0 channels"},
      {[](auto& s) {
         s.OutputRooms = {{0, {TSingleArray(kSimulatedMaxRoomLength + 1, 0.0f)}}};
       },
       "shorten it"},
      {[](auto& s) { s.Nonlinearity.assign(9, 0.1); }, "at most 8 coefficients"},
      {[](auto& s) {
         s.Nonlinearity = {0.1, std::nan("")};
       },
       "finite"},
  };
  SetSimulatedLoopbackSettings(TSimulatedLoopbackSettings{});
  for (const TCase& c : cases) {
    TSimulatedLoopbackSettings settings;
    c.Spoil(settings);
    EXPECT_THAT(CheckSimulatedLoopbackSettings(settings), HasSubstr(c.Reason));
    EXPECT_THROW(SetSimulatedLoopbackSettings(settings), std::invalid_argument) << c.Reason;
    EXPECT_EQ(SimulatedLoopbackSettings().BufferSize, 256);
    EXPECT_EQ(SimulatedLoopbackSettings().InputChannels, 2);
  }
}

// --- the driver's answers -----------------------------------------------------------------

TEST(SimulatedLoopback, AnswersFromItsSettings) {
  TSimulatedLoopbackSettings settings = Quiet();
  settings.InputChannels = 3;
  settings.OutputChannels = 1;
  settings.SampleType = ASIOSTInt24MSB;
  settings.SampleRate = 96000.0;
  settings.BufferSize = 128;
  settings.ExtraInputLatency = 10;
  settings.ExtraOutputLatency = 20;
  SetSimulatedLoopbackSettings(settings);
  TSimulatedLoopbackDriver driver;
  EXPECT_EQ(driver.init(nullptr), ASIOTrue);
  int32_t a, b, c, d;
  EXPECT_EQ(driver.getChannels(&a, &b), ASE_OK);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(driver.getBufferSize(&a, &b, &c, &d), ASE_OK);
  EXPECT_EQ(a, kSimulatedMinBufferSize);
  EXPECT_EQ(b, kSimulatedMaxBufferSize);
  EXPECT_EQ(c, 128);
  EXPECT_EQ(d, -1);
  EXPECT_EQ(driver.getLatencies(&a, &b), ASE_OK);
  EXPECT_EQ(a, 128 + 10);
  EXPECT_EQ(b, 128 + 20);
  double rate = 0;
  EXPECT_EQ(driver.getSampleRate(&rate), ASE_OK);
  EXPECT_EQ(rate, 96000.0);
  for (double r : {44100.0, 48000.0, 96000.0})
    EXPECT_EQ(driver.canSampleRate(r), ASE_OK) << r;
  for (double r : {22050.0, 88200.0, 0.0, -44100.0})
    EXPECT_EQ(driver.canSampleRate(r), ASE_NoClock) << r;
  ASIOChannelInfo info{};
  info.channel = 2;
  info.isInput = ASIOTrue;
  EXPECT_EQ(driver.getChannelInfo(&info), ASE_OK);
  EXPECT_EQ(info.type, ASIOSTInt24MSB);
  EXPECT_STREQ(info.name, "Loopback In 3");
  info.channel = 1;
  info.isInput = ASIOFalse;
  EXPECT_EQ(driver.getChannelInfo(&info), ASE_InvalidParameter);
  EXPECT_EQ(driver.future(kAsioCanTimeInfo, nullptr), ASE_SUCCESS);
  EXPECT_NE(driver.future(kAsioCanTimeCode, nullptr), ASE_SUCCESS);
  ASIOSamples position;
  ASIOTimeStamp stamp;
  EXPECT_EQ(driver.getSamplePosition(&position, &stamp), ASE_SPNotAdvancing);
  EXPECT_EQ(driver.start(), ASE_InvalidMode); // no buffers yet
  ASIOCallbacks callbacks{};
  ASIOBufferInfo infos[1] = {{ASIOTrue, 0, {}}};
  EXPECT_EQ(driver.createBuffers(infos, 1, 100, &callbacks), ASE_InvalidMode);
  char message[kAsioErrorMessageSize];
  driver.getErrorMessage(message);
  EXPECT_THAT(message, HasSubstr("power of two"));
  infos[0].channelNum = 3;
  EXPECT_EQ(driver.createBuffers(infos, 1, 128, &callbacks), ASE_InvalidParameter);
}

// A room of several channels adds inputs; a wrong report is what the
// driver says, not what its loop does.
TEST(SimulatedLoopback, RoomChannelsAndReportedLatencyShowInItsAnswers) {
  struct TCase {
    int32_t Inputs, RoomChannels;
    std::optional<int32_t> Reported;
    int32_t Offered, InputLatency, OutputLatency;
  };
  for (const TCase& c : {TCase{2, 1, {}, 2, 256 + 32, 256 + 32}, TCase{2, 5, {}, 5, 288, 288},
                         TCase{8, 5, 0, 8, 0, 0}, TCase{1, 1, 301, 1, 150, 151}}) {
    TSimulatedLoopbackSettings settings = Quiet();
    settings.InputChannels = c.Inputs;
    settings.FurtherRoomChannels.assign(static_cast<std::size_t>(c.RoomChannels - 1), {0.5f});
    settings.ReportedLatency = c.Reported;
    EXPECT_EQ(SimulatedInputChannels(settings), c.Offered);
    SetSimulatedLoopbackSettings(settings);
    TSimulatedLoopbackDriver driver;
    int32_t inputs = 0, outputs = 0, in = 0, out = 0;
    EXPECT_EQ(driver.getChannels(&inputs, &outputs), ASE_OK);
    EXPECT_EQ(inputs, c.Offered);
    EXPECT_EQ(outputs, 2);
    EXPECT_EQ(driver.getLatencies(&in, &out), ASE_OK);
    EXPECT_EQ(in, c.InputLatency);
    EXPECT_EQ(out, c.OutputLatency);
    ASIOChannelInfo info{};
    info.channel = c.Offered - 1;
    info.isInput = ASIOTrue;
    EXPECT_EQ(driver.getChannelInfo(&info), ASE_OK) << c.Offered;
  }
  SetSimulatedLoopbackSettings({});
}

TEST(SimulatedLoopback, ControlPanelOpensWhatTheApplicationSet) {
  TSimulatedLoopbackDriver driver;
  SetSimulatedLoopbackControlPanel({});
  EXPECT_EQ(driver.controlPanel(), ASE_NotPresent);
  int opened = 0;
  SetSimulatedLoopbackControlPanel([&] { ++opened; });
  EXPECT_EQ(driver.controlPanel(), ASE_OK);
  EXPECT_EQ(opened, 1);
  SetSimulatedLoopbackControlPanel({});
}

// --- what it plays back --------------------------------------------------------------------

TEST(SimulatedLoopback, ImpulseComesBackAfterTheReportedLatenciesInEveryType) {
  for (ASIOSampleType type :
       {ASIOSTInt16LSB, ASIOSTInt24LSB, ASIOSTInt32LSB, ASIOSTFloat32LSB, ASIOSTFloat64LSB,
        ASIOSTInt32LSB16, ASIOSTInt32LSB18, ASIOSTInt32LSB20, ASIOSTInt32LSB24, ASIOSTInt16MSB,
        ASIOSTInt24MSB, ASIOSTInt32MSB, ASIOSTFloat32MSB, ASIOSTFloat64MSB, ASIOSTInt32MSB16,
        ASIOSTInt32MSB18, ASIOSTInt32MSB20, ASIOSTInt32MSB24}) {
    TSimulatedLoopbackSettings settings = Quiet({0.5f, 0.0f, -0.25f});
    settings.SampleType = type;
    settings.BufferSize = 64;
    settings.ExtraInputLatency = 3;
    settings.ExtraOutputLatency = 70;
    TLoopRun run;
    run.Play = {std::vector<float>(1, 0.0f), std::vector<float>(11, 0.0f)};
    run.Play[1][10] = 0.8f; // an impulse at time 10 on output 1 only
    run.Length = 512;
    run.Run(settings);
    const std::size_t delay = static_cast<std::size_t>(run.InputLatency + run.OutputLatency);
    EXPECT_EQ(delay, 2u * 64 + 73) << SampleTypeName(type);
    // One code of the coarsest type.
    const float tolerance = 1.0f / 32767.0f;
    for (std::size_t t = 0; t < run.Length; ++t) {
      const float expected = t == 10 + delay ? 0.4f : t == 12 + delay ? -0.2f : 0.0f;
      ASSERT_NEAR(run.Recorded[1][t], expected, tolerance) << SampleTypeName(type) << " at " << t;
      ASSERT_EQ(run.Recorded[0][t], 0.0f) << SampleTypeName(type) << " at " << t;
    }
  }
}

TEST(SimulatedLoopback, PlaysThroughTheRoomAsANaiveConvolutionDoes) {
  struct TCase {
    TSingleArray Room;
    int32_t BufferSize;
    double Rate;
  };
  const TSingleArray randomRoom = RandomRoom(700, 11);
  const std::vector<TCase> cases{
      {randomRoom, 64, 44100.0}, {{}, 256, 48000.0}, // the synthetic room
  };
  for (const TCase& c : cases) {
    TSimulatedLoopbackSettings settings = Quiet(c.Room);
    settings.SampleType = ASIOSTFloat32LSB;
    settings.BufferSize = c.BufferSize;
    settings.SampleRate = c.Rate;
    TLoopRun run;
    // Sound, a silence longer than the room, then sound again: the
    // convolver's silent fast path must not drop the room's tail.
    std::vector<float> played = RandomSignal(20000, 5);
    std::fill(played.begin() + 3000, played.begin() + 18000, 0.0f);
    run.Play = {played};
    run.Length = 40000;
    run.Run(settings);
    const TSingleArray room = c.Room.empty() ? SyntheticRoom(c.Rate) : c.Room;
    const std::vector<double> expected =
        NaiveLoop(played, room, run.InputLatency + run.OutputLatency, run.Length);
    for (std::size_t t = 0; t < run.Length; ++t)
      ASSERT_NEAR(run.Recorded[0][t], expected[t], 2e-6) << "at " << t << ", room " << room.size();
    EXPECT_EQ(run.TimeRate, c.Rate);
    for (std::size_t i = 0; i < run.Positions.size(); ++i)
      ASSERT_EQ(run.Positions[i], static_cast<int64_t>(i) * c.BufferSize);
  }
}

// The polynomial shapes the room's answer, sample by sample, and the noise
// comes after it: with the same seed, the shaped run is the polynomial of
// the linear one's room answer plus the same noise. Shaping before the room
// or after the noise would differ by far more than the tolerance.
TEST(SimulatedLoopback, NonlinearityShapesTheRoomsAnswerBeforeTheNoise) {
  const std::vector<double> coefficients{0.5, -0.3, 0.2};
  TSingleArray room = RandomRoom(300, 17);
  for (float& tap : room)
    tap *= 8.0f; // an answer of about 0.3 at its loudest
  const std::vector<float> played = RandomSignal(12000, 9);
  const auto run = [&](std::vector<double> Nonlinearity) {
    TSimulatedLoopbackSettings settings = Quiet(room);
    settings.SampleType = ASIOSTFloat32LSB;
    settings.NoiseLevel = -40.0f;
    settings.NoiseSeed = 3;
    settings.Nonlinearity = std::move(Nonlinearity);
    TLoopRun loop;
    loop.Play = {played};
    loop.Length = 16000;
    loop.Run(settings);
    return loop;
  };
  const TLoopRun linear = run({}), shaped = run(coefficients);
  const std::vector<double> answer =
      NaiveLoop(played, room, linear.InputLatency + linear.OutputLatency, linear.Length);
  double loudest = 0;
  for (std::size_t t = 0; t < linear.Length; ++t) {
    const double u = answer[t], noise = linear.Recorded[0][t] - u;
    double y = u, power = u;
    for (double a : coefficients)
      y += a * (power *= u);
    loudest = std::max(loudest, std::fabs(u));
    ASSERT_NEAR(shaped.Recorded[0][t], y + noise, 4e-6) << "at " << t;
  }
  EXPECT_GT(loudest, 0.1); // the polynomial was driven hard enough to matter
}

// Room channel i plays the first output into input i; the inputs beyond
// the room hear their own output through room channel 0, as with a mono
// room; the outputs 1 ... C-1 play into nothing. A report of no latency
// leaves the loop's real delay as it is.
TEST(SimulatedLoopback, EachRoomChannelPlaysTheFirstOutputIntoItsInput) {
  const std::vector<TSingleArray> rooms{
      RandomRoom(300, 21), RandomRoom(45, 22), {0.0f, 0.5f}, RandomRoom(700, 23)};
  TSimulatedLoopbackSettings settings = Quiet(rooms[0]);
  settings.FurtherRoomChannels.assign(rooms.begin() + 1, rooms.end());
  settings.SampleType = ASIOSTFloat32LSB;
  settings.BufferSize = 64;
  settings.InputChannels = settings.OutputChannels = 6;
  settings.ReportedLatency = 0;
  TLoopRun run;
  // A different signal on every output.
  for (unsigned c = 0; c < 6; ++c)
    run.Play.push_back(RandomSignal(3000, 30 + c));
  run.Length = 5000;
  run.Run(settings);
  EXPECT_EQ(run.InputLatency + run.OutputLatency, 0);
  ASSERT_EQ(run.Recorded.size(), 6u);
  const int64_t delay = 2 * 64 + 64; // the real loop: two buffers and the extra latencies
  for (std::size_t input = 0; input < 6; ++input) {
    const bool inRoom = input < rooms.size();
    const std::vector<double> expected = NaiveLoop(
        run.Play[inRoom ? 0 : input], inRoom ? rooms[input] : rooms[0], delay, run.Length);
    for (std::size_t t = 0; t < run.Length; ++t)
      ASSERT_NEAR(run.Recorded[input][t], expected[t], 2e-6) << "input " << input << " at " << t;
  }
}

TEST(SimulatedLoopback, NoiseHasItsLevelAndFollowsItsSeed) {
  const auto noise = [](uint32_t seed) {
    TSimulatedLoopbackSettings settings = Quiet();
    settings.NoiseLevel = -40.0f;
    settings.NoiseSeed = seed;
    settings.SampleType = ASIOSTFloat32LSB;
    TLoopRun run;
    run.Length = 20000;
    run.Run(settings);
    return run.Recorded[0];
  };
  const std::vector<float> first = noise(1), again = noise(1), other = noise(2);
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);
  double peak = 0, sum = 0, square = 0;
  for (float s : first) {
    peak = std::max(peak, std::fabs(static_cast<double>(s)));
    sum += s;
    square += static_cast<double>(s) * s;
  }
  EXPECT_LE(peak, 0.01 * 1.0001);
  EXPECT_GT(peak, 0.0099);
  EXPECT_NEAR(sum / first.size(), 0.0, 2e-4);
  // Uniform noise of peak A has an RMS of A / sqrt(3).
  EXPECT_NEAR(std::sqrt(square / first.size()), 0.01 / std::sqrt(3.0), 2e-4);
}

TEST(SimulatedLoopback, RealTimeModeDeliversConsecutiveBuffers) {
  TSimulatedLoopbackSettings settings = Quiet();
  settings.RealTime = true;
  settings.BufferSize = 32;
  TLoopRun run;
  run.Length = 32 * 20;
  run.Run(settings);
  ASSERT_GE(run.Positions.size(), 20u);
  for (std::size_t i = 0; i < run.Positions.size(); ++i)
    ASSERT_EQ(run.Positions[i], static_cast<int64_t>(i) * 32);
}

// --- settings changes reach a loaded device through a reset ------------------------------------

TEST(SimulatedLoopback, SettingsChangeReloadsTheDevice) {
  SetSimulatedLoopbackSettings(Quiet());
  TASIOHost host;
  int resets = 0;
  host.OnReset = [&](TASIOHost*) { ++resets; };
  host.SetDriverName(kSimulatedLoopbackName);
  host.SetActive(true);
  EXPECT_EQ(host.BufferSize(), 256);
  TSimulatedLoopbackSettings settings = Quiet();
  settings.BufferSize = 512;
  settings.InputChannels = 4;
  SetSimulatedLoopbackSettings(settings);
  EXPECT_EQ(host.BufferSize(), 256); // until the window services the request
  EXPECT_TRUE(host.ServiceDriverRequests());
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(host.BufferSize(), 512);
  EXPECT_EQ(host.InputChannels(), 4);
  EXPECT_EQ(host.InputLatency(), 512 + 32);
  EXPECT_TRUE(host.Active());

  // A new rate through the host: the device keeps it and asks for a reset.
  host.SetSampleRate(96000.0);
  EXPECT_TRUE(host.ServiceDriverRequests());
  EXPECT_EQ(resets, 2);
  EXPECT_EQ(host.SampleRate(), 96000.0);
  EXPECT_EQ(SimulatedLoopbackSettings().SampleRate, 96000.0);
  EXPECT_TRUE(host.Active());
  EXPECT_FALSE(host.ServiceDriverRequests());
}

TEST(SyntheticRoom, DirectSoundReflectionsAndADecayingTail) {
  const TSingleArray room = SyntheticRoom(48000.0);
  ASSERT_EQ(room.size(), 14400u); // 0.3 s
  EXPECT_EQ(SyntheticRoom(48000.0), room);
  EXPECT_EQ(SyntheticRoom(96000.0).size(), 28800u);
  const auto peak = std::max_element(room.begin(), room.end(),
                                     [](float a, float b) { return std::fabs(a) < std::fabs(b); });
  EXPECT_EQ(peak - room.begin(), 48); // after 1 ms of flight
  EXPECT_THAT(std::vector<float>(room.begin(), room.begin() + 48), ::testing::Each(0.0f));
  const auto energy = [&](double from, double to) {
    double e = 0;
    for (auto i = static_cast<std::size_t>(from * 48000); i < static_cast<std::size_t>(to * 48000);
         ++i)
      e += static_cast<double>(room[i]) * room[i];
    return e;
  };
  // 60 dB in 0.25 s: 24 dB from one 0.1 s stretch to the next.
  EXPECT_NEAR(10 * std::log10(energy(0.1, 0.2) / energy(0.2, 0.3)), 24.0, 2.0);
}
