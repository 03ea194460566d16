#pragma once
// Runs jobs off the window thread, the newest only: one worker thread, one
// job at a time; a job started while one runs replaces any job still
// waiting, and only the newest job's result is delivered, so a stale result
// never overwrites a newer one.
//
// Threads: Start, Busy and the destructor on the window thread; the job on
// the worker thread (never the audio thread); Finished runs on the window
// thread, from its event loop. The worker hands a result over under its
// lock with an event that carries nothing, so the window thread reads only
// what the lock has ordered. The destructor waits for a running job to end
// and drops its result.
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

template <typename TResult>
class TLatestJobWorker : public QObject {
public:
  // The job must not throw: it returns what went wrong in its result.
  using TJob = std::function<TResult()>;

  TLatestJobWorker() : FThread([this] { Run(); }) {}
  ~TLatestJobWorker() override {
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
      FWaiting = TWaiting{std::move(Job), ++FRequested};
    }
    FWake.notify_one();
  }
  // A job has not been answered yet.
  bool Busy() const { return FDelivered != FRequested; }

  std::function<void(const TResult& Result)> Finished;

private:
  struct TWaiting {
    TJob Job;
    uint64_t Number = 0;
  };
  struct TDone {
    uint64_t Number = 0;
    TResult Result;
  };

  void Run() {
    for (;;) {
      TWaiting job;
      {
        std::unique_lock<std::mutex> lock(FLock);
        FWake.wait(lock, [this] { return FStopping || FWaiting; });
        if (FStopping) return;
        job = std::move(*FWaiting);
        FWaiting.reset();
      }
      TResult result = job.Job();
      // An event still queued for this object when it goes is discarded.
      {
        const std::lock_guard<std::mutex> lock(FLock);
        FDone = TDone{job.Number, std::move(result)};
      }
      QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }
  }

  void customEvent(QEvent*) override {
    std::optional<TDone> done;
    {
      const std::lock_guard<std::mutex> lock(FLock);
      done.swap(FDone);
    }
    // Dropped if a newer job came.
    if (!done || done->Number != FRequested) return;
    FDelivered = done->Number;
    if (Finished) Finished(done->Result);
  }

  std::mutex FLock;
  std::condition_variable FWake;
  std::optional<TWaiting> FWaiting; // under FLock
  bool FStopping = false;           // under FLock
  std::optional<TDone> FDone;       // under FLock: the last job's result
  // Window thread only.
  uint64_t FRequested = 0, FDelivered = 0;
  std::thread FThread;
};
