#pragma once
// A helper program (jackd, jconvolver) that a test starts and always ends:
// by its PID when the object goes, and by the kernel if the test process
// dies first (PR_SET_PDEATHSIG), so no server outlives a crashed test.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

class TChildProcess {
public:
  // Starts Argv[0] (searched in PATH) with its output going to LogPath.
  TChildProcess(const std::vector<std::string>& Argv, const std::string& LogPath) {
    std::vector<char*> argv;
    for (const std::string& a : Argv)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    FPid = fork();
    if (FPid < 0) throw std::runtime_error("fork failed");
    if (FPid == 0) {
      // Only async-signal-safe calls between fork and exec.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) _exit(127);
      const int log = open(LogPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int null = open("/dev/null", O_RDONLY);
      if (log >= 0) {
        dup2(log, 1);
        dup2(log, 2);
      }
      if (null >= 0) dup2(null, 0);
      execvp(argv[0], argv.data());
      _exit(127);
    }
  }
  ~TChildProcess() { Stop(); }
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  pid_t Pid() const { return FPid; }

  // True while the program runs.
  bool Running() {
    if (FPid <= 0) return false;
    int status = 0;
    if (waitpid(FPid, &status, WNOHANG) == FPid) FPid = -1;
    return FPid > 0;
  }

  // SIGTERM, repeated (jackd may miss one that comes while it starts), then
  // SIGKILL after Grace; returns once it is gone. SIGCONT first, so that a
  // process a test froze can end cleanly (a frozen jackd killed outright
  // keeps its entry in JACK's registry).
  void Stop(std::chrono::milliseconds Grace = std::chrono::milliseconds(10000)) {
    if (FPid <= 0) return;
    const auto start = std::chrono::steady_clock::now();
    auto nextTerm = start;
    while (Running() && std::chrono::steady_clock::now() < start + Grace) {
      if (std::chrono::steady_clock::now() >= nextTerm) {
        kill(FPid, SIGCONT);
        kill(FPid, SIGTERM);
        nextTerm += std::chrono::milliseconds(500);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (FPid > 0) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
      FPid = -1;
    }
  }

private:
  pid_t FPid = -1;
};
