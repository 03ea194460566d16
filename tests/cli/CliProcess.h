#pragma once
// zezavo-cli running in the background, for the tests that do something to
// its audio server meanwhile (freeze it, kill it, change its buffer size)
// or that press Ctrl-C: started, watched through what it writes, signalled,
// and waited for within a bound; one that outlives its bound is killed and
// counts as hung.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The command line and environment of a zezavo-cli run, ready for exec:
// Prefix (a wrapper such as pw-jack; may be empty), zezavo-cli, Args; the
// process's environment after Environment's entries ("NAME=value"), so that
// those take precedence.
class TCliExecLine {
public:
  TCliExecLine(const std::vector<std::string>& Args, std::vector<std::string> Environment,
               const std::vector<std::string>& Prefix = {})
      : FArgv(Prefix), FEnvironment(std::move(Environment)) {
    FArgv.emplace_back(ZEZAVO_CLI);
    FArgv.insert(FArgv.end(), Args.begin(), Args.end());
    for (std::string& arg : FArgv)
      FArgvPointers.push_back(arg.data());
    FArgvPointers.push_back(nullptr);
    for (char** entry = environ; *entry; ++entry)
      FEnvironment.push_back(*entry);
    for (std::string& entry : FEnvironment)
      FEnvironmentPointers.push_back(entry.data());
    FEnvironmentPointers.push_back(nullptr);
  }
  TCliExecLine(const TCliExecLine&) = delete;
  TCliExecLine& operator=(const TCliExecLine&) = delete;

  // After fork: only async-signal-safe calls. The program is searched in
  // PATH.
  [[noreturn]] void Exec() const {
    execvpe(FArgvPointers[0], FArgvPointers.data(), FEnvironmentPointers.data());
    _exit(127);
  }

private:
  std::vector<std::string> FArgv, FEnvironment;
  std::vector<char*> FArgvPointers, FEnvironmentPointers;
};

class TCliProcess {
public:
  using TClock = std::chrono::steady_clock;
  static constexpr int kHung = -1;

  // Runs Prefix (a wrapper such as pw-jack; may be empty) + zezavo-cli +
  // Args in Folder, its environment extended by Environment ("NAME=value",
  // taking precedence).
  TCliProcess(const std::vector<std::string>& Args, const std::filesystem::path& Folder,
              std::vector<std::string> Environment = {},
              const std::vector<std::string>& Prefix = {})
      : FOut(Folder / ".bg-stdout"), FErr(Folder / ".bg-stderr") {
    const TCliExecLine line(Args, std::move(Environment), Prefix);
    const std::string folder = Folder.string();
    FStart = TClock::now();
    FPid = fork();
    if (FPid == 0) {
      const int in = open("/dev/null", O_RDONLY);
      const int o = open(FOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = open(FErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || o < 0 || e < 0 || chdir(folder.c_str()) != 0) _exit(127);
      dup2(in, STDIN_FILENO);
      dup2(o, STDOUT_FILENO);
      dup2(e, STDERR_FILENO);
      line.Exec();
    }
  }
  ~TCliProcess() {
    if (FPid > 0) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
    }
  }
  TCliProcess(const TCliProcess&) = delete;
  TCliProcess& operator=(const TCliProcess&) = delete;

  void Signal(int Number) const {
    if (FPid > 0) kill(FPid, Number);
  }
  std::string Out() const { return Text(FOut); }
  std::string Err() const { return Text(FErr); }

  // Waits until stderr holds Wanted; false when the program ended first or
  // Budget passed.
  bool WaitForErr(const std::string& Wanted, std::chrono::milliseconds Budget) {
    const auto giveUp = TClock::now() + Budget;
    while (Err().find(Wanted) == std::string::npos) {
      if (!Running() || TClock::now() > giveUp) return Err().find(Wanted) != std::string::npos;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  // The exit code (128 + the signal for one that ended it), or kHung when
  // it did not end within Bound (it is killed then).
  int Wait(std::chrono::milliseconds Bound) {
    const auto giveUp = TClock::now() + Bound;
    while (Running() && TClock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (Running()) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
      FPid = -1;
      return kHung;
    }
    return FCode;
  }

  // How long ago it started.
  std::chrono::milliseconds Age() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - FStart);
  }

private:
  bool Running() {
    if (FPid <= 0) return false;
    int status = 0;
    if (waitpid(FPid, &status, WNOHANG) != FPid) return true;
    FCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    FPid = -1;
    return false;
  }
  static std::string Text(const std::filesystem::path& File) {
    std::ifstream in(File, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path FOut, FErr;
  pid_t FPid = -1;
  int FCode = kHung;
  TClock::time_point FStart;
};

// The dummy backends keep real time, so a take on a loaded machine may be
// spoiled by an xrun, which the program rightly refuses ("... (xrun) ...").
// Tests of something else try again, up to this many times (several spoiled
// takes in a row are common at a load near the core count).
inline constexpr int kXrunAttempts = 8;
inline bool SpoiledByXrun(const std::string& Err) {
  return Err.find("(xrun)") != std::string::npos;
}
// A server on a loaded machine may also answer a call too late, which the
// program rightly gives up on ("... did not answer within ..."); tests of
// something else try again for that too.
inline bool ServerAnsweredLate(const std::string& Err) {
  return Err.find("did not answer within") != std::string::npos;
}
