#pragma once
// The processor features the vector kernel sets need beyond x86-64's SSE2.

struct TVectorFeatures {
  bool Avx2 = false;
  bool Avx512 = false; // AVX-512 F, DQ and VL, with the state saved by the system
};

// This processor's, read once.
const TVectorFeatures& DetectedVectorFeatures();
