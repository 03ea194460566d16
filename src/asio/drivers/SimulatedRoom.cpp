#include "asio/drivers/SimulatedRoom.h"

#include <cmath>
#include <cstdint>

namespace {
constexpr double kLength = 0.3;       // seconds
constexpr double kDecayTime = 0.25;   // seconds to fall by 60 dB
constexpr double kTailStart = 0.005;  // seconds
constexpr double kTailLevel = 0.004;  // peak of the tail's noise at its start
constexpr double kFlightTime = 0.001; // seconds before the direct sound

struct TReflection {
  double Time; // seconds after the direct sound
  float Gain;
};
constexpr float kDirect = 0.25f;
constexpr TReflection kReflections[] = {
    {0.0029, 0.10f}, {0.0047, -0.07f}, {0.0079, 0.05f}, {0.0113, -0.035f}};
} // namespace

TSingleArray SyntheticRoom(double SampleRate) {
  TSingleArray room(static_cast<std::size_t>(std::lround(kLength * SampleRate)), 0.0f);
  const auto at = [&](double seconds) {
    return static_cast<std::size_t>(std::lround(seconds * SampleRate));
  };
  const double decayPerSecond = std::log(1000.0) / kDecayTime;
  uint32_t seed = 0x2545F491u; // its own generator: the shared one is not disturbed
  for (std::size_t n = at(kFlightTime + kTailStart); n < room.size(); ++n) {
    seed = seed * 1664525u + 1013904223u;
    const double uniform = (seed >> 8) * (1.0 / 16777216.0) * 2.0 - 1.0;
    const double t = n / SampleRate - kFlightTime - kTailStart;
    room[n] = static_cast<float>(kTailLevel * uniform * std::exp(-decayPerSecond * t));
  }
  room[at(kFlightTime)] += kDirect;
  for (const TReflection& reflection : kReflections)
    room[at(kFlightTime + reflection.Time)] += reflection.Gain;
  return room;
}
