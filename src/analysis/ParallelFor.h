#pragma once
// Runs Task(i) for every i in 0 ... Count - 1 on up to Threads threads (the
// caller's among them; 0 means one per core the process may run on), each thread taking
// the next index as it becomes free, and returns when all are done. The
// first exception a task throws is rethrown here once the others have
// finished; indexes not yet taken are then skipped.
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// The cores the process may run on (its CPU affinity: taskset, cgroups),
// at least 1; hardware_concurrency counts the machine's instead.
inline int32_t UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
}

template <typename TTask>
void ParallelFor(int64_t Count, int32_t Threads, TTask&& Task) {
  if (Threads <= 0) Threads = UsableCores();
  std::atomic<int64_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr error;
  std::mutex errorLock;
  const auto work = [&] {
    for (int64_t i; !failed && (i = next++) < Count;) {
      try {
        Task(i);
      } catch (...) {
        const std::lock_guard<std::mutex> lock(errorLock);
        if (!error) error = std::current_exception();
        failed = true;
      }
    }
  };
  std::vector<std::jthread> helpers;
  const int64_t extra = std::min<int64_t>(Threads, Count) - 1;
  for (int64_t k = 0; k < extra; ++k)
    helpers.emplace_back(work);
  work();
  helpers.clear();
  if (error) std::rethrow_exception(error);
}
