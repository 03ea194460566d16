#pragma once
// Helpers of the command-line tests: running zezavo-cli as a subprocess,
// scratch folders, fixtures, and libsndfile as the oracle for sound files.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct TCliRun {
  int ExitCode = -1;
  std::string Out;  // stdout
  std::string Err;  // stderr
  long PeakKiB = 0; // the program's largest resident set
};

// Runs the built zezavo-cli with Args in Folder (stdin empty) and waits.
// Environment adds "NAME=value" entries to the program's environment.
TCliRun RunCli(const std::vector<std::string>& Args, const std::filesystem::path& Folder,
               const std::vector<std::string>& Environment = {});

// What RunCliWith imposes on the program: a limit on the size of any file
// it writes (as a nearly full disk would), stdout on /dev/full.
struct TCliLimits {
  long long FileSize = -1; // bytes; -1: none
  bool StdoutFull = false;
};
TCliRun RunCliWith(const TCliLimits& Limits, const std::vector<std::string>& Args,
                   const std::filesystem::path& Folder);

// The same with stderr on a pseudo-terminal; Err holds what the terminal
// received. Once that holds InterruptAt (if given), the program gets SIGINT,
// as from Ctrl-C.
TCliRun RunCliOnTerminal(const std::vector<std::string>& Args, const std::filesystem::path& Folder,
                         const std::string& InterruptAt = {});

// Runs a shell command (sox, say) in Folder; fails the test when it fails.
void RunTool(const std::string& Command, const std::filesystem::path& Folder);

// A folder of its own, removed with its contents when the object goes.
class TScratchFolder {
public:
  TScratchFolder();
  ~TScratchFolder();
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return FPath; }
  std::filesystem::path operator/(const std::string& Name) const { return FPath / Name; }

private:
  std::filesystem::path FPath;
};

// A file of tests/data.
std::string Fixture(const std::string& Name);

// A sound file as libsndfile reads it: samples as floats, interleaved.
struct TSound {
  int Channels = 0;
  int SampleRate = 0;
  int Format = 0; // SF_FORMAT_... major | subtype
  std::vector<float> Samples;
  std::size_t Frames() const { return Channels ? Samples.size() / Channels : 0; }
};
// Fails the test (and returns an empty sound) when libsndfile cannot read it.
TSound ReadWithSndfile(const std::filesystem::path& File);
// A 32-bit float WAV file written by libsndfile; Samples interleaved.
void WriteWithSndfile(const std::filesystem::path& File, const std::vector<float>& Samples,
                      int SampleRate, int Channels = 1);

// Bytes written as File's whole content (a crafted header, say).
void WriteBytes(const std::filesystem::path& File, const std::string& Bytes);
// Value as Bytes bytes, least (LE) or most (BE) significant first.
std::string LE(uint32_t Value, int Bytes);
std::string BE(uint32_t Value, int Bytes);

// "ok\n" when Text is JSON to Python's strict parser (NaN, Infinity and
// numbers beyond a double refused), else why not; written to Folder first.
std::string StrictJson(const std::string& Text, const std::filesystem::path& Folder);

// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& Text);

// The second column (dB) of an FRD or text listing's rows; "*" lines skipped.
std::vector<double> FrdLevels(const std::string& Listing);
// Two channels' samples as the frames of a stereo file.
std::vector<float> Interleaved(const std::vector<float>& Left, const std::vector<float>& Right);
// Channels side by side as the frames of one file, the shorter ones padded
// with zeros.
std::vector<float> Interleaved(const std::vector<std::vector<float>>& Channels);
// Channel C of a sound's frames.
std::vector<float> SoundChannel(const TSound& Sound, int C);
