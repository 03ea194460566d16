#include "signal/RandomGenerator.h"

#include <atomic>
#include <chrono>

namespace {
std::atomic<uint32_t> gSeed{0};
}

uint32_t RandSeed() {
  return gSeed.load(std::memory_order_relaxed);
}

void SetRandSeed(uint32_t Seed) {
  gSeed.store(Seed, std::memory_order_relaxed);
}

uint32_t NextRandSeed() {
  const uint32_t next = gSeed.load(std::memory_order_relaxed) * 134775813u + 1u;
  gSeed.store(next, std::memory_order_relaxed);
  return next;
}

double RandomUniform() {
  return NextRandSeed() * (1.0 / 4294967296.0);
}

int RandomBit() {
  return static_cast<int>(NextRandSeed() >> 31);
}

uint32_t ClockSeed() {
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  return static_cast<uint32_t>(ticks);
}
