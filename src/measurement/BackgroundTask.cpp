#include "measurement/BackgroundTask.h"

#include <system_error>

TBackgroundTask::TBackgroundTask(std::function<void()> Task) : FTask(std::move(Task)) {
  try {
    FThread = std::jthread([this] { Run(); });
  } catch (const std::system_error&) {
    // No thread to be had (a process at its limit): the same work, in turn.
    Run();
  }
}

void TBackgroundTask::Wait() {
  if (FThread.joinable()) FThread.join();
  if (FError) std::rethrow_exception(FError);
}

void TBackgroundTask::Run() noexcept {
  try {
    FTask();
  } catch (...) {
    FError = std::current_exception();
  }
}
