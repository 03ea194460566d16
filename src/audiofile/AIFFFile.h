#pragma once
// Uncompressed AIFF files: big-endian linear PCM of 1 to 4 bytes per
// sample. AIFF-C is refused.
#include "audiofile/AudioFile.h"

class TAIFFFile : public TAudioFile {
public:
  TAIFFFile() = default;
  ~TAIFFFile() override;

  static const TAudioFileClass& ClassType();
  const TAudioFileClass& FileClass() const override { return ClassType(); }

  void SetBitsPerSample(int32_t Value) override;
  void SetChannels(int32_t Value) override;
  void SetSampleRate(double Value) override;
  void SetSampleFrames(TFrame Value) override;
  TFrame SampleFrames() const override { return FSampleFrames; }
  int32_t BitsPerSample() const override { return FSampleSize; }
  int32_t Channels() const override { return FChannels; }
  double SampleRate() const override;
  bool FormatValid() const override { return FFormatValid; }
  TSampleEncoding Encoding() const override { return TSampleEncoding::seLinear; }
  // Throws "Invalid Encoding for AIFF Files!" for anything but seLinear.
  void SetEncoding(TSampleEncoding Value) override;

  void OpenWrite() override;
  void OpenRead() override;
  void Close() override;

private:
  void ParseHeader(TStream& Stream);
  void FinishWriting();

  // The Common chunk ("COMM"), in native order.
  int16_t FChannels = 0;
  uint32_t FFrames = 0;
  int16_t FSampleSize = 0;
  uint8_t FRate[10] = {}; // 80-bit extended, big-endian
  bool FFormatValid = false;
  TFrame FSampleFrames = 0;
  int64_t FSoundPosition = 0; // just after the "SSND" size field
  int64_t FSoundEnd = 0;      // end of the "SSND" chunk as declared
  uint32_t FSoundOffset = 0;
  uint32_t FSoundBlockSize = 0;
};
