#include "asio/DeviceFaults.h"

#include <atomic>

namespace {
std::atomic<int64_t> gXruns{0};
std::atomic<int64_t> gShutdowns{0};
std::atomic<int64_t> gBufferSizeChanges{0};
std::atomic<int64_t> gRateChanges{0};
std::atomic<int64_t> gResets{0};
std::atomic<int32_t> gLastBufferSize{0};
std::atomic<double> gLastRate{0.0};
std::atomic<const char*> gShutdownMessage{""};
static_assert(std::atomic<int64_t>::is_always_lock_free);
static_assert(std::atomic<double>::is_always_lock_free);
} // namespace

TDeviceFaultCounts DeviceFaultCounts() {
  return {gXruns.load(std::memory_order_acquire), gShutdowns.load(std::memory_order_acquire),
          gBufferSizeChanges.load(std::memory_order_acquire),
          gRateChanges.load(std::memory_order_acquire), gResets.load(std::memory_order_acquire)};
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

void NoteDeviceBufferSizeChange(int32_t NewSize) {
  gLastBufferSize.store(NewSize, std::memory_order_release);
  gBufferSizeChanges.fetch_add(1, std::memory_order_acq_rel);
}

void NoteDeviceRateChange(double NewRate) {
  gLastRate.store(NewRate, std::memory_order_release);
  gRateChanges.fetch_add(1, std::memory_order_acq_rel);
}

void NoteDeviceReset() {
  gResets.fetch_add(1, std::memory_order_acq_rel);
}

int32_t LastDeviceBufferSize() {
  return gLastBufferSize.load(std::memory_order_acquire);
}

double LastDeviceRate() {
  return gLastRate.load(std::memory_order_acquire);
}
