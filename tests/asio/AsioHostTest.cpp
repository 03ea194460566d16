// The host against the fault-injecting driver: selection, buffer creation,
// activation, the buffer path and the driver's requests.
#include "asio/AsioHost.h"
#include "asio/Diagnostics.h"

#include <cmath>
#include <cstring>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FaultDriver.h"
#include "signal/RandomGenerator.h"

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {
class HostTest : public ::testing::Test {
protected:
  std::shared_ptr<TFaultScript> Script = std::make_shared<TFaultScript>();
  TScopedAsioDriverBackends Backends{{FaultBackend(Script, {"Fault A", "Fault B", "Fault C"})}};
  std::unique_ptr<TASIOHost> Owned = std::make_unique<TASIOHost>();
  TASIOHost& Host = *Owned;
  int DriverChanged = 0, LatencyChanged = 0, Resets = 0, RateChanges = 0, Switches = 0;
  std::vector<int64_t> Positions;
  // What the handler saw on its last call, and what it then writes.
  TArrayOfSingleArray SeenIn, SeenOut;
  std::function<void(TArrayOfSingleArray& In, TArrayOfSingleArray& Out)> Handler;

  void SetUp() override {
    Host.OnDriverChanged = [&](TASIOHost*) { ++DriverChanged; };
    Host.OnLatencyChanged = [&](TASIOHost*) { ++LatencyChanged; };
    Host.OnReset = [&](TASIOHost*) { ++Resets; };
    Host.OnSampleRateChanged = [&](TASIOHost*) { ++RateChanges; };
    Host.OnUpdateSamplePos = [&](TASIOHost*, int64_t p) { Positions.push_back(p); };
    Host.OnBufferSwitch = [&](TASIOHost* sender, TArrayOfSingleArray& in,
                              TArrayOfSingleArray& out) {
      EXPECT_EQ(sender, &Host);
      ++Switches;
      SeenIn = in;
      SeenOut = out;
      if (Handler) Handler(in, out);
    };
  }

  TFaultDriver& Driver() { return *Script->Driver(); }
  std::vector<std::string> CallsFrom(std::size_t Mark) const {
    return {Script->Calls.begin() + static_cast<std::ptrdiff_t>(Mark), Script->Calls.end()};
  }
  void LikeTheWindow() {
    Host.SetPreventClipping(TPreventClipping::pcDigital);
    Host.SetPreFillOutBuffer(TBufferPreFill::bpfZero);
  }
  // Float32LSB channels, so that driver samples are plain floats.
  void FloatChannels() { Script->DefaultType = ASIOSTFloat32LSB; }
  float* FloatHalf(bool Input, int32_t Channel, int32_t Index) {
    return reinterpret_cast<float*>(Driver().Half(Input, Channel, Index));
  }
  void FillInput(int32_t Channel, int32_t Index, float Value) {
    std::fill_n(FloatHalf(true, Channel, Index), Host.BufferSize(), Value);
  }
};

std::size_t Count(const std::vector<std::string>& Calls, const std::string& Name) {
  return static_cast<std::size_t>(std::count(Calls.begin(), Calls.end(), Name));
}
} // namespace

// --- selection ------------------------------------------------------------------------

TEST_F(HostTest, ListsTheBackendsDrivers) {
  EXPECT_THAT(Host.DriverList(), ElementsAre("Fault A", "Fault B", "Fault C"));
  ASSERT_EQ(Host.DriverEntries().size(), 3u);
  EXPECT_EQ(Host.DriverEntries()[2].ServerPath, "fault:2");
  EXPECT_EQ(Host.DriverIndex(), -1);
  EXPECT_FALSE(Host.DriverLoaded());
}

TEST_F(HostTest, DriverIndexIsClamped) {
  struct TCase {
    int32_t Write, Read;
    bool Loaded;
  };
  const TCase cases[] = {{7, 2, true}, {-5, -1, false}, {1, 1, true},
                         {3, 2, true}, {-1, -1, false}, {0, 0, true}};
  for (const TCase& c : cases) {
    Host.SetDriverIndex(c.Write);
    EXPECT_EQ(Host.DriverIndex(), c.Read) << c.Write;
    EXPECT_EQ(Host.DriverLoaded(), c.Loaded) << c.Write;
    EXPECT_EQ(Host.DriverName(), c.Read < 0 ? "" : Host.DriverList()[c.Read]) << c.Write;
  }
  EXPECT_EQ(DriverChanged, 6);
}

TEST_F(HostTest, WritingTheCurrentIndexDoesNothing) {
  Host.SetDriverIndex(1);
  const std::size_t mark = Script->Calls.size();
  const int changes = DriverChanged;
  Host.SetDriverIndex(1);
  EXPECT_TRUE(CallsFrom(mark).empty());
  EXPECT_EQ(DriverChanged, changes);
}

TEST_F(HostTest, DriverNameIgnoresLetterCaseAndUnknownNames) {
  Host.SetDriverName("fault B");
  EXPECT_EQ(Host.DriverIndex(), 1);
  EXPECT_EQ(Host.DriverName(), "Fault B");
  for (const char* other : {"Fault D", "", "Fault"}) {
    Host.SetDriverName(other);
    EXPECT_EQ(Host.DriverIndex(), 1) << other;
  }
  EXPECT_EQ(DriverChanged, 1);
}

TEST_F(HostTest, LoadingCallsTheDriverInOrder) {
  Script->Capabilities = {kAsioCanTimeInfo, kAsioCanInputGain};
  Host.SetDriverIndex(0);
  const std::vector<std::string> expected{
      "init",           "getBufferSize",  "getSampleRate",    "setSampleRate",  "getChannels",
      "getChannelInfo", "getChannelInfo", "getChannelInfo",   "getChannelInfo", "createBuffers",
      "getLatencies",   "getDriverName",  "getDriverVersion", "future",         "future",
      "future",         "future",         "future",           "future",         "future"};
  EXPECT_EQ(Script->Calls, expected);
  EXPECT_THAT(Script->FutureSelectors, ElementsAre(11, 10, 12, 13, 14, 15, 16));
  EXPECT_TRUE(Script->FutureOptionsNull);
  // Only what the driver confirmed.
  EXPECT_EQ(Host.CanDos(), (TASIOCanDos{TASIOCanDo::acdTimeInfo, TASIOCanDo::acdInputGain}));
  EXPECT_EQ(Host.DriverVersion(), 7);
  EXPECT_EQ(DriverChanged, 1);
  EXPECT_EQ(LatencyChanged, 1);
  EXPECT_EQ(Host.InputLatency(), 100);
  EXPECT_EQ(Host.OutputLatency(), 200);
  EXPECT_DOUBLE_EQ(Host.SampleRate(), 48000.0);
  EXPECT_THAT(Script->SetRates, ElementsAre(48000.0));
  EXPECT_DOUBLE_EQ(Host.ASIOTime().SampleRate(), 48000.0);
}

TEST_F(HostTest, RefusedRateLeavesTheRateTheDriverRuns) {
  // A refused rate must not stay in the host: a result file would carry it.
  Script->RefusesRates = true;
  Host.SetDriverIndex(0);
  Host.SetSampleRate(96000.0);
  EXPECT_DOUBLE_EQ(Host.SampleRate(), 48000.0);
  EXPECT_DOUBLE_EQ(Host.ASIOTime().SampleRate(), 48000.0);
  Script->RefusesRates = false;
  Host.SetSampleRate(96000.0);
  EXPECT_DOUBLE_EQ(Host.SampleRate(), 96000.0);
}

TEST_F(HostTest, BuffersCoverEveryChannelInputsFirst) {
  Script->Inputs = 3;
  Script->Outputs = 2;
  Host.SetDriverIndex(0);
  ASSERT_TRUE(Host.BuffersCreated());
  ASSERT_EQ(Script->Creates.size(), 1u);
  const auto& create = Script->Creates[0];
  EXPECT_EQ(create.Block % 16, 0u);
  EXPECT_EQ(create.NumChannels, 5);
  EXPECT_EQ(create.BufferSize, 256);
  EXPECT_THAT(create.Entries,
              ElementsAre(std::pair{true, 0}, std::pair{true, 1}, std::pair{true, 2},
                          std::pair{false, 0}, std::pair{false, 1}));
  ASSERT_EQ(Host.InputChannelDetails().size(), 3u);
  ASSERT_EQ(Host.OutputChannelDetails().size(), 2u);
  EXPECT_STREQ(Host.InputChannelDetails()[2].name, "In 2");
  EXPECT_STREQ(Host.OutputChannelDetails()[1].name, "Out 1");
  EXPECT_EQ(Host.InputChannels(), 3);
  EXPECT_EQ(Host.BufferSize(), 256);
  // Selecting none empties the channel data.
  Host.SetDriverIndex(-1);
  EXPECT_TRUE(Host.InputChannelDetails().empty());
  EXPECT_EQ(Host.InputChannels(), 0);
  EXPECT_EQ(Script->Destroyed, Script->Created);
}

TEST_F(HostTest, BufferCreationReseedsTheRandomGenerator) {
  SetRandSeed(12345);
  Host.SetDriverIndex(0);
  EXPECT_NE(RandSeed(), 12345u);
}

TEST_F(HostTest, MinimumEqualToMaximumWins) {
  Script->MinSize = Script->MaxSize = 128;
  Script->PreferredSize = 512;
  Host.SetDriverIndex(0);
  EXPECT_EQ(Host.BufferPreferredSize(), 128);
  EXPECT_EQ(Host.BufferSize(), 128);
  EXPECT_EQ(Script->Creates.back().BufferSize, 128);
  Host.SetActive(true);
  Driver().Switch(0);
  ASSERT_EQ(SeenIn.size(), 2u);
  EXPECT_EQ(SeenIn[0].size(), 128u);
}

TEST_F(HostTest, UnusableRatesBecome44100) {
  for (double rate : {-48000.0, std::nan("")}) {
    Script->Rate = rate;
    Script->SetRates.clear();
    Host.SetDriverIndex(-1);
    Host.SetDriverIndex(0);
    EXPECT_DOUBLE_EQ(Host.SampleRate(), 44100.0) << rate;
    EXPECT_THAT(Script->SetRates, ElementsAre(44100.0)) << rate;
  }
}

TEST_F(HostTest, WithoutADriver) {
  EXPECT_EQ(Host.BufferSize(), 4096);
  EXPECT_DOUBLE_EQ(Host.SampleRate(), 44100.0);
  Host.SetSampleRate(96000.0);
  EXPECT_DOUBLE_EQ(Host.SampleRate(), 96000.0);
  Host.SetSampleRate(2e6);
  EXPECT_DOUBLE_EQ(Host.SampleRate(), 44100.0);
  Host.SetActive(true);
  EXPECT_FALSE(Host.Active());
  Host.SetInputChannelOffset(1);
  Host.SetOutputChannelOffset(1);
  EXPECT_EQ(Host.InputChannelOffset(), 0);
  EXPECT_EQ(Host.OutputChannelOffset(), 0);
  Host.OpenControlPanel();
  // After a driver was unloaded the rate reads 44100 again.
  Host.SetDriverIndex(0);
  Host.SetSampleRate(96000.0);
  Host.SetDriverIndex(-1);
  EXPECT_DOUBLE_EQ(Host.SampleRate(), 44100.0);
  EXPECT_EQ(Host.BufferSize(), 4096);
  EXPECT_EQ(Count(Script->Calls, "controlPanel"), 0u);
}

TEST_F(HostTest, ChannelOffsetsOutOfRangeAreIgnored) {
  Script->Inputs = 4;
  Script->Outputs = 2;
  Host.SetDriverIndex(0);
  Host.SetInputChannelOffset(3);
  Host.SetOutputChannelOffset(1);
  EXPECT_EQ(Host.InputChannelOffset(), 3);
  EXPECT_EQ(Host.OutputChannelOffset(), 1);
  Host.SetInputChannelOffset(4);
  Host.SetOutputChannelOffset(9);
  EXPECT_EQ(Host.InputChannelOffset(), 3);
  EXPECT_EQ(Host.OutputChannelOffset(), 1);
}

// --- failures -----------------------------------------------------------------------

TEST_F(HostTest, UnusableDriverLeavesTheHostWithoutOne) {
  enum class TFault { InitFalse, InitThrows, CreateFails };
  for (TFault fault : {TFault::InitFalse, TFault::InitThrows, TFault::CreateFails}) {
    Host.SetDriverIndex(-1);
    const int changes = DriverChanged;
    Script->InitResult = fault == TFault::InitFalse ? ASIOFalse : ASIOTrue;
    Script->Throws =
        fault == TFault::InitThrows ? std::set<std::string>{"init"} : std::set<std::string>{};
    Script->CreateFails = fault == TFault::CreateFails;
    Host.SetDriverName("Fault B");
    const int f = static_cast<int>(fault);
    EXPECT_FALSE(Host.DriverLoaded()) << f;
    EXPECT_EQ(Host.DriverIndex(), 1) << f;
    EXPECT_EQ(Host.DriverName(), "Fault B") << f;
    EXPECT_EQ(DriverChanged, changes + 1) << f;
    EXPECT_EQ(Host.InputChannels(), 0) << f;
    EXPECT_EQ(Host.OutputChannels(), 0) << f;
    EXPECT_TRUE(Host.CanDos().Empty()) << f;
    Host.SetActive(true);
    EXPECT_FALSE(Host.Active()) << f;
    EXPECT_EQ(Script->Destroyed, Script->Created) << f; // the adapter was released
  }
}

TEST_F(HostTest, FailedBufferCreationKeepsTheDriverInactive) {
  Script->CreateBuffersResult = ASE_NoMemory;
  Host.SetDriverIndex(0);
  EXPECT_TRUE(Host.DriverLoaded());
  EXPECT_FALSE(Host.BuffersCreated());
  const std::size_t mark = Script->Calls.size();
  Host.SetActive(true);
  EXPECT_FALSE(Host.Active());
  EXPECT_THAT(CallsFrom(mark), ElementsAre("start", "stop"));
}

TEST_F(HostTest, FailedStartIsFollowedByStop) {
  Script->StartResult = ASE_HWMalfunction;
  Host.SetDriverIndex(0);
  const std::size_t mark = Script->Calls.size();
  Host.SetActive(true);
  EXPECT_FALSE(Host.Active());
  EXPECT_THAT(CallsFrom(mark), ElementsAre("start", "stop"));
  EXPECT_EQ(Host.BufferSize(), 256);
}

TEST_F(HostTest, ThrowingStartKeepsTheSizeAndRateTheBuffersWereMadeWith) {
  Host.SetDriverIndex(0);
  Script->Throws = {"start"};
  Host.SetActive(true);
  EXPECT_FALSE(Host.Active());
  EXPECT_EQ(Script->Calls.back(), "stop");
  // The arrays and driver buffers hold 256 samples at 48 kHz; reporting
  // anything else would have a handler skip (or overrun) every buffer.
  EXPECT_EQ(Host.BufferSize(), 256);
  EXPECT_DOUBLE_EQ(Host.SampleRate(), 48000.0);

  // The next start succeeds, and every buffer reaches the handler at the
  // size the host reports.
  Script->Throws.clear();
  Host.SetActive(true);
  ASSERT_TRUE(Host.Active());
  for (int32_t half : {0, 1, 0}) {
    SeenIn.clear();
    Driver().Switch(half);
    ASSERT_EQ(SeenIn.size(), 2u);
    EXPECT_EQ(SeenIn[0].size(), static_cast<std::size_t>(Host.BufferSize()));
  }
}

// Swallowed, but not lost: each is kept in the diagnostics with where it
// happened.
TEST_F(HostTest, DriverExceptionsAreSwallowedWhereTheyMayBe) {
  Host.SetDriverIndex(0);
  Host.SetActive(true);
  ClearDiagnostics();
  std::vector<std::string> heard;
  SetDiagnosticListener([&](const TDiagnostic& d) { heard.push_back(d.Where + ": " + d.What); });
  Script->Throws = {"stop", "disposeBuffers"};
  Host.SetActive(false);
  EXPECT_FALSE(Host.Active());
  Host.SetDriverIndex(1); // unloading the first driver throws twice
  SetDiagnosticListener({});
  EXPECT_TRUE(Host.DriverLoaded());
  EXPECT_EQ(Host.DriverIndex(), 1);
  EXPECT_EQ(Script->Live.size(), 1u);
  const std::vector<std::string> expected{
      "ASIO host: stopping the driver: stop failed",
      "ASIO host: disposing of the buffers: disposeBuffers failed"};
  std::vector<std::string> kept;
  for (const TDiagnostic& d : RecentDiagnostics())
    kept.push_back(d.Where + ": " + d.What);
  EXPECT_THAT(kept, ElementsAre(expected[0], expected[1]));
  EXPECT_EQ(heard, kept);
}

// On the audio thread a swallowed exception is only noted; the window
// thread's service of driver requests records it, with how often it came.
TEST_F(HostTest, AnExceptionInTheBufferHandlerIsRecordedFromTheWindowThread) {
  Host.SetDriverIndex(0);
  Host.SetActive(true);
  ClearDiagnostics();
  Host.OnBufferSwitch = [](TASIOHost*, TArrayOfSingleArray&, TArrayOfSingleArray&) {
    throw std::runtime_error("handler failed");
  };
  Driver().Switch(0);
  Driver().Switch(1);
  EXPECT_TRUE(RecentDiagnostics().empty());
  Host.ServiceDriverRequests();
  const std::vector<TDiagnostic> kept = RecentDiagnostics();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].Where, "ASIO host: buffer switch");
  EXPECT_EQ(kept[0].What, "handler failed (2 times since the last report)");
  Host.ServiceDriverRequests();
  EXPECT_EQ(RecentDiagnostics().size(), 1u);
}

TEST_F(HostTest, ExceptionEscapingTheLoadEndsTheSelection) {
  Host.SetDriverIndex(0);
  Host.SetActive(true);
  const int changes = DriverChanged;
  Script->Throws = {"getChannelInfo"};
  EXPECT_THROW(Host.SetDriverIndex(2), std::runtime_error);
  EXPECT_EQ(Host.DriverIndex(), 2);
  EXPECT_EQ(DriverChanged, changes);
  EXPECT_FALSE(Host.Active());
}

TEST_F(HostTest, ZeroChannelsStillRun) {
  Script->Inputs = Script->Outputs = 0;
  Host.SetDriverIndex(0);
  EXPECT_TRUE(Host.BuffersCreated());
  EXPECT_EQ(Script->Creates.back().NumChannels, 0);
  Host.SetActive(true);
  EXPECT_TRUE(Host.Active());
  Driver().Switch(1);
  EXPECT_EQ(Switches, 1);
  EXPECT_TRUE(SeenIn.empty());
  EXPECT_TRUE(SeenOut.empty());
}

TEST_F(HostTest, ChannelsWithoutAConversionAreLeftAlone) {
  // Channel 1 of each direction has a type the host cannot convert.
  Script->InputTypes = {ASIOSTFloat32LSB, 32};
  Script->OutputTypes = {ASIOSTFloat32LSB, 33};
  Host.SetDriverIndex(0);
  Host.SetActive(true);
  FillInput(0, 0, 0.25f);
  Handler = [](TArrayOfSingleArray& in, TArrayOfSingleArray& out) {
    in[1].assign(in[1].size(), 0.75f);
    out[0].assign(out[0].size(), -0.5f);
    out[1].assign(out[1].size(), -0.5f);
  };
  Driver().Switch(0);
  Driver().Switch(0);
  EXPECT_THAT(SeenIn[0], Each(0.25f));
  EXPECT_THAT(SeenIn[1], Each(0.75f)); // kept from the previous call
  EXPECT_THAT(std::vector<float>(FloatHalf(false, 0, 0), FloatHalf(false, 0, 0) + 256),
              Each(-0.5f));
  const uint8_t* untouched = Driver().Half(false, 1, 0);
  EXPECT_TRUE(std::all_of(untouched, untouched + Driver().HalfBytes(false, 1),
                          [&](uint8_t b) { return b == Script->BufferFill; }));
}

// --- activation and the buffer path -----------------------------------------------------

TEST_F(HostTest, DeactivationSilencesBothHalvesOfEveryChannel) {
  Script->InputTypes = {ASIOSTInt16MSB, ASIOSTFloat64LSB};
  Script->OutputTypes = {ASIOSTInt24LSB, ASIOSTInt32LSB};
  Host.SetDriverIndex(0);
  Host.SetActive(true);
  Driver().Switch(0);
  Host.SetActive(false);
  for (bool input : {true, false})
    for (int32_t channel = 0; channel < 2; ++channel)
      for (int32_t half = 0; half < 2; ++half) {
        const uint8_t* bytes = Driver().Half(input, channel, half);
        EXPECT_TRUE(std::all_of(bytes, bytes + Driver().HalfBytes(input, channel),
                                [](uint8_t b) { return b == 0; }))
            << input << channel << half;
      }
}

TEST_F(HostTest, EachHalfIsConvertedFromItsOwnBuffer) {
  FloatChannels();
  Host.SetDriverIndex(0);
  Host.SetActive(true);
  FillInput(0, 0, 0.125f);
  FillInput(0, 1, -0.375f);
  Handler = [](TArrayOfSingleArray& in, TArrayOfSingleArray& out) { out[1] = in[0]; };
  Driver().Switch(1);
  EXPECT_THAT(SeenIn[0], Each(-0.375f));
  EXPECT_THAT(std::vector<float>(FloatHalf(false, 1, 1), FloatHalf(false, 1, 1) + 256),
              Each(-0.375f));
  Driver().Switch(0);
  EXPECT_THAT(SeenIn[0], Each(0.125f));
  Driver().Switch(2); // no such half: ignored
  EXPECT_EQ(Switches, 2);
  EXPECT_EQ(Count(Script->Calls, "outputReady"), 2u);
}

TEST_F(HostTest, TheWindowsSettingsGiveSilentOutputsEveryCall) {
  FloatChannels();
  LikeTheWindow();
  Host.SetDriverIndex(0);
  Host.SetActive(true);
  for (int call = 0; call < 3; ++call) {
    Handler = [](TArrayOfSingleArray&, TArrayOfSingleArray& out) {
      out[0].assign(out[0].size(), 0.5f); // channel 1 is left alone
    };
    Driver().Switch(call % 2);
    EXPECT_THAT(SeenOut[0], Each(0.0f)) << call;
    EXPECT_THAT(SeenOut[1], Each(0.0f)) << call;
    const float* played = FloatHalf(false, 1, call % 2);
    EXPECT_THAT(std::vector<float>(played, played + 256), Each(0.0f)) << call;
  }
}

TEST_F(HostTest, WithoutOutputPreFillTheArraysKeepTheLastBuffer) {
  FloatChannels();
  Host.SetDriverIndex(0);
  Host.SetActive(true);
  Driver().Switch(0);
  EXPECT_THAT(SeenOut[0], Each(0.0f)); // zeros after buffer creation
  Handler = [](TArrayOfSingleArray&, TArrayOfSingleArray& out) {
    out[0].assign(out[0].size(), 0.5f);
  };
  Driver().Switch(1);
  Handler = nullptr;
  Driver().Switch(0);
  EXPECT_THAT(SeenOut[0], Each(0.5f));
}

TEST_F(HostTest, InputPreFill) {
  FloatChannels();
  Host.SetDriverIndex(0);
  Host.SetActive(true);
  FillInput(0, 0, 0.5f);
  FillInput(1, 0, 0.5f);

  Host.SetPreFillInBuffer(TBufferPreFill::bpfZero);
  Driver().Switch(0);
  EXPECT_THAT(SeenIn[0], Each(0.0f));
  EXPECT_THAT(SeenIn[1], Each(0.0f));

  Host.SetPreFillInBuffer(TBufferPreFill::bpfNoise);
  Driver().Switch(0);
  for (const TSingleArray& in : SeenIn) {
    EXPECT_THAT(in, Each(::testing::AllOf(::testing::Ge(-1.0f), ::testing::Lt(1.0f))));
    const auto [low, high] = std::minmax_element(in.begin(), in.end());
    EXPECT_LT(*low, -0.5f);
    EXPECT_GT(*high, 0.5f);
  }
  EXPECT_NE(SeenIn[0], SeenIn[1]);

  // A custom pre-fill without a generator keeps what the arrays held.
  Handler = [](TArrayOfSingleArray& in, TArrayOfSingleArray&) { in[0].assign(256, 0.25f); };
  Host.SetPreFillInBuffer(TBufferPreFill::bpfCustom);
  Driver().Switch(0);
  Handler = nullptr;
  Driver().Switch(0);
  EXPECT_THAT(SeenIn[0], Each(0.25f));
}

TEST_F(HostTest, BigEndianInputIsNotTouchedWhenPreFilled) {
  Script->DefaultType = ASIOSTInt32MSB;
  Host.SetDriverIndex(0);
  Host.SetActive(true);
  uint8_t* half = Driver().Half(true, 0, 0);
  half[0] = 0x12;
  half[1] = 0x34;
  Host.SetPreFillInBuffer(TBufferPreFill::bpfZero);
  Driver().Switch(0);
  EXPECT_EQ(half[0], 0x12);
  EXPECT_EQ(half[1], 0x34);
  Host.SetPreFillInBuffer(TBufferPreFill::bpfNone);
  Driver().Switch(0);
  EXPECT_EQ(half[0], Script->BufferFill); // reordered in place by the conversion
  EXPECT_EQ(half[3], 0x12);
}

namespace {
class TCountingGenerator : public TASIOGenerator {
public:
  std::vector<bool> Calls;
  void FillBlock(TArrayOfSingleArray& Buffers, bool IsOutput) override {
    Calls.push_back(IsOutput);
    for (TSingleArray& buffer : Buffers)
      std::fill_n(buffer.begin(), std::min<std::size_t>(BlockSize(), buffer.size()),
                  IsOutput ? -0.25f : 0.25f);
  }
};
} // namespace

TEST_F(HostTest, CustomGeneratorFillsBothSidesAndFollowsTheHost) {
  TCountingGenerator generator;
  Host.SetCustomGenerator(&generator);
  EXPECT_EQ(generator.BlockSize(), 0u); // the stored size, none yet
  FloatChannels();
  Host.SetDriverIndex(0);
  EXPECT_EQ(generator.BlockSize(), 256u);
  EXPECT_DOUBLE_EQ(generator.SampleRate(), 48000.0);
  Host.SetSampleRate(96000.0);
  EXPECT_DOUBLE_EQ(generator.SampleRate(), 96000.0);
  Host.SetPreFillInBuffer(TBufferPreFill::bpfCustom);
  Host.SetPreFillOutBuffer(TBufferPreFill::bpfCustom);
  Host.SetActive(true);
  Driver().Switch(0);
  EXPECT_THAT(generator.Calls, ElementsAre(false, true));
  EXPECT_THAT(SeenIn[1], Each(0.25f));
  EXPECT_THAT(SeenOut[1], Each(-0.25f));
}

TEST(ASIOGenerator, BaseWritesBlockSizeZerosAtMost) {
  TASIOGenerator generator;
  EXPECT_EQ(generator.BlockSize(), 2048u);
  EXPECT_DOUBLE_EQ(generator.SampleRate(), 44100.0);
  generator.SetBlockSize(3);
  TArrayOfSingleArray buffers{TSingleArray(5, 1.0f), TSingleArray(2, 1.0f)};
  generator.FillBlock(buffers, true);
  EXPECT_THAT(buffers[0], ElementsAre(0, 0, 0, 1, 1));
  EXPECT_THAT(buffers[1], ElementsAre(0, 0));
}

TEST_F(HostTest, LimitersActOnInputsBeforeAndOutputsAfterTheHandler) {
  struct TCase {
    TPreventClipping Mode;
    float In, Seen, Out, Played;
  };
  const TCase cases[] = {
      {TPreventClipping::pcNone, 1.5f, 1.5f, -2.0f, -2.0f},
      {TPreventClipping::pcDigital, 1.5f, 1.0f, -2.0f, -1.0f},
      {TPreventClipping::pcAnalog, 1.0f, 0.8f, 0.8f, 0.8f * 3.8f * 2.0f / (6.0f + 0.8f * 3.8f)},
  };
  FloatChannels();
  Host.SetDriverIndex(0);
  Host.SetActive(true);
  for (const TCase& c : cases) {
    Host.SetPreventClipping(c.Mode);
    FillInput(0, 0, c.In);
    Handler = [&](TArrayOfSingleArray&, TArrayOfSingleArray& out) { out[0].assign(256, c.Out); };
    Driver().Switch(0);
    const int mode = static_cast<int>(c.Mode);
    EXPECT_THAT(SeenIn[0], Each(::testing::FloatEq(c.Seen))) << mode;
    EXPECT_THAT(std::vector<float>(FloatHalf(false, 0, 0), FloatHalf(false, 0, 0) + 256),
                Each(::testing::FloatEq(c.Played)))
        << mode;
  }
}

TEST_F(HostTest, InputMonitoring) {
  Script->Inputs = Script->Outputs = 3;
  FloatChannels();
  Host.SetDriverIndex(0);
  Host.SetActive(true);
  for (int32_t i = 0; i < 3; ++i)
    FillInput(i, 0, 0.1f * static_cast<float>(i + 1));
  struct TCase {
    TInputMonitor Monitor;
    uint16_t InOffset, OutOffset;
    std::vector<float> Outputs; // first sample of each output seen by the handler
  };
  const std::vector<TCase> cases{
      {TInputMonitor::imDisabled, 0, 0, {0, 0, 0}},
      {TInputMonitor::imMono, 1, 2, {0, 0, 0.2f}},
      {TInputMonitor::imStereo, 0, 1, {0, 0.1f, 0.2f}},
      {TInputMonitor::imStereo, 0, 0, {0.1f, 0.2f, 0}},
      // On the last input only that channel has a partner.
      {TInputMonitor::imStereo, 2, 0, {0.3f, 0, 0}},
      {TInputMonitor::imAll, 2, 0, {0.1f, 0.2f, 0.3f}},
  };
  Host.SetPreFillOutBuffer(TBufferPreFill::bpfZero);
  for (const TCase& c : cases) {
    Host.SetInputChannelOffset(c.InOffset);
    Host.SetOutputChannelOffset(c.OutOffset);
    Host.SetInputMonitor(c.Monitor);
    Driver().Switch(0);
    for (std::size_t k = 0; k < 3; ++k)
      EXPECT_THAT(SeenOut[k], Each(c.Outputs[k])) << static_cast<int>(c.Monitor) << " out " << k;
  }
}

TEST_F(HostTest, TimeInformation) {
  Host.SetDriverIndex(0);
  Host.SetActive(true);
  // bufferSwitch: the host asks for the position itself.
  Script->SamplePosition = (int64_t{3} << 32) + 17;
  Driver().Switch(0);
  EXPECT_EQ(Host.ASIOTime().SamplePos(), (int64_t{3} << 32) + 17);
  EXPECT_EQ(Host.ASIOTime().Flags(),
            (TATFlags{TATFlag::atSystemTimeValid, TATFlag::atSamplePositionValid}));
  Script->SamplePositionResult = ASE_SPNotAdvancing;
  Driver().Switch(1);
  EXPECT_EQ(Host.ASIOTime().SamplePos(), 0);
  EXPECT_TRUE(Host.ASIOTime().Flags().Empty());
  // bufferSwitchTimeInfo: the driver's record is taken as it is.
  ASIOTime time{};
  time.timeInfo.samplePosition = Int64ToSamples(4096);
  time.timeInfo.sampleRate = 96000.0;
  time.timeInfo.flags = kSampleRateValid | kSpeedValid;
  EXPECT_EQ(Driver().SwitchWithTime(time, 0), nullptr);
  EXPECT_EQ(Host.ASIOTime().SamplePos(), 4096);
  EXPECT_DOUBLE_EQ(Host.ASIOTime().SampleRate(), 96000.0);
  EXPECT_EQ(Host.ASIOTime().Flags(), (TATFlags{TATFlag::atSampleRateValid, TATFlag::atSpeedValid}));
  EXPECT_THAT(Positions, ElementsAre((int64_t{3} << 32) + 17, 0, 4096));
  EXPECT_EQ(Switches, 3);
}

// --- the driver's requests --------------------------------------------------------------

TEST_F(HostTest, AsioMessageAnswers) {
  Host.SetDriverIndex(0);
  struct TCase {
    int32_t Selector, Value, Answer;
  };
  const TCase cases[] = {
      {kAsioSelectorSupported, 1, 0},
      {kAsioSelectorSupported, 2, 1},
      {kAsioSelectorSupported, 3, 1},
      {kAsioSelectorSupported, 4, 0},
      {kAsioSelectorSupported, 5, 1},
      {kAsioSelectorSupported, 6, 1},
      {kAsioSelectorSupported, 7, 1},
      {kAsioSelectorSupported, 8, 1},
      {kAsioSelectorSupported, 9, 0},
      {kAsioEngineVersion, 0, 2},
      {kAsioResyncRequest, 0, 0},
      {kAsioSupportsTimeInfo, 0, 1},
      {kAsioSupportsTimeCode, 0, 0},
      {99, 0, 0},
      {0, 0, 0},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(Driver().Message(c.Selector, c.Value), c.Answer) << c.Selector << "/" << c.Value;
  EXPECT_FALSE(Host.ServiceDriverRequests());
}

TEST_F(HostTest, ResetRequestsReloadTheSameDriverOnTheWindowThread) {
  for (int32_t selector : {kAsioResetRequest, kAsioBufferSizeChange}) {
    Script->PreferredSize = 256;
    Host.SetDriverIndex(-1);
    Host.SetDriverIndex(1);
    Host.SetActive(true);
    const int resets = Resets;
    const int created = Script->Created;
    Script->PreferredSize = 512;
    const std::size_t mark = Script->Calls.size();
    EXPECT_EQ(Driver().Message(selector, 0), 1);
    // Only recorded: nothing happens inside the driver's call.
    EXPECT_TRUE(CallsFrom(mark).empty());
    EXPECT_EQ(Resets, resets);
    EXPECT_TRUE(Host.ServiceDriverRequests());
    const auto calls = CallsFrom(mark);
    EXPECT_EQ(calls.front(), "stop") << selector;
    EXPECT_EQ(Count(calls, "disposeBuffers"), 1u);
    EXPECT_EQ(Count(calls, "init"), 1u);
    EXPECT_EQ(Count(calls, "createBuffers"), 1u);
    EXPECT_EQ(calls.back(), "start");
    EXPECT_EQ(Script->Created, created + 1);
    EXPECT_EQ(Script->Live.size(), 1u);
    EXPECT_EQ(Host.DriverIndex(), 1);
    EXPECT_TRUE(Host.Active());
    EXPECT_EQ(Host.BufferSize(), 512);
    EXPECT_EQ(Resets, resets + 1);
    EXPECT_FALSE(Host.ServiceDriverRequests());
  }
}

TEST_F(HostTest, AnInactiveHostStaysInactiveAfterAReset) {
  Host.SetDriverIndex(0);
  Driver().Message(kAsioResetRequest, 0);
  Host.ServiceDriverRequests();
  EXPECT_FALSE(Host.Active());
  EXPECT_EQ(Count(Script->Calls, "start"), 0u);
  EXPECT_EQ(Resets, 1);
}

TEST_F(HostTest, LatencyChangeIsRefreshedOnTheWindowThread) {
  Host.SetDriverIndex(0);
  Host.SetActive(true);
  const int changes = LatencyChanged;
  Script->InputLatency = 300;
  Script->OutputLatency = 400;
  EXPECT_EQ(Driver().Message(kAsioLatenciesChanged, 0), 1);
  EXPECT_EQ(Host.InputLatency(), 100);
  EXPECT_TRUE(Host.ServiceDriverRequests());
  EXPECT_EQ(Host.InputLatency(), 300);
  EXPECT_EQ(Host.OutputLatency(), 400);
  EXPECT_EQ(LatencyChanged, changes + 1);
  EXPECT_TRUE(Host.Active());
  EXPECT_EQ(Resets, 0);
}

TEST_F(HostTest, NegativeLatenciesCountAsZeroWithAWarning) {
  struct TCase {
    int32_t In, Out;
    int32_t TakenIn, TakenOut;
    const char* Warning; // empty: none
  };
  // PortAudio's JACK devices under PipeWire report -1024 and -960.
  const TCase cases[] = {
      {-1024, -960, 0, 0, "negative latency (input -1024, output -960 samples)"},
      {-1, 50, 0, 50, "negative latency (input -1, output 50 samples)"},
      {0, 0, 0, 0, ""},
      {100, 200, 100, 200, ""},
  };
  for (const TCase& c : cases) {
    Script->InputLatency = c.In;
    Script->OutputLatency = c.Out;
    // At load, and when the driver says its latencies changed.
    Host.SetDriverIndex(-1);
    Host.SetDriverIndex(0);
    for (int when = 0; when < 2; ++when) {
      EXPECT_EQ(Host.InputLatency(), c.TakenIn) << c.In << " " << when;
      EXPECT_EQ(Host.OutputLatency(), c.TakenOut) << c.Out << " " << when;
      if (*c.Warning == '\0') {
        EXPECT_EQ(Host.LatencyWarning(), "") << c.In << " " << when;
      } else {
        EXPECT_THAT(Host.LatencyWarning(), ::testing::HasSubstr(c.Warning)) << when;
        EXPECT_THAT(Host.LatencyWarning(), ::testing::HasSubstr("zezavo-cli latency"));
      }
      Driver().Message(kAsioLatenciesChanged, 0);
      Host.ServiceDriverRequests();
    }
  }
}

TEST_F(HostTest, SampleRateChangeOnlySignals) {
  Host.SetDriverIndex(0);
  Host.SetActive(true);
  Driver().RateChanged(96000.0);
  EXPECT_EQ(RateChanges, 0);
  EXPECT_TRUE(Host.ServiceDriverRequests());
  EXPECT_EQ(RateChanges, 1);
  EXPECT_DOUBLE_EQ(Host.SampleRate(), 48000.0);
}

TEST_F(HostTest, RequestsOfAReplacedDriverAreVoid) {
  Host.SetDriverIndex(0);
  Driver().Message(kAsioResetRequest, 0);
  Host.SetDriverIndex(2);
  EXPECT_FALSE(Host.ServiceDriverRequests());
  EXPECT_EQ(Resets, 0);
}

// --- more hosts, other properties ------------------------------------------------------------

// Each driver calls back the host that created its buffers, whichever host
// came last.
TEST_F(HostTest, EachHostReceivesItsOwnDriversCallbacks) {
  Host.SetDriverIndex(0);
  Host.SetActive(true);
  TFaultDriver& first = Driver();
  TASIOHost second;
  int secondSwitches = 0;
  second.OnBufferSwitch = [&](TASIOHost* sender, TArrayOfSingleArray&, TArrayOfSingleArray&) {
    EXPECT_EQ(sender, &second);
    ++secondSwitches;
  };
  second.SetDriverIndex(1);
  second.SetActive(true);
  first.Switch(0);
  EXPECT_EQ(Switches, 1);
  EXPECT_EQ(secondSwitches, 0);
  Driver().Switch(0);
  Driver().Switch(1);
  EXPECT_EQ(Switches, 1);
  EXPECT_EQ(secondSwitches, 2);
}

TEST_F(HostTest, ControlPanelAndConvertOptimizations) {
  Host.SetDriverIndex(0);
  Host.OpenControlPanel();
  EXPECT_EQ(Count(Script->Calls, "controlPanel"), 1u);
  EXPECT_EQ(Host.ConvertOptimizations(),
            (TConvertOptimizations{TConvertOptimization::coSSE, TConvertOptimization::co3DNow}));
  Host.SetConvertOptimizations({});
  EXPECT_EQ(OutputConversionFor(ASIOSTInt32LSB), PlainConversionSet().Output[ASIOSTInt32LSB]);
  EXPECT_EQ(Host.ConvertOptimizations(), TConvertOptimizations{});
  Host.SetConvertOptimizations({TConvertOptimization::coSSE});
  if (ConversionProcessorClass() == TProcessorClass::cpSSE) {
    EXPECT_EQ(OutputConversionFor(ASIOSTInt32LSB), SSEConversionSet().Output[ASIOSTInt32LSB]);
  }
}

TEST_F(HostTest, DestructionStopsAndReleasesTheDriver) {
  Host.SetDriverIndex(0);
  Host.SetActive(true);
  int destroyed = 0;
  Host.OnDestroy = [&](TASIOHost*) {
    ++destroyed;
    EXPECT_EQ(Script->Destroyed, 0);
  };
  const std::size_t mark = Script->Calls.size();
  Owned.reset();
  EXPECT_EQ(destroyed, 1);
  EXPECT_THAT(CallsFrom(mark), ElementsAre("stop", "disposeBuffers"));
  EXPECT_EQ(Script->Destroyed, 1);
}

TEST(ASIOHost, OnCreateRunsAtTheEndOfConstruction) {
  int created = 0;
  TASIOHost host([&](TASIOHost* sender) {
    ++created;
    EXPECT_FALSE(sender->DriverList().empty());
  });
  EXPECT_EQ(created, 1);
}
