#pragma once
// What the simulated loop should play back, computed the plain way: each
// played sample scattered through the room in double precision. And the
// random signals and rooms the loop tests play.
#include <cstdint>
#include <random>
#include <vector>

#include "signal/SampleArrays.h"

// Out delayed by Delay through Room, in double precision, for times
// 0 ... Length.
inline std::vector<double> NaiveLoop(const std::vector<float>& Out, const TSingleArray& Room,
                                     int64_t Delay, std::size_t Length) {
  std::vector<double> in(Length, 0.0);
  for (std::size_t s = 0; s < Out.size(); ++s) {
    if (Out[s] == 0.0f) continue;
    for (std::size_t k = 0; k < Room.size(); ++k) {
      const auto t = static_cast<int64_t>(s + k) + Delay;
      if (t >= 0 && t < static_cast<int64_t>(Length))
        in[static_cast<std::size_t>(t)] += static_cast<double>(Room[k]) * Out[s];
    }
  }
  return in;
}

inline std::vector<float> RandomSignal(std::size_t Length, unsigned Seed) {
  std::mt19937 random(Seed);
  std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
  std::vector<float> signal(Length);
  for (float& s : signal)
    s = uniform(random);
  return signal;
}

// A random impulse response whose output stays within full scale for a
// signal within ±0.5.
inline TSingleArray RandomRoom(std::size_t Taps, unsigned Seed) {
  TSingleArray room = RandomSignal(Taps, Seed);
  for (float& tap : room)
    tap *= 2.0f / static_cast<float>(Taps);
  return room;
}
