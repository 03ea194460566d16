#pragma once
// What a bound transform routine needs of its object, per spectrum precision;
// valid while the object keeps its length.
#include <cstdint>

struct TSinglePlan {
  int32_t Length;
  int32_t Order;
  const int32_t* BitReversal;
  const float* Cosines;
  float* Work; // Length entries, both directions
};

// Work and SingleWork are one storage of Length doubles: the forward stages
// keep 64-bit values there, the inverse stages after the first 32-bit ones.
struct TSDPlan {
  int32_t Length;
  int32_t Order;
  const int32_t* BitReversal;
  const double* Cosines;
  double* Work;
  float* SingleWork;
};

// The 32-bit work area of the inverse stages.
inline float* InverseWork(const TSinglePlan& Plan) {
  return Plan.Work;
}
inline float* InverseWork(const TSDPlan& Plan) {
  return Plan.SingleWork;
}
