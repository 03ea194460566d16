#pragma once
// The process-wide pseudo-random generator: a 32-bit linear congruential
// seed (0 at start-up) shared by the excitation generators and the host's
// noise pre-fill. The host re-seeds it from the clock when it creates its
// buffers.
//
// Draws from two threads at once lose draws, never corrupt the state: the
// seed is an atomic read and written without a lock.
#include <cstdint>

uint32_t RandSeed();
void SetRandSeed(uint32_t Seed);

// Advances the seed: seed * 134775813 + 1 (mod 2^32).
uint32_t NextRandSeed();

// A uniform draw in [0, 1): the new seed / 2^32.
double RandomUniform();

// A two-way draw: the top bit of the new seed.
int RandomBit();

// A seed from the steady clock's low 32 bits, for re-seeding.
uint32_t ClockSeed();
