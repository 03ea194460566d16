// The backend of the JACK driver. The library is linked in, so the entry is
// always listed; without a running server its init answers false and the
// host goes on without a driver.
#include <memory>

#include "asio/drivers/CompiledBackends.h"
#include "asio/drivers/JackDriver.h"

TAsioDriverBackend JackBackend() {
  return {
      .Name = "jack",
      .Order = 10,
      .Available = {},
      .ListEntries =
          [](TAsioDriverList& List) {
            List.push_back({kJackDriverClassId, kJackDriverName, "jack:"});
          },
      .CreateDriver = [](const TAsioDriverEntry&) -> std::unique_ptr<IASIODriver> {
        return std::make_unique<TJackDriver>();
      },
  };
}
