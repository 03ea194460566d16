// A result's record read back: the noise floor ProvenanceComment writes
// (to 0.1 dB) comes back as the levels it was made of, in dB SPL or dBFS as
// the input's full scale was known; the STI's bands from it; and the STIPA
// recording a record names, only when it was not deconvolved.
#include <cmath>

#include <gtest/gtest.h>

#include "measurement/MeasurementRecord.h"
#include "measurement/RecordedNoiseFloor.h"

namespace {
TMeasurementRecord RecordWithNoise(std::optional<double> FullScale) {
  TMeasurementRecord record;
  record.Setup.Excitation = "Log. Sweep";
  record.InputFullScaleDbSpl = FullScale;
  TNoiseLevels levels;
  levels.LAeqDB = 38.26;
  const char* labels[] = {"31.5", "63", "125", "250", "500", "1k", "2k", "4k", "8k", "16k"};
  const double hz[] = {31.5, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
  for (int k = 0; k < 10; ++k)
    levels.Octaves.push_back(
        {hz[k], labels[k], k == 9 ? std::nullopt : std::optional<double>(61.04 - 5 * k)});
  record.NoiseFloor = levels;
  return record;
}
} // namespace

TEST(RecordedNoiseFloor, ReadsWhatTheRecordWrote) {
  for (const std::optional<double> fullScale :
       {std::optional<double>(110.0), std::optional<double>()}) {
    SCOPED_TRACE(fullScale.has_value());
    const std::string comment = ProvenanceComment(RecordWithNoise(fullScale));
    const std::optional<TRecordedNoiseFloor> read = RecordedNoiseFloorOf(comment);
    ASSERT_TRUE(read) << comment;
    EXPECT_EQ(read->Spl, fullScale.has_value());
    EXPECT_NEAR(read->Levels.LAeqDB, 38.3, 1e-9);
    ASSERT_EQ(read->Levels.Octaves.size(), 10u);
    EXPECT_EQ(read->Levels.Octaves[5].Label, "1k");
    EXPECT_EQ(read->Levels.Octaves[5].CenterHz, 1000);
    EXPECT_NEAR(*read->Levels.Octaves[5].LeqDB, 36.0, 1e-9);
    EXPECT_FALSE(read->Levels.Octaves[9].LeqDB);
    std::string why;
    const std::optional<TStiBandValues> bands = RecordedNoiseBandsOf(comment, why);
    if (!fullScale) {
      EXPECT_FALSE(bands);
      EXPECT_NE(why.find("dBFS"), std::string::npos) << why;
      continue;
    }
    ASSERT_TRUE(bands) << why;
    for (int k = 0; k < kStiBands; ++k)
      EXPECT_NEAR((*bands)[k], std::round((61.04 - 5 * (k + 2)) * 10) / 10, 1e-9) << k;
  }
  TMeasurementRecord none;
  std::string why;
  EXPECT_FALSE(RecordedNoiseFloorOf(ProvenanceComment(none)));
  EXPECT_FALSE(RecordedNoiseBandsOf(ProvenanceComment(none), why));
  EXPECT_TRUE(why.empty());
  EXPECT_FALSE(RecordedNoiseFloorOf("Noise floor: LAeq x dB SPL, octaves 125 Hz 40"));
}

TEST(RecordedNoiseFloor, StipaRecordingsByTheirRecord) {
  struct TCase {
    const char* Excitation;
    bool Deconvolved;
    std::optional<TFrame> Frames;
  };
  for (const TCase& c : {TCase{"STIPA", false, 864000}, TCase{"STIPA", true, std::nullopt},
                         TCase{"Log. Sweep", false, std::nullopt}}) {
    SCOPED_TRACE(std::string(c.Excitation) + (c.Deconvolved ? " deconvolved" : ""));
    TMeasurementRecord record;
    record.Setup.Excitation = c.Excitation;
    record.ExcitationLength = 864000;
    record.Deconvolved = c.Deconvolved;
    EXPECT_EQ(RecordedStipaFrames(ProvenanceComment(record)), c.Frames);
  }
  EXPECT_FALSE(RecordedStipaFrames(""));
}
