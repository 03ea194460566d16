#include "app/SpectrumView.h"

#include <stdexcept>

void ComputeMagnitudeSpectrum(const TTimeDomain&, TFrequencyDomain&, bool) {
  throw std::runtime_error(
      "This build has no spectrum transform yet: the magnitude view is not available.");
}
