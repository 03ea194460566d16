// The failures that advise changing a setting carry it as a setting and a
// change, and their own text words it without any front end's caption.
#include <set>

#include <gtest/gtest.h>

#include "AdvisingFailures.h"

namespace {
std::string Marked(const TSettingAdvice& Advice) {
  return std::string(Advice.Change == TSettingChange::scRaise ? "<raise " : "<lower ") +
         (Advice.Setting == TMeasurementSetting::msMaximumLength ? "max>" : "?>");
}
} // namespace

TEST(MeasurementError, AdviceIsASettingAndAChange) {
  const struct {
    TMeasurementErrorCode Code;
    TSettingChange Change;
    const char* Neutral;
    const char* Marked;
  } expected[] = {
      {TMeasurementErrorCode::meLimitBelowExcitation, TSettingChange::scRaise,
       "The maximum length (44100 samples) is shorter than the excitation (65536 samples): raise "
       "the maximum length or set it to 0.",
       "The maximum length (44100 samples) is shorter than the excitation (65536 samples): "
       "<raise max> or set it to 0."},
      {TMeasurementErrorCode::meRecordingTooLong, TSettingChange::scLower,
       "The recording is too long to deconvolve (1073741824 samples): set a shorter maximum "
       "length.",
       "The recording is too long to deconvolve (1073741824 samples): <lower max>."},
  };
  const std::vector<TAdvisingFailure> failures = AdvisingFailures();
  ASSERT_EQ(failures.size(), std::size(expected));
  for (std::size_t i = 0; i < failures.size(); ++i) {
    const EMeasurementError& error = failures[i].Error;
    SCOPED_TRACE(failures[i].Name);
    EXPECT_EQ(error.Code(), expected[i].Code);
    EXPECT_EQ(error.Advice().Setting, TMeasurementSetting::msMaximumLength);
    EXPECT_EQ(error.Advice().Change, expected[i].Change);
    EXPECT_STREQ(error.what(), expected[i].Neutral);
    EXPECT_EQ(error.Rendered(Marked), expected[i].Marked);
  }
}

// The gate's advice too: the warning's own text is neutral.
TEST(MeasurementError, TheUnfinishedWarningAdvisesARaise) {
  const TQualityWarning warning = UnfinishedWarning();
  ASSERT_EQ(warning.Problem, TQualityProblem::qpUnfinished);
  EXPECT_EQ(warning.Advised.Advice.Setting, TMeasurementSetting::msMaximumLength);
  EXPECT_EQ(warning.Advised.Advice.Change, TSettingChange::scRaise);
  EXPECT_EQ(warning.Text, "Input 2's response ends 10.5 dB above its noise (10.0 dB at most): it "
                          "was cut before its sound had died away. Raise the maximum length (or "
                          "set it to 0) and measure again.");
  // Capitalised where it begins the sentence.
  EXPECT_EQ(warning.Advised.Rendered(Marked).substr(warning.Advised.Before.size(), 12),
            "<raise max> ");
}

// A message without advice renders as it stands, whatever the front end.
TEST(MeasurementError, AMessageWithoutAdviceStaysAsItIs) {
  const EMeasurementError error(TMeasurementErrorCode::meWrongIrSize, "Wrong IR Size: 0");
  EXPECT_EQ(error.Rendered(Marked), "Wrong IR Size: 0");
  EXPECT_EQ(error.Advice().Setting, TMeasurementSetting::msNone);
}

// Every code has a text of its own.
TEST(MeasurementError, EachCodeHasItsOwnText) {
  std::set<std::string> texts;
  const auto last = static_cast<int>(TMeasurementErrorCode::meSweepRange);
  for (int code = 0; code <= last; ++code) {
    const std::string text = MeasurementErrorText(static_cast<TMeasurementErrorCode>(code));
    EXPECT_EQ(text.find("Unknown"), std::string::npos) << code;
    EXPECT_TRUE(texts.insert(text).second) << code << ": " << text;
  }
}
