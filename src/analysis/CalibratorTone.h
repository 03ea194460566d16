#pragma once
// What an acoustic calibrator's recording holds (IEC 60942 calibrators play
// one steady sine, 94 or 114 dB SPL at 1 kHz): the tone's frequency, its
// peak level re full scale, how steady that level is, and how far the
// rest (harmonics and noise) lies below it. The frequency comes from the
// peak of the Hann-windowed spectrum of the whole recording, interpolated
// on the log magnitude; the level from a least-squares sine fit at that
// frequency over each kCalibratorBlockSeconds block, so that the level is
// exact for a sine of any phase and noise averages out.
//
// Any thread; allocates its work arrays.
#include <span>
#include <string>

inline constexpr double kCalibratorFrequencyHz = 1000;
inline constexpr double kCalibratorFrequencyTolerance = 0.05; // of 1 kHz
inline constexpr double kCalibratorSteadinessDB = 0.2;
inline constexpr double kCalibratorLeastPurityDB = 30; // rest below the tone
inline constexpr double kCalibratorBlockSeconds = 0.1;
// A tone below this peak level is taken for silence.
inline constexpr double kCalibratorQuietestDBFS = -120;

struct TCalibratorReading {
  double FrequencyHz = 0;
  double LevelDBFS = -400; // the tone's peak, dB re a sample value of 1.0
  double SteadinessDB = 0; // highest minus lowest block level
  double PurityDB = 0;     // the tone's power over the rest's
  // Empty when the recording is one steady tone near 1 kHz; otherwise what
  // was found and what to do.
  std::string Problem;
};

TCalibratorReading ReadCalibratorTone(std::span<const float> Recording, double Rate);
