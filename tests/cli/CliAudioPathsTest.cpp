// Measurements through real audio servers, as a user runs them: a private
// jackd (dummy backend, its loopback ports) and a private PipeWire (a null
// Audio/Duplex node, through pw-jack), both at 48 kHz with 1024-sample
// periods, so that a loop-back returns one period later. libsndfile reads
// the results.
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CliProcess.h"
#include "CliTestSupport.h"
#include "PipeWireTestServer.h"
#include "asio/JackTestServer.h"

using ::testing::HasSubstr;
using namespace std::chrono_literals;

namespace {
constexpr int32_t kPeriod = 1024;
constexpr auto kHangBound = 90s;

// What a test needs of a server: how to run zezavo-cli on it, the ports of
// its two loops, and how to change its buffer size as another client would.
struct TServerPath {
  std::vector<std::string> Prefix, Environment;
  std::string In[2], Out[2];
  std::function<void(int32_t)> SetBufferSize;
  std::function<std::string()> Log;
};

class TServerUnderTest {
public:
  virtual ~TServerUnderTest() = default;
  virtual bool Ready() const = 0;
  virtual TServerPath Path() = 0;
};

class TJackd : public TServerUnderTest {
public:
  bool Ready() const override { return FServer.Ready(); }
  TServerPath Path() override {
    return {{},
            {"JACK_DEFAULT_SERVER=" + FServer.Name()},
            {"loopback:capture_1", "loopback:capture_2"},
            {"loopback:playback_1", "loopback:playback_2"},
            [this](int32_t Size) {
              TJackTestClient client(FServer.Name());
              ASSERT_TRUE(client.Open());
              ASSERT_EQ(jack_set_buffer_size(client.Client(), static_cast<jack_nframes_t>(Size)),
                        0);
            },
            [this] {
              std::ifstream in(FServer.Log());
              return std::string(std::istreambuf_iterator<char>(in), {});
            }};
  }

private:
  TJackTestServer FServer{kPeriod, "paths"};
};

// zezavo-cli through PipeWire's JACK; the sanitizer build ignores what
// PipeWire's own libraries leak.
TServerPath PipeWireClient() {
  TServerPath path;
  path.Prefix = {"pw-jack"};
  path.Environment = {std::string("LSAN_OPTIONS=suppressions=") + ZEZAVO_PIPEWIRE_LEAKS};
  return path;
}

class TPipeWire : public TServerUnderTest {
public:
  bool Ready() const override { return FServer.Ready(); }
  TServerPath Path() override {
    return {PipeWireClient().Prefix,
            PipeWireClient().Environment,
            {"zezavo-loop:capture_FL", "zezavo-loop:capture_FR"},
            {"zezavo-loop:playback_FL", "zezavo-loop:playback_FR"},
            [](int32_t Size) {
              TPipeWireTestServer::Command("pw-metadata -n settings 0 clock.force-quantum " +
                                           std::to_string(Size));
            },
            [this] { return FServer.Logs(); }};
  }

private:
  TPipeWireTestServer FServer;
};

// Runs zezavo-cli on the server to its end, again when an xrun spoiled it
// or the server answered too late.
struct TRun {
  int Code;
  std::string Out, Err;
};
TRun RunOn(const TServerPath& Path, const std::vector<std::string>& Args,
           const TScratchFolder& Folder) {
  TRun run;
  for (int attempt = 1; attempt <= kXrunAttempts; ++attempt) {
    TCliProcess cli(Args, Folder.Path(), Path.Environment, Path.Prefix);
    const int code = cli.Wait(kHangBound);
    run = {code, cli.Out(), cli.Err()};
    if (!(code == 1 && (SpoiledByXrun(run.Err) || ServerAnsweredLate(run.Err)))) break;
  }
  return run;
}

std::vector<std::string> Through(const TServerPath& Path, int Loop, std::vector<std::string> Args) {
  std::vector<std::string> args{Args.front(),  "--driver",      "JACK",        "--connect-in",
                                Path.In[Loop], "--connect-out", Path.Out[Loop]};
  if (Loop > 0)
    args.insert(args.end(), {"--input", std::to_string(Loop), "--output", std::to_string(Loop)});
  args.insert(args.end(), Args.begin() + 1, Args.end());
  return args;
}
} // namespace

class CliAudioPaths : public ::testing::TestWithParam<std::string> {
protected:
  void SetUp() override {
    if (GetParam() == "Jackd")
      FServer = std::make_unique<TJackd>();
    else
      FServer = std::make_unique<TPipeWire>();
    FPath = FServer->Path();
    ASSERT_TRUE(FServer->Ready()) << FPath.Log();
  }
  std::unique_ptr<TServerUnderTest> FServer;
  TServerPath FPath;
  TScratchFolder FFolder;
};

TEST_P(CliAudioPaths, LoopBackGivesOneTapAtOnePeriodAndEndsOnceTheSoundHasDied) {
  // As the README has users do: the latency probe first (jackd's reported
  // latencies add up to three periods, PipeWire's to none), then the
  // measurement with the additional latency it prints.
  const TRun probe = RunOn(FPath, Through(FPath, 0, {"latency"}), FFolder);
  ASSERT_EQ(probe.Code, 0) << probe.Err;
  EXPECT_THAT(probe.Out, HasSubstr("measured 1024 samples"));
  const std::string additional =
      probe.Out.substr(probe.Out.find("additional ") + 11,
                       probe.Out.find(" samples", probe.Out.find("additional ")) -
                           probe.Out.find("additional ") - 11);
  const TRun run = RunOn(FPath,
                         Through(FPath, 0,
                                 {"measure", "--noise-floor", "1", "--no-normalize", "--bits", "32",
                                  "--latency", additional, "ir.wav"}),
                         FFolder);
  ASSERT_EQ(run.Code, 0) << run.Err;
  // A digital loop: no noise at all.
  EXPECT_THAT(run.Err, HasSubstr("RMS: -INFdB Peak: -INFdB"));
  const TSound ir = ReadWithSndfile(FFolder / "ir.wav");
  ASSERT_EQ(ir.Channels, 1);
  ASSERT_GT(ir.Frames(), 0u);
  std::size_t peak = 0;
  for (std::size_t i = 0; i < ir.Frames(); ++i)
    if (std::fabs(ir.Samples[i]) > std::fabs(ir.Samples[peak])) peak = i;
  EXPECT_EQ(peak, 0u) << "aligned by the round trip of one period";
  EXPECT_NEAR(ir.Samples[peak], 1.0f, 0.01f) << "the loop copies samples unchanged";
  float others = 0.0f;
  for (std::size_t i = 0; i < ir.Frames(); ++i)
    if (i != peak) others = std::max(others, std::fabs(ir.Samples[i]));
  EXPECT_LT(20.0 * std::log10(others / std::fabs(ir.Samples[peak])), -80.0);
  // Ended at the -144 dB floor, some 166,000 samples after the sweep, not
  // at the 20 s maximum (960,000 samples).
  EXPECT_LT(ir.Frames(), 65536u + 2u * kPeriod + 180000u);
}

TEST_P(CliAudioPaths, LatencyProbeFindsOnePeriodOnEitherLoop) {
  for (int loop : {0, 1}) {
    const TRun run = RunOn(FPath, Through(FPath, loop, {"latency"}), FFolder);
    ASSERT_EQ(run.Code, 0) << loop << ": " << run.Err;
    EXPECT_THAT(run.Out, HasSubstr("measured 1024 samples")) << loop;
  }
}

TEST_P(CliAudioPaths, ABufferSizeChangeDuringATakeIsReportedAndNothingSaved) {
  for (int attempt = 1; attempt <= kXrunAttempts; ++attempt) {
    // A sweep of 5.5 s, so the change comes while it plays.
    TCliProcess cli(
        Through(FPath, 0, {"measure", "--noise-floor", "0", "--size", "262144", "ir.wav"}),
        FFolder.Path(), FPath.Environment, FPath.Prefix);
    ASSERT_TRUE(cli.WaitForErr("Repetition: 1", 30s)) << cli.Err();
    std::this_thread::sleep_for(500ms);
    if (SpoiledByXrun(cli.Err()) && attempt < kXrunAttempts) continue;
    FPath.SetBufferSize(256);
    const int code = cli.Wait(kHangBound);
    EXPECT_EQ(code, 1) << cli.Err();
    EXPECT_THAT(cli.Err(), HasSubstr("changed its buffer size during the measurement (from 1024 "
                                     "to 256 samples)"));
    EXPECT_EQ(cli.Out(), "");
    EXPECT_FALSE(std::filesystem::exists(FFolder / "ir.wav"));
    return;
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, CliAudioPaths, ::testing::Values("Jackd", "PipeWire"),
                         [](const auto& Info) { return Info.param; });

class CliPipeWire : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(FServer.Ready()) << FServer.Logs(); }
  TPipeWireTestServer FServer;
  TScratchFolder FFolder;
};

TEST_F(CliPipeWire, JackOffersAChannelPerPortWithoutPhysicalPorts) {
  const TRun run = RunOn(PipeWireClient(), {"drivers"}, FFolder);
  ASSERT_EQ(run.Code, 0) << run.Err;
  const std::string jack = run.Out.substr(run.Out.find("  JACK\n"));
  EXPECT_THAT(jack, HasSubstr("input  1  in_2 (not connected)"));
  EXPECT_THAT(jack, HasSubstr("output 1  out_2 (not connected)"));
}

TEST_F(CliPipeWire, PortAudiosNegativeLatenciesCountAsZeroWithAWarning) {
  const TRun run = RunOn(
      PipeWireClient(), {"latency", "--driver", "JACK Audio Connection Kit: zezavo-loop"}, FFolder);
  EXPECT_THAT(run.Err, HasSubstr("reported a negative latency (input -1024, output -960 samples)"));
  EXPECT_THAT(run.Err, HasSubstr("zezavo-cli latency"));
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_THAT(run.Out, HasSubstr("reported 0 samples"));
}
