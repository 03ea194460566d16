#include "asio/DeviceFaults.h"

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
