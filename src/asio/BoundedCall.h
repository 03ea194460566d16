#pragma once
// Calls into an audio library that may never return. A JACK server that is
// frozen (SIGSTOP) answers no request, so opening or closing a client waits
// for ever; PortAudio's JACK host API waits ten minutes to stop a stream
// whose server was killed. Such a call runs on a thread of its own while the
// caller waits at most a timeout; when it has not returned by then, the
// caller gives up and the thread is left to finish, or block, on its own (it
// is never cancelled).
//
// A library with a call given up on is stuck until that call returns: every
// later call on it fails at once, instead of piling up threads or racing the
// stuck call inside a library that is not thread-safe. Calls on one library
// are serialised.
//
// Threads: any thread but the audio thread (Call starts a thread and waits).
// Never call a library from inside one of its own bounded calls.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TBoundedLibrary {
public:
  // Name is what messages call it ("JACK", "PortAudio").
  explicit TBoundedLibrary(std::string Name);

  // Runs Work and waits at most Timeout. True when Work returned in time; an
  // exception from it reaches the caller then. False when it did not return
  // in time, or the library was stuck already (Work then does not run); a
  // diagnostic says which. Work may then still run to its end later, so it
  // must own (by value, or by shared_ptr) everything it touches. If it does
  // return after the caller gave up, IfGivenUp runs on its thread, to
  // release what Work acquired.
  bool Call(const std::string& What, std::chrono::milliseconds Timeout, std::function<void()> Work,
            std::function<void()> IfGivenUp = {});

  // A call given up on has not returned yet.
  bool Stuck() const;
  const std::string& Name() const;

  // "JACK did not answer within 2 s": for the messages of those who gave up.
  std::string NoAnswer(std::chrono::milliseconds Timeout) const;

private:
  struct TState;
  std::shared_ptr<TState> FState;
};

// Calls given up on since the program started, on every library. While any
// may still be running inside a library, the program should not run that
// library's exit-time destructors under it: the command line ends with
// _Exit then.
int64_t AbandonedLibraryCalls();

// Keeps Object alive until the process ends: for what a library that could
// not be stopped may still call back into.
void KeepForever(std::shared_ptr<void> Object);
