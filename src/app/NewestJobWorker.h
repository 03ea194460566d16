#pragma once
// Runs a job off the window thread on a worker thread of its own, one job
// at a time: a request made while one runs replaces any request still
// waiting, and only the newest request's result is delivered, so a stale
// result never overwrites a newer one. The result is handed to the window
// thread under the lock, with an event that carries nothing: the window
// thread reads only what the lock has ordered.
//
// Threads: Start, Busy and the destructor on the window thread; Work on the
// worker thread (never the audio thread); Finished on the window thread,
// from its event loop. The destructor waits for a running job to end and
// drops its result. Work must not throw: it puts its errors into its result.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

template <typename TJob, typename TResult>
class TNewestJobWorker : public QObject {
public:
  explicit TNewestJobWorker(std::function<TResult(const TJob&)> Work)
      : FWork(std::move(Work)), FThread([this] { Run(); }) {}

  ~TNewestJobWorker() override {
    {
      const std::lock_guard<std::mutex> lock(FLock);
      FStopping = true;
      FWaiting.reset();
    }
    FWake.notify_one();
    FThread.join();
  }

  void Start(TJob Job) {
    {
      const std::lock_guard<std::mutex> lock(FLock);
      FWaiting = TNumbered<TJob>{++FRequested, std::move(Job)};
    }
    FWake.notify_one();
  }
  // A request has not been answered yet.
  bool Busy() const { return FDelivered != FRequested; }

  std::function<void(const TResult& Result)> Finished;

private:
  template <typename T>
  struct TNumbered {
    uint64_t Number = 0;
    T Value;
  };

  void Run() {
    for (;;) {
      TNumbered<TJob> job;
      {
        std::unique_lock<std::mutex> lock(FLock);
        FWake.wait(lock, [this] { return FStopping || FWaiting; });
        if (FStopping) return;
        job = std::move(*FWaiting);
        FWaiting.reset();
      }
      TResult result = FWork(job.Value);
      // Dropped on the window thread if a newer request came; an event
      // still queued for this object when it goes is discarded.
      {
        const std::lock_guard<std::mutex> lock(FLock);
        FDone = TNumbered<TResult>{job.Number, std::move(result)};
      }
      QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }
  }

  void customEvent(QEvent*) override {
    std::optional<TNumbered<TResult>> done;
    {
      const std::lock_guard<std::mutex> lock(FLock);
      done.swap(FDone);
    }
    if (!done || done->Number != FRequested) return;
    FDelivered = done->Number;
    if (Finished) Finished(done->Value);
  }

  const std::function<TResult(const TJob&)> FWork;
  std::mutex FLock;
  std::condition_variable FWake;
  std::optional<TNumbered<TJob>> FWaiting; // under FLock
  bool FStopping = false;                  // under FLock
  std::optional<TNumbered<TResult>> FDone; // under FLock: the last job's result
  uint64_t FRequested = 0, FDelivered = 0; // window thread only
  std::thread FThread;                     // last: it runs once the rest is made
};
