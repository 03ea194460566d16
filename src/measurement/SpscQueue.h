#pragma once
// A bounded single-producer single-consumer queue of trivially copyable
// items: wait-free, allocation-free after construction. The audio thread
// pushes, the window thread pops.
#include <array>
#include <atomic>
#include <cstddef>
#include <optional>
#include <type_traits>

template <typename T, std::size_t Capacity>
class TSpscQueue {
  static_assert(std::is_trivially_copyable_v<T>);
  static_assert((Capacity & (Capacity - 1)) == 0, "Capacity must be a power of two");

public:
  // Producer side. False when full: the item is dropped.
  bool Push(const T& Item) {
    const std::size_t tail = FTail.load(std::memory_order_relaxed);
    if (tail - FHead.load(std::memory_order_acquire) == Capacity) return false;
    FItems[tail & (Capacity - 1)] = Item;
    FTail.store(tail + 1, std::memory_order_release);
    return true;
  }

  // Consumer side.
  std::optional<T> Pop() {
    const std::size_t head = FHead.load(std::memory_order_relaxed);
    if (head == FTail.load(std::memory_order_acquire)) return std::nullopt;
    T item = FItems[head & (Capacity - 1)];
    FHead.store(head + 1, std::memory_order_release);
    return item;
  }

private:
  std::array<T, Capacity> FItems{};
  alignas(64) std::atomic<std::size_t> FHead{0};
  alignas(64) std::atomic<std::size_t> FTail{0};
};
