// Registers the simulated loopback: always available, listed first.
#include <memory>

#include "asio/AsioDriverBackends.h"
#include "asio/drivers/SimulatedLoopback.h"

extern "C" const bool ZezavoSimulatedLoopbackBackend;
extern "C" const bool ZezavoSimulatedLoopbackBackend = RegisterAsioDriverBackend({
    .Name = "simulated",
    .Order = 0,
    .Available = {},
    .ListEntries =
        [](TAsioDriverList& List) {
          List.push_back({kSimulatedLoopbackClassId, kSimulatedLoopbackName, "simulated:loopback"});
        },
    .CreateDriver = [](const TAsioDriverEntry&) -> std::unique_ptr<IASIODriver> {
      return std::make_unique<TSimulatedLoopbackDriver>();
    },
});
