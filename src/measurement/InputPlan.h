#pragma once
// Which inputs a measurement records and how they make up the result: the
// inputs chosen, in their order, then the timing reference when it is not
// one of them. The reference leaves the result, or stays as its last
// channel when it is to be kept.
#include <cstdint>
#include <string>
#include <vector>

struct TInputPlan {
  // The driver's input index of each recording channel.
  std::vector<int32_t> Recorded;
  // The recording channel of each result channel, in the result's order.
  std::vector<int32_t> Results;
  // The recording channel of the reference; -1 for none.
  int32_t Reference = -1;
};

// Inputs: at least one, each once, none negative. Reference: -1 for none,
// otherwise any input index (listed in Inputs or not). Empty when the
// choice can be recorded, otherwise what is wrong and what to do.
std::string CheckInputs(const std::vector<int32_t>& Inputs, int32_t Reference);

// Throws std::invalid_argument with CheckInputs's text.
TInputPlan PlanInputs(const std::vector<int32_t>& Inputs, int32_t Reference, bool KeepReference);
