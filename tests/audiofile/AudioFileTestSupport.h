#pragma once
// Helpers of the audio-file tests: fixture paths, scratch files, the
// libsndfile oracle, running sox/ffmpeg, and building small RIFF images.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class TAudioFile;

std::string DataPath(const std::string& Name);

// Every sample of an open file, read in pieces of Piece samples.
std::vector<float> ReadAllSamples(TAudioFile& File, int Piece = 1 << 20);

// The what() of the EAudioFileError that Action throws; "opened" when it
// throws nothing.
std::string ErrorOf(const std::function<void()>& Action);

// A directory removed with everything in it when the object goes.
class TScratchDir {
public:
  TScratchDir();
  ~TScratchDir();
  std::string Path(const std::string& Name) const { return (FPath / Name).string(); }

private:
  std::filesystem::path FPath;
};

// What libsndfile reads from a file: integers left-justified in 32 bits
// (libsndfile's sf_read_int) and doubles without normalisation.
struct TSndfileImage {
  int Channels = 0;
  int SampleRate = 0;
  int Format = 0;
  int64_t Frames = 0;
  std::vector<int32_t> Ints;
  std::vector<double> Doubles;
};
TSndfileImage ReadWithSndfile(const std::string& FileName);

// sox's decode of a PCM file as 32-bit integers, left-justified like
// libsndfile's, without dither. Quiet: sox warns that a 24-byte AU header
// (what the AU writer is specified to write) is below the Sun minimum of 28.
std::vector<int32_t> ReadWithSox(const std::string& FileName);

// Writes Samples as a two-channel file of Bits bits through File (format
// and encoding already set), closes it, and checks what libsndfile (and,
// for integers, sox) reads back: the same floats, or the integers of
// round-to-nearest-even of x * (2^(Bits-1) - 1) saturated to the container.
void ExpectWrittenStereoReadsBack(TAudioFile& File, const std::string& Path, int Bits, bool Float,
                                  double Rate, const std::vector<float>& Samples);

// Runs a shell command and returns its standard output; fails the test on
// a nonzero exit.
std::vector<uint8_t> RunCommand(const std::string& Command);
std::vector<int16_t> AsInt16(const std::vector<uint8_t>& Bytes);

std::vector<uint8_t> ReadFileBytes(const std::string& FileName);
void WriteFileBytes(const std::string& FileName, const std::vector<uint8_t>& Bytes);

// A RIFF/WAVE (little-endian) or, with BigEndian, FORM/AIFF image built
// chunk by chunk.
struct TRiffBuilder {
  std::vector<uint8_t> Bytes;
  bool BigEndian;
  explicit TRiffBuilder(const char* Riff = "RIFF", const char* Wave = "WAVE",
                        bool BigEndian = false);
  // A chunk with its size field; a pad byte follows odd contents unless
  // NoPad. SizeField overrides the size written (for lying headers).
  TRiffBuilder& Chunk(const char* Id, const std::vector<uint8_t>& Contents, bool NoPad = false,
                      int64_t SizeField = -1);
  TRiffBuilder& Raw(const std::vector<uint8_t>& Contents);
  std::vector<uint8_t> Finish(); // form size = length - 8, in the form's byte order
};

std::vector<uint8_t> PcmFormat(int Tag, int Channels, int Rate, int BitsPerSample,
                               int BlockAlign = 0);
std::vector<uint8_t> Le16(const std::vector<int>& Values);
std::vector<uint8_t> Be16(const std::vector<int>& Values);
std::vector<uint8_t> Be32(const std::vector<uint32_t>& Values);
