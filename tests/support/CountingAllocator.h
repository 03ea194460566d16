#pragma once
// Replaces the global operator new and delete of a test binary so that its
// tests can count heap allocations. Include it in exactly one source file of
// the binary; that file defines ShouldCountAllocation, which says whether the
// allocation being made counts (a flag, or the thread it is made on).
// Counted allocations are added to gAllocations.
#include <atomic>
#include <cstdlib>
#include <new>

bool ShouldCountAllocation();
inline std::atomic<long> gAllocations{0};

// The replacements pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  if (ShouldCountAllocation()) gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
