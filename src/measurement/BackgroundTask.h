#pragma once
// One task run on a worker thread of its own while the caller goes on: the
// finish step's way to compute two independent things at once.
//
// Threads: construct, Wait and destroy on one thread; the task runs on the
// worker (or, when no thread can be started, at once on the constructing
// thread). Waiting blocks in join, never spins, so a loaded machine's other
// threads (an audio thread among them) keep their share. Never start one on
// the audio thread: starting a thread allocates.
#include <exception>
#include <functional>
#include <thread>

class TBackgroundTask {
public:
  // Starts Task. What Task refers to must outlive the wait.
  explicit TBackgroundTask(std::function<void()> Task);
  TBackgroundTask(const TBackgroundTask&) = delete;
  TBackgroundTask& operator=(const TBackgroundTask&) = delete;
  // Waits for the task; what it threw is dropped.
  ~TBackgroundTask() = default;

  // Blocks until the task has ended (later calls return at once), then
  // rethrows what it threw, at every call.
  void Wait();

private:
  void Run() noexcept;

  std::function<void()> FTask;
  std::exception_ptr FError;
  // Last: joined before the members the task writes are destroyed.
  std::jthread FThread;
};
