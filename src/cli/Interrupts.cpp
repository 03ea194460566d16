#include "cli/Interrupts.h"

#include <atomic>
#include <csignal>
#include <iterator>
#include <unistd.h>

namespace {
// How long a program that was asked to stop may take to do it cleanly.
constexpr unsigned kStopGraceSeconds = 3;

std::atomic<bool> gInterrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void Say(const char* Text) {
  std::size_t n = 0;
  while (Text[n])
    ++n;
  // Nothing to do if stderr is gone: the program ends either way.
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, Text, n);
}

extern "C" void OnGraceOver(int) {
  Say("zezavo-cli: Interrupted: the audio device did not stop in time, so the program ended "
      "without it; nothing was saved.\n");
  _exit(1);
}

extern "C" void OnInterrupt(int) {
  if (gInterrupted.exchange(true)) {
    Say("zezavo-cli: Interrupted again: ended at once; nothing was saved.\n");
    _exit(1);
  }
  // The alarm outlives the scope: it also bounds what follows the loop
  // (stopping and closing the driver).
  struct sigaction grace {};
  grace.sa_handler = OnGraceOver;
  sigemptyset(&grace.sa_mask);
  sigaction(SIGALRM, &grace, nullptr);
  alarm(kStopGraceSeconds);
}

// Ctrl-C, termination, a closed terminal, a reader of the output gone.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
struct sigaction gPrevious[std::size(kStopSignals)];
} // namespace

bool Interrupted() {
  return gInterrupted.load();
}

TInterruptScope::TInterruptScope() {
  gInterrupted = false;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  for (std::size_t k = 0; k < std::size(kStopSignals); ++k)
    sigaction(kStopSignals[k], &action, &gPrevious[k]);
}

TInterruptScope::~TInterruptScope() {
  // A request that arrives from here on ends the program as by default,
  // while an alarm already set keeps running.
  for (std::size_t k = 0; k < std::size(kStopSignals); ++k)
    sigaction(kStopSignals[k], &gPrevious[k], nullptr);
}
