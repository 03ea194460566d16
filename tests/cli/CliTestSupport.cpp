#include "CliTestSupport.h"
#include "CliProcess.h"
#include "StrictJson.h"
#include "support/PythonScript.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <random>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sndfile.h>

namespace fs = std::filesystem;

namespace {
std::string ReadText(const fs::path& File) {
  std::ifstream in(File, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs zezavo-cli in Folder, its environment extended by Environment, with
// stdout into a file and stderr into a file or, when Terminal is a
// descriptor, onto it; collects what the terminal's other side (Master)
// receives, and sends SIGINT once that holds InterruptAt.
TCliRun Run(const std::vector<std::string>& Args, const fs::path& Folder, int Terminal, int Master,
            const std::string& InterruptAt, std::vector<std::string> Environment,
            const TCliLimits& Limits = {}) {
  const fs::path out = Folder / ".cli-stdout", err = Folder / ".cli-stderr";
  const TCliExecLine line(Args, std::move(Environment));

  const pid_t child = fork();
  if (child == 0) {
    // Only async-signal-safe calls between fork and exec.
    const int in = open("/dev/null", O_RDONLY);
    const int o = Limits.StdoutFull ? open("/dev/full", O_WRONLY)
                                    : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = Terminal >= 0 ? Terminal : open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || o < 0 || e < 0 || chdir(Folder.c_str()) != 0) _exit(127);
    dup2(in, STDIN_FILENO);
    dup2(o, STDOUT_FILENO);
    dup2(e, STDERR_FILENO);
    if (Limits.FileSize >= 0) {
      // Writes past the limit fail with EFBIG, as on a full disk, instead
      // of killing the program.
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{static_cast<rlim_t>(Limits.FileSize),
                         static_cast<rlim_t>(Limits.FileSize)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    // A bound against a hang (a FIFO opened, say): the program dies with
    // SIGALRM instead of holding up the suite.
    alarm(240);
    line.Exec();
  }
  TCliRun run;
  int status = 0;
  rusage usage{};
  bool ended = false;
  if (child < 0) {
    ADD_FAILURE() << "could not run " << ZEZAVO_CLI;
    return run;
  }
  if (Terminal >= 0) {
    // The terminal stays open on this side too: a terminal whose last
    // writer closed may drop what the reader has not taken yet (under load
    // the program's last lines went missing). Once the program has ended, a
    // mark written after all it wrote shows where its output ends.
    const std::string mark = "<end of the program's output>";
    bool interrupted = false;
    char buffer[4096];
    for (;;) {
      if (!ended && wait4(child, &status, WNOHANG, &usage) == child) {
        ended = true;
        if (write(Terminal, mark.data(), mark.size()) != static_cast<ssize_t>(mark.size()))
          ADD_FAILURE() << "cannot write to the pseudo-terminal";
      }
      pollfd ready{Master, POLLIN, 0};
      if (poll(&ready, 1, 20) > 0) {
        const ssize_t n = read(Master, buffer, sizeof buffer);
        if (n <= 0) break;
        run.Err.append(buffer, static_cast<std::size_t>(n));
      }
      if (!interrupted && !ended && !InterruptAt.empty() &&
          run.Err.find(InterruptAt) != std::string::npos) {
        kill(child, SIGINT);
        interrupted = true;
      }
      if (const std::size_t at = run.Err.find(mark); ended && at != std::string::npos) {
        run.Err.erase(at);
        break;
      }
    }
    close(Terminal);
  }
  if (!ended && wait4(child, &status, 0, &usage) != child) {
    ADD_FAILURE() << "could not wait for " << ZEZAVO_CLI;
    return run;
  }
  run.PeakKiB = usage.ru_maxrss;
  run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.Out = ReadText(out);
  if (Terminal < 0) run.Err = ReadText(err);
  fs::remove(out);
  fs::remove(err);
  return run;
}
} // namespace

TCliRun RunCli(const std::vector<std::string>& Args, const fs::path& Folder,
               const std::vector<std::string>& Environment) {
  return Run(Args, Folder, -1, -1, {}, Environment);
}

TCliRun RunCliWith(const TCliLimits& Limits, const std::vector<std::string>& Args,
                   const fs::path& Folder) {
  return Run(Args, Folder, -1, -1, {}, {}, Limits);
}

TCliRun RunCliOnTerminal(const std::vector<std::string>& Args, const fs::path& Folder,
                         const std::string& InterruptAt) {
  int master = -1, terminal = -1;
  if (openpty(&master, &terminal, nullptr, nullptr, nullptr) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return {};
  }
  TCliRun run = Run(Args, Folder, terminal, master, InterruptAt, {});
  close(master);
  return run;
}

void RunTool(const std::string& Command, const fs::path& Folder) {
  const std::string line = "cd '" + Folder.string() + "' && " + Command;
  ASSERT_EQ(std::system(line.c_str()), 0) << line;
}

TScratchFolder::TScratchFolder() {
  std::random_device seed;
  FPath = fs::temp_directory_path() / ("zezavo-cli-test-" + std::to_string(seed()));
  fs::create_directories(FPath);
}

TScratchFolder::~TScratchFolder() {
  std::error_code error;
  fs::remove_all(FPath, error);
}

std::string Fixture(const std::string& Name) {
  const char* root = std::getenv("ZEZAVO_TEST_DATA");
  return (fs::path(root ? root : "tests/data") / Name).string();
}

TSound ReadWithSndfile(const fs::path& File) {
  TSound sound;
  SF_INFO info{};
  SNDFILE* file = sf_open(File.c_str(), SFM_READ, &info);
  if (!file) {
    ADD_FAILURE() << "libsndfile cannot read " << File << ": " << sf_strerror(nullptr);
    return sound;
  }
  sound.Channels = info.channels;
  sound.SampleRate = info.samplerate;
  sound.Format = info.format;
  sound.Samples.resize(static_cast<std::size_t>(info.frames * info.channels));
  // Its MPEG decoder may deliver fewer frames than the header promised.
  const sf_count_t frames = sf_readf_float(file, sound.Samples.data(), info.frames);
  sound.Samples.resize(static_cast<std::size_t>(std::max<sf_count_t>(frames, 0) * info.channels));
  sf_close(file);
  return sound;
}

void WriteWithSndfile(const fs::path& File, const std::vector<float>& Samples, int SampleRate,
                      int Channels) {
  SF_INFO info{};
  info.samplerate = SampleRate;
  info.channels = Channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(File.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  const auto frames = static_cast<sf_count_t>(Samples.size() / static_cast<std::size_t>(Channels));
  EXPECT_EQ(sf_writef_float(file, Samples.data(), frames), frames);
  sf_close(file);
}

std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> lines;
  std::istringstream in(Text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

std::vector<float> Interleaved(const std::vector<float>& Left, const std::vector<float>& Right) {
  std::vector<float> both;
  for (std::size_t n = 0; n < Left.size(); ++n) {
    both.push_back(Left[n]);
    both.push_back(Right[n]);
  }
  return both;
}

std::vector<float> Interleaved(const std::vector<std::vector<float>>& Channels) {
  std::size_t frames = 0;
  for (const auto& channel : Channels)
    frames = std::max(frames, channel.size());
  std::vector<float> interleaved;
  for (std::size_t i = 0; i < frames; ++i)
    for (const auto& channel : Channels)
      interleaved.push_back(i < channel.size() ? channel[i] : 0.0f);
  return interleaved;
}

std::vector<float> SoundChannel(const TSound& Sound, int C) {
  std::vector<float> samples;
  for (std::size_t i = static_cast<std::size_t>(C); i < Sound.Samples.size();
       i += static_cast<std::size_t>(Sound.Channels))
    samples.push_back(Sound.Samples[i]);
  return samples;
}

void WriteBytes(const fs::path& File, const std::string& Bytes) {
  std::ofstream(File, std::ios::binary) << Bytes;
}

std::string LE(uint32_t Value, int Bytes) {
  std::string text;
  for (int i = 0; i < Bytes; ++i)
    text += static_cast<char>(Value >> (8 * i));
  return text;
}

std::string BE(uint32_t Value, int Bytes) {
  std::string text;
  for (int i = Bytes - 1; i >= 0; --i)
    text += static_cast<char>(Value >> (8 * i));
  return text;
}

std::vector<double> FrdLevels(const std::string& Listing) {
  std::vector<double> levels;
  for (const std::string& line : Lines(Listing)) {
    if (line.empty() || line[0] == '*') continue;
    std::istringstream in(line);
    double hz = 0, db = 0;
    in >> hz >> db;
    levels.push_back(db);
  }
  return levels;
}

namespace {
// Prints "ok", or why the text in the file is no strict JSON.
const std::string kStrictParser = std::string(kStrictJsonPython) + R"(
try:
    strict_load(sys.argv[1])
    print("ok")
except ValueError as error:
    print(error)
)";
} // namespace

std::string StrictJson(const std::string& Text, const std::filesystem::path& Folder) {
  const std::filesystem::path file = Folder / "out.json";
  std::ofstream(file, std::ios::binary) << Text;
  return RunPythonScript(kStrictParser, {file.string()}).value_or("python3 failed");
}
