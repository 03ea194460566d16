#include "measurement/NoiseFloorLevels.h"

#include <stdexcept>

#include "measurement/ContainerChannels.h"

std::optional<TNoiseLevels> NoiseFloorLevels(const TTake& Take,
                                             std::optional<double> InputFullScaleDbSpl) {
  const int32_t first = Take.Results.empty() ? 0 : Take.Results.front();
  if (!Take.NoiseFloor || first >= Take.NoiseFloor->Channels().Count() ||
      Take.NoiseFloor->MaximumTime() < 1 || !(Take.SampleRate > 0))
    return std::nullopt;
  try {
    return NoiseLevelsOf(Samples(*Take.NoiseFloor, first), Take.SampleRate,
                         InputFullScaleDbSpl.value_or(0));
  } catch (const std::invalid_argument&) {
    return std::nullopt; // a silent noise floor has no level
  }
}
