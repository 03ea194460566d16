// The steady tone's buffers against the closed form: one continuous sine
// across buffers of any size, the input kept to its length.
#include "measurement/SteadyTone.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace {
TEST(SteadyTone, PlaysOneContinuousSineAndRecordsItsLength) {
  constexpr double kRate = 48000;
  TSteadyToneSettings settings;
  settings.FrequencyHz = 997;
  settings.Amplitude = 0.25;
  settings.Seconds = 0.1; // 4800 samples: the last buffer is partly beyond
  TSteadyTone tone(kRate, settings);
  const int32_t buffer = 250;
  TArrayOfSingleArray in(2, TSingleArray(buffer)), out(2, TSingleArray(buffer));
  std::size_t n = 0;
  double worst = 0;
  for (int32_t call = 0; call < 20; ++call) {
    for (int32_t j = 0; j < buffer; ++j)
      in[1][static_cast<std::size_t>(j)] = static_cast<float>(call * buffer + j);
    tone.BufferSwitch(in, out, 1, 0, buffer);
    for (int32_t j = 0; j < buffer; ++j, ++n)
      worst = std::max(worst, std::abs(out[0][static_cast<std::size_t>(j)] -
                                       0.25 * std::sin(2 * std::numbers::pi * 997 * n / kRate)));
    EXPECT_EQ(tone.Done(), (call + 1) * buffer >= 4800) << call;
  }
  EXPECT_LT(worst, 1e-6);
  const TSingleArray recording = tone.TakeRecording();
  ASSERT_EQ(recording.size(), 4800u);
  for (std::size_t i = 0; i < recording.size(); ++i)
    ASSERT_EQ(recording[i], static_cast<float>(i));
}
} // namespace
