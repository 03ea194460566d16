// The backend of the simulated loopback: always available, listed first.
#include <memory>

#include "asio/drivers/CompiledBackends.h"
#include "asio/drivers/SimulatedLoopback.h"

TAsioDriverBackend SimulatedLoopbackBackend() {
  return {
      .Name = "simulated",
      .Order = 0,
      .Available = {},
      .ListEntries =
          [](TAsioDriverList& List) {
            List.push_back(
                {kSimulatedLoopbackClassId, kSimulatedLoopbackName, "simulated:loopback"});
          },
      .CreateDriver = [](const TAsioDriverEntry&) -> std::unique_ptr<IASIODriver> {
        return std::make_unique<TSimulatedLoopbackDriver>();
      },
  };
}
