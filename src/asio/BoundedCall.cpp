#include "asio/BoundedCall.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "asio/Diagnostics.h"
#include "signal/NumberFormat.h"

namespace {
std::atomic<int64_t> gAbandoned{0};

// One call: the caller and the call's thread agree under Lock on whether it
// returned in time or was given up on.
struct TJob {
  std::mutex Lock;
  std::condition_variable Returned;
  bool Finished = false;
  bool GivenUp = false;
  std::exception_ptr Error;
};
} // namespace

struct TBoundedLibrary::TState {
  std::string Name;
  // Serialises the callers.
  std::mutex Serial;
  std::atomic<bool> Stuck{false};
};

TBoundedLibrary::TBoundedLibrary(std::string Name) : FState(std::make_shared<TState>()) {
  FState->Name = std::move(Name);
}

bool TBoundedLibrary::Stuck() const {
  return FState->Stuck.load(std::memory_order_acquire);
}

const std::string& TBoundedLibrary::Name() const {
  return FState->Name;
}

std::string TBoundedLibrary::NoAnswer(std::chrono::milliseconds Timeout) const {
  return Name() + " did not answer within " +
         FloatToStrGeneral(static_cast<double>(Timeout.count()) / 1000.0, 3) + " s";
}

bool TBoundedLibrary::Call(const std::string& What, std::chrono::milliseconds Timeout,
                           std::function<void()> Work, std::function<void()> IfGivenUp) {
  const std::lock_guard serial(FState->Serial);
  if (Stuck()) {
    ReportDiagnostic(Name() + ": " + What,
                     "not tried: an earlier call into " + Name() + " has not returned");
    return false;
  }
  auto job = std::make_shared<TJob>();
  std::thread([job, state = FState, work = std::move(Work), cleanup = std::move(IfGivenUp)] {
    std::exception_ptr error;
    try {
      work();
    } catch (...) {
      error = std::current_exception();
    }
    bool givenUp = false;
    {
      const std::lock_guard lock(job->Lock);
      job->Finished = true;
      job->Error = error;
      givenUp = job->GivenUp;
      if (givenUp) state->Stuck.store(false, std::memory_order_release);
    }
    job->Returned.notify_all();
    if (givenUp && cleanup) {
      try {
        cleanup();
      } catch (...) {
        ReportCurrentException(state->Name + ": releasing after a call given up on");
      }
    }
  }).detach();

  std::unique_lock lock(job->Lock);
  if (!job->Returned.wait_for(lock, Timeout, [&] { return job->Finished; })) {
    // Under the job's lock: the call's thread cannot return in between.
    job->GivenUp = true;
    FState->Stuck.store(true, std::memory_order_release);
    gAbandoned.fetch_add(1, std::memory_order_relaxed);
    lock.unlock();
    ReportDiagnostic(Name() + ": " + What, NoAnswer(Timeout) + "; given up on");
    return false;
  }
  if (job->Error) std::rethrow_exception(job->Error);
  return true;
}

int64_t AbandonedLibraryCalls() {
  return gAbandoned.load(std::memory_order_relaxed);
}

void KeepForever(std::shared_ptr<void> Object) {
  static std::mutex lock;
  // Never destroyed: a static destructor at exit would free what the library
  // may still be using.
  static auto* kept = new std::vector<std::shared_ptr<void>>;
  const std::lock_guard guard(lock);
  kept->push_back(std::move(Object));
}
