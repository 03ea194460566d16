// A record's comment read back into its items: each value as the record
// held it, also where a value has "; " or ": " of its own.
#include <gtest/gtest.h>

#include <map>

#include "measurement/MeasurementRecord.h"
#include "measurement/ProvenanceItems.h"

namespace {
std::map<std::string, std::string> ItemsOf(const std::string& Comment) {
  std::map<std::string, std::string> items;
  for (const TProvenanceItem& item : ProvenanceItems(Comment))
    EXPECT_TRUE(items.emplace(item.Key, item.Value).second) << "twice: " << item.Key;
  return items;
}

TEST(ProvenanceItems, ReadsBackWhatTheRecordWrote) {
  TMeasurementRecord record;
  record.Setup = {"Log. Sweep", "Simulated Loopback", "Out 1", {"Mic: left", "Mic; right"}};
  record.ExcitationLength = 65536;
  record.Repetitions = 4;
  record.SampleRate = 48000;
  record.Inputs = {0, 1};
  record.InputLatency = 288;
  record.Gear = "/gear/a; b: c.wav";
  record.NormalizationFactor = 2.5;
  record.Warnings = {{0, TQualityProblem::qpClipped, "Input 0 clipped; lower the level.", {}},
                     {1, TQualityProblem::qpLowInr, "Input 1: INR 20 dB.", {}}};
  const std::map<std::string, std::string> items = ItemsOf(ProvenanceComment(record));
  const std::map<std::string, std::string> expected{
      {"Repetitions", "4"},
      {"Rate", "48000 Hz"},
      {"Gear", "/gear/a; b: c.wav"},
      {"Normalization", "2.5"},
      {"Mic cal", "none"},
      {"Input full scale", "none"},
      {"Warnings", "Input 0 clipped; lower the level. Input 1: INR 20 dB."}};
  for (const auto& [key, value] : expected) {
    ASSERT_TRUE(items.count(key)) << key;
    EXPECT_EQ(items.at(key), value) << key;
  }
  EXPECT_EQ(items.at("Excitation").rfind("Log. Sweep, 65536", 0), 0u) << items.at("Excitation");
  EXPECT_NE(items.at("Inputs").find("Mic; right"), std::string::npos) << items.at("Inputs");
  EXPECT_EQ(items.count(""), 0u);
}

TEST(ProvenanceItems, TextWithoutKeysIsOneItem) {
  struct TCase {
    std::string Comment;
    std::vector<std::pair<std::string, std::string>> Items;
  };
  const TCase cases[] = {
      {"", {}},
      {"made by hand", {{"", "made by hand"}}},
      {"note; Rate: 44100 Hz", {{"", "note"}, {"Rate", "44100 Hz"}}},
      {"Rate: 1; lower: 2; Two Words Here Now And: 3",
       {{"Rate", "1; lower: 2; Two Words Here Now And: 3"}}},
  };
  for (const TCase& c : cases) {
    const std::vector<TProvenanceItem> items = ProvenanceItems(c.Comment);
    ASSERT_EQ(items.size(), c.Items.size()) << c.Comment;
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].Key, c.Items[i].first) << c.Comment;
      EXPECT_EQ(items[i].Value, c.Items[i].second) << c.Comment;
    }
  }
}
} // namespace
