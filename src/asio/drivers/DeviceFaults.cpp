#include "asio/drivers/DeviceFaults.h"

#include <atomic>

namespace {
std::atomic<int64_t> gXruns{0};
std::atomic<int64_t> gShutdowns{0};
std::atomic<const char*> gShutdownMessage{""};
static_assert(std::atomic<int64_t>::is_always_lock_free);
} // namespace

TDeviceFaultCounts DeviceFaultCounts() {
  return {gXruns.load(std::memory_order_acquire), gShutdowns.load(std::memory_order_acquire)};
}

void NoteDeviceXrun() {
  gXruns.fetch_add(1, std::memory_order_acq_rel);
}

void NoteDeviceShutdown(const char* Message) {
  gShutdownMessage.store(Message ? Message : "", std::memory_order_release);
  gShutdowns.fetch_add(1, std::memory_order_acq_rel);
}

const char* LastDeviceShutdownMessage() {
  return gShutdownMessage.load(std::memory_order_acquire);
}

std::string TDeviceFaultWatch::Problem() const {
  if (ServerLost()) return LastDeviceShutdownMessage();
  const int64_t xruns = Xruns();
  if (xruns == 0) return {};
  return "The audio device dropped " + std::to_string(xruns) +
         (xruns == 1 ? " buffer" : " buffers") +
         " during the measurement (xrun), so the recording is damaged: measure again, and if it "
         "recurs, choose a larger buffer size or close other audio programs.";
}
