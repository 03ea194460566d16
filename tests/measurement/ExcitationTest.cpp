#include "measurement/Excitation.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "signal/Generators.h"
#include "signal/RandomGenerator.h"
#include "signal/SweepParameters.h"
#include "signal/SyncSweep.h"
#include "support/SndfileOracle.h"

namespace {
// A container of one channel, as the window's excitation container.
struct TOneChannel : TTimeDomain {
  TOneChannel() { Channels().Add(); }
};

TSingleArray Samples(const TTimeDomain& Domain) {
  const TSingleArray& data = Domain.Channels().Items(0).ChannelData;
  return {data.begin(), data.begin() + Domain.MaximumTime()};
}

class ExcitationFile : public ::testing::Test {
protected:
  ExcitationFile() { std::filesystem::create_directories(FFolder); }
  ~ExcitationFile() override { std::filesystem::remove_all(FFolder); }
  std::filesystem::path Path(const char* Name) const { return FFolder / Name; }

private:
  std::filesystem::path FFolder =
      std::filesystem::temp_directory_path() /
      ("zezavo-excitation-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
       "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
};
} // namespace

TEST(Excitation, CaptionsAreTheTypeListInItsOrder) {
  std::vector<std::string> captions;
  for (int type = 0; type < kExcitationTypeCount; ++type)
    captions.push_back(ExcitationTypeCaption(static_cast<TExcitationType>(type)));
  EXPECT_THAT(captions, ::testing::ElementsAre("Log. Sweep", "Lin. Sweep", "MLS Noise",
                                               "Random Noise", "File", "Sync. Sweep", "STIPA"));
}

// Each type is its generator over Size samples, the sweeps from 20 Hz (as a
// fraction of the rate, in 32 bits) to half the rate; the noises continue the
// shared random generator.
TEST(Excitation, EachTypeIsItsGenerator) {
  struct Case {
    TExcitationType Type;
    double Rate;
    void (*Sweep)(TTimeDomainChannel&, float, float);
    void (*Noise)(TTimeDomainChannel&);
  };
  const Case cases[] = {
      {TExcitationType::etLogSweep, 44100, GenerateLogSweep, nullptr},
      {TExcitationType::etLogSweep, 96000, GenerateLogSweep, nullptr},
      {TExcitationType::etLinearSweep, 48000, GenerateLinearSweep, nullptr},
      {TExcitationType::etMLSNoise, 44100, nullptr, GenerateSignNoise},
      {TExcitationType::etRandomNoise, 44100, nullptr, GenerateNoise},
  };
  for (const Case& c : cases) {
    constexpr TFrame kSize = 3000;
    TOneChannel expected;
    expected.SetMaximumTime(kSize);
    SetRandSeed(17);
    if (c.Sweep)
      c.Sweep(expected.Channels().Items(0), static_cast<float>(20.0 / c.Rate), 0.5f);
    else
      c.Noise(expected.Channels().Items(0));

    TOneChannel actual;
    SetRandSeed(17);
    EXPECT_FALSE(GenerateExcitation(actual, c.Type, kSize, "ignored.wav", c.Rate));
    EXPECT_EQ(actual.MaximumTime(), kSize);
    EXPECT_EQ(Samples(actual), Samples(expected)) << ExcitationTypeCaption(c.Type) << " " << c.Rate;
  }
}

// The synchronized sweep plays the nearest length with a whole number of
// periods of its start frequency per rate constant, within the cap.
TEST(Excitation, TheSynchronizedSweepTakesTheNearestSynchronizedLength) {
  struct Case {
    TFrame Size;
    double Rate;
  };
  for (const Case& c :
       {Case{65536, 44100}, Case{1000, 48000}, Case{kMaximumExcitationLength, 48000},
        Case{kMaximumExcitationLength, 96000}}) {
    const TFrame length = ExcitationLength(TExcitationType::etSyncSweep, c.Size, c.Rate);
    EXPECT_LE(length, kMaximumExcitationLength);
    const TSweepParameters sweep = LogSweepParameters(length, c.Rate);
    EXPECT_NEAR(sweep.Periods(), std::round(sweep.Periods()), 1e-3) << c.Size << " " << c.Rate;
    if (SyncSweepLength(c.Size, c.Rate) <= kMaximumExcitationLength)
      EXPECT_EQ(length, SyncSweepLength(c.Size, c.Rate));
    else
      EXPECT_EQ(length, SyncSweepLengthAtMost(kMaximumExcitationLength, c.Rate));
    if (length > TFrame{1} << 20) continue; // the samples of a short one suffice

    TOneChannel expected;
    expected.SetMaximumTime(length);
    GenerateSyncSweep(expected.Channels().Items(0), c.Rate);
    TOneChannel actual;
    GenerateExcitation(actual, TExcitationType::etSyncSweep, c.Size, {}, c.Rate);
    EXPECT_EQ(Samples(actual), Samples(expected)) << c.Size << " " << c.Rate;
  }
  EXPECT_EQ(ExcitationLength(TExcitationType::etLogSweep, 1000, 48000), 1000);
}

TEST(Excitation, ASizeOutOfRangeIsRefusedAndChangesNothing) {
  for (const TFrame size : {TFrame{0}, TFrame{-1}, kMaximumExcitationLength + 1}) {
    TOneChannel domain;
    domain.SetMaximumTime(10);
    EXPECT_THROW(GenerateExcitation(domain, TExcitationType::etLogSweep, size, {}, 44100),
                 std::invalid_argument)
        << size;
    EXPECT_EQ(domain.MaximumTime(), 10u);
  }
}

// "File" keeps the first channel of every frame; the rate is ignored.
TEST_F(ExcitationFile, AFileGivesItsFirstChannel) {
  ASSERT_TRUE(
      WriteWithSndfile(Path("stereo.wav"), {0.5f, -1.0f, -0.25f, 1.0f, 0.125f, 0.0f}, 2, 8000));
  TOneChannel domain;
  EXPECT_TRUE(GenerateExcitation(domain, TExcitationType::etFile, 99, Path("stereo.wav"), 44100));
  EXPECT_EQ(Samples(domain), (TSingleArray{0.5f, -0.25f, 0.125f}));
}

// No such file (or a name still being typed) plays a unit impulse.
TEST_F(ExcitationFile, NoFileGivesTheUnitImpulse) {
  for (const std::string& name : {std::string(), Path("missing.wav").string()}) {
    TOneChannel domain;
    domain.SetMaximumTime(200);
    domain.Channels().Items(0).ChannelData.assign(200, 0.5f);
    EXPECT_FALSE(GenerateExcitation(domain, TExcitationType::etFile, 0, name, 44100));
    TSingleArray impulse(static_cast<std::size_t>(kImpulseExcitationLength), 0.0f);
    impulse[0] = 1.0f;
    EXPECT_EQ(Samples(domain), impulse) << name;
  }
}

// The reader's error names the file, and the excitation stays as it was; a
// file longer than an excitation may be is refused before its samples are
// read.
TEST_F(ExcitationFile, AnUnusableFileIsRefusedAndChangesNothing) {
  std::ofstream(Path("garbage.wav"), std::ios::binary) << "RIFF....WAVEjunkjunkjunk";
  std::vector<float> longOne(static_cast<std::size_t>(kMaximumExcitationLength) + 1, 0.0f);
  ASSERT_TRUE(WriteWithSndfile(Path("long.wav"), longOne, 1, 44100, SF_FORMAT_PCM_U8));
  longOne.clear();
  longOne.shrink_to_fit();
  for (const char* name : {"garbage.wav", "long.wav"}) {
    TOneChannel domain;
    domain.SetMaximumTime(5);
    domain.Channels().Items(0).ChannelData.assign(5, 0.5f);
    try {
      GenerateExcitation(domain, TExcitationType::etFile, 0, Path(name), 44100);
      ADD_FAILURE() << name << " was read";
    } catch (const std::exception& error) {
      EXPECT_THAT(error.what(), ::testing::HasSubstr('"' + Path(name).string() + '"'));
    }
    EXPECT_EQ(Samples(domain), TSingleArray(5, 0.5f)) << name;
  }
}
