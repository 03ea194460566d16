#pragma once
// Sun/NeXT ".snd" files: a 24-byte big-endian header, then big-endian
// samples (µ-law, linear 8 to 32 bits, float 32 and 64).
#include "audiofile/AudioFile.h"

class TAUFile : public TAudioFile {
public:
  TAUFile();
  ~TAUFile() override;

  static const TAudioFileClass& ClassType();
  const TAudioFileClass& FileClass() const override { return ClassType(); }

  void SetBitsPerSample(int32_t Value) override;
  void SetChannels(int32_t Value) override;
  void SetSampleRate(double Value) override;
  void SetSampleFrames(TFrame Value) override;
  TFrame SampleFrames() const override;
  // Throws "Unsupported" for an encoding code it does not know.
  int32_t BitsPerSample() const override;
  int32_t Channels() const override { return static_cast<int32_t>(FChannels); }
  double SampleRate() const override { return FSampleRate; }
  // False after opening a G.721 ADPCM (23) or A-law (27) file: its header
  // reads, its samples do not (reading them fails with "Unsupported!").
  bool FormatValid() const override { return FFormatValid; }
  std::string FormatProblem() const override;
  TSampleEncoding Encoding() const override;
  // Throws "Invalid Encoding for *.au!" for encodings AU cannot carry.
  void SetEncoding(TSampleEncoding Value) override;
  uint32_t EncodingCode() const { return FCode; }
  uint32_t DataOffset() const { return FOffset; }

  void OpenWrite() override;
  void OpenRead() override;
  void Close() override;
  void ReadSamples(float* Samples, TFrame Count) override;
  void ReadSamplesPerChannel(TArrayOfSingleArray& Data, TFrame Frames) override;
  void WriteSamples(const float* Samples, TFrame Count) override;

private:
  bool HasCodec() const { return FCode >= 1 && FCode <= 7; }
  void InstallCodec(TStream& Stream, int64_t Start, int64_t Size);

  uint32_t FOffset = 24;
  uint32_t FSize = 0;
  uint32_t FCode = 6;
  uint32_t FSampleRate = 0;
  uint32_t FChannels = 0;
  bool FFormatValid = false;
};
