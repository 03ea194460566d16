#include "measurement/InputPlan.h"

#include <algorithm>
#include <stdexcept>

std::string CheckInputs(const std::vector<int32_t>& Inputs, int32_t Reference) {
  if (Inputs.empty()) return "No input is chosen: choose at least one input to record.";
  for (std::size_t i = 0; i < Inputs.size(); ++i) {
    if (Inputs[i] < 0)
      return "Input " + std::to_string(Inputs[i]) + " does not exist: inputs count from 0.";
    if (std::find(Inputs.begin(), Inputs.begin() + static_cast<std::ptrdiff_t>(i), Inputs[i]) !=
        Inputs.begin() + static_cast<std::ptrdiff_t>(i))
      return "Input " + std::to_string(Inputs[i]) + " is chosen twice: choose each input once.";
  }
  if (Reference < -1)
    return "Input " + std::to_string(Reference) +
           " cannot be the timing reference: inputs count from 0.";
  if (Reference >= 0 && Inputs.size() == 1 && Inputs.front() == Reference)
    return "Input " + std::to_string(Reference) +
           " is both the only input and the timing reference: choose another input to measure.";
  return {};
}

TInputPlan PlanInputs(const std::vector<int32_t>& Inputs, int32_t Reference, bool KeepReference) {
  if (const std::string problem = CheckInputs(Inputs, Reference); !problem.empty())
    throw std::invalid_argument(problem);
  TInputPlan plan;
  plan.Recorded = Inputs;
  if (Reference >= 0) {
    const auto at = std::find(plan.Recorded.begin(), plan.Recorded.end(), Reference);
    plan.Reference = static_cast<int32_t>(at - plan.Recorded.begin());
    if (at == plan.Recorded.end()) plan.Recorded.push_back(Reference);
  }
  for (int32_t c = 0; c < static_cast<int32_t>(plan.Recorded.size()); ++c)
    if (c != plan.Reference) plan.Results.push_back(c);
  if (plan.Reference >= 0 && KeepReference) plan.Results.push_back(plan.Reference);
  return plan;
}
