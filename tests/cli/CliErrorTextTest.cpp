// The command line words a failure in its own terms: advice on a setting
// names its option, and the kinds whose text does not say what to do get a
// line that does, naming the file.
#include "cli/CliErrorText.h"

#include <set>

#include <gtest/gtest.h>

#include "cli/CliErrors.h"
#include "measurement/AdvisingFailures.h"

TEST(CliErrorText, AdviceNamesTheOption) {
  const std::vector<std::string> expected = {
      "The maximum length (44100 samples) is shorter than the excitation (65536 samples): raise "
      "--max-length or set it to 0.",
      "The recording is too long to deconvolve (1073741824 samples): lower --max-length."};
  const std::vector<TAdvisingFailure> failures = AdvisingFailures();
  ASSERT_EQ(failures.size(), expected.size());
  for (std::size_t i = 0; i < failures.size(); ++i) {
    SCOPED_TRACE(failures[i].Name);
    EXPECT_EQ(CliErrorText(failures[i].Error), expected[i]);
    EXPECT_EQ(CliErrorText(failures[i].Error).find("Max. Length"), std::string::npos);
  }
}

TEST(CliErrorText, EachAdviceNamesTheOption) {
  const struct {
    TSettingAdvice Advice;
    const char* Words;
  } cases[] = {
      {{TMeasurementSetting::msMaximumLength, TSettingChange::scRaise}, "raise --max-length"},
      {{TMeasurementSetting::msMaximumLength, TSettingChange::scLower}, "lower --max-length"},
      {{TMeasurementSetting::msHarmonics, TSettingChange::scOff}, "drop --harmonics"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CliSettingAdvice(c.Advice), c.Words);
}

TEST(CliErrorText, WarningsNameTheOption) {
  EXPECT_EQ(CliWarningText(UnfinishedWarning()),
            "Input 2's response ends 10.5 dB above its noise (10.0 dB at most): it was cut before "
            "its sound had died away. Raise --max-length (or set it to 0) and measure again.");
}

TEST(CliErrorText, KindsWithoutAdviceGetALineSayingWhatToDo) {
  const EAudioFileError noData(TAudioFileErrorCode::afNoData, "\"a.wav\": No DATA found!", "a.wav");
  const EAudioFileError noFormat(TAudioFileErrorCode::afNoFormat,
                                 "\"b.aif\": No Format Description!", "b.aif");
  const struct {
    const char* Name;
    std::string Text;
    std::string Expected;
  } cases[] = {
      {"wrong IR size",
       CliErrorText(EMeasurementError(TMeasurementErrorCode::meWrongIrSize, "Wrong IR Size: 0")),
       "Wrong IR Size: 0\nThe recording was not longer than the excitation: raise --max-length "
       "(0 for no limit) or choose a shorter --size."},
      {"no data, as the command tells it",
       CliErrorText(ECommandError(noData, "The gear file \"a.wav\": No DATA found!")),
       "The gear file \"a.wav\": No DATA found!\n\"a.wav\" holds no sample data: check that it is "
       "a complete sound file."},
      {"no format, from the reader", CliErrorText(noFormat),
       "\"b.aif\": No Format Description!\n\"b.aif\" has no format description: check that it is "
       "a complete sound file."},
      {"a reader's sentence that says what to do",
       CliErrorText(EAudioFileError(TAudioFileErrorCode::afWrongKind,
                                    "\"c.wav\" holds a AIFF file: rename it.", "c.wav")),
       "\"c.wav\" holds a AIFF file: rename it."},
      {"a command's own failure",
       CliErrorText(ECommandError(TCommandErrorCode::ceInterrupted, "Interrupted.")),
       "Interrupted."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.Text, c.Expected) << c.Name;
}

// Every code has a text of its own.
TEST(CliErrorText, EachCommandCodeHasItsOwnText) {
  std::set<std::string> texts;
  const auto last = static_cast<int>(TCommandErrorCode::ceNotBuilt);
  for (int code = 0; code <= last; ++code) {
    const std::string text = CommandErrorText(static_cast<TCommandErrorCode>(code));
    EXPECT_EQ(text.find("Unknown"), std::string::npos) << code;
    EXPECT_TRUE(texts.insert(text).second) << code << ": " << text;
  }
}
