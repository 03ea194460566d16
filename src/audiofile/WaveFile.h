#pragma once
// RIFF/WAVE files, and their 64-bit form RF64 (read only). Reads linear PCM of 8, 16, 24 and 32
// bits, IEEE float of 32 and 64 bits (plain or extensible), Microsoft and IMA ADPCM, and MPEG audio
// (decoded to PCM in memory when opened). Writes PCM and float; three or more channels use the
// extensible form. Keeps "bext" and "cart" chunks and LIST/INFO fields as tags, and writes INFO
// fields when given.
#include <array>

#include "audiofile/AudioFile.h"
#include "audiofile/InfoChunk.h"

class TWaveFile : public TAudioFile {
public:
  TWaveFile();
  ~TWaveFile() override;

  static const TAudioFileClass& ClassType();
  const TAudioFileClass& FileClass() const override { return ClassType(); }

  void SetBitsPerSample(int32_t Value) override;
  void SetChannels(int32_t Value) override;
  void SetSampleRate(double Value) override;
  void SetSampleFrames(TFrame Value) override;
  TFrame SampleFrames() const override { return FSampleFrames; }
  int32_t BitsPerSample() const override;
  int32_t Channels() const override;
  double SampleRate() const override;
  bool FormatValid() const override { return FFormatValid; }
  std::string FormatProblem() const override;
  TSampleEncoding Encoding() const override;
  // Throws "Invalid Encoding for WAV-Files!" for encodings WAV cannot carry.
  void SetEncoding(TSampleEncoding Value) override;

  int64_t ReadRawData(void* Buffer, int64_t ByteCount) override;
  int64_t WriteRawData(const void* Buffer, int64_t ByteCount) override;
  void OpenWrite() override;
  void OpenRead() override;
  // MPEG data is decoded in pieces and counted, not decoded into memory:
  // format and SampleFrames are set, the samples read as silence.
  void OpenReadHeader() override;
  void Close() override;
  bool SeekToFrame(TFrame Frame) override;

  // The format block as read or set ("fmt " contents, little-endian).
  uint16_t FormatTag() const;
  uint16_t BlockAlign() const;
  // The low byte of the format tag, or of the sub-format for extensible files.
  int EncodingCode() const;
  // The "fact" sample count, -1 when the file has none.
  int64_t FactSampleCount() const { return FFactSampleCount; }
  // Text fields written as a LIST/INFO chunk after the samples when a
  // written file is closed; none by default. A reader finds them as a
  // TInfoListTag.
  void SetInfo(std::vector<TInfoField> Fields) { FInfo = std::move(Fields); }

  static constexpr size_t kMaxFormatSize = 166;

private:
  uint16_t Field16(size_t Offset) const;
  uint32_t Field32(size_t Offset) const;
  void SetField16(size_t Offset, uint32_t Value);
  void SetField32(size_t Offset, uint32_t Value);
  void SetCode(int Code); // in the plain or extensible form the channel count asks for
  void UpdateDerived();   // block align, bytes per second, bytes per sample

  void ParseHeader(TStream& Stream);
  template <typename TTag>
  void ReadTag(TStream& Stream, const struct TChunkHeader& Chunk);
  bool Readable() const;
  TDataRegion DataRegion(TStream& Stream) const;
  void OpenLinear();
  void OpenAdpcm();
  void OpenMpeg();
  void ScanMpeg(int64_t Size);
  void FinishWriting();
  // Writes the INFO fields at the stream's position; the bytes written.
  int64_t WriteInfo(TStream& Stream) const;
  void ReadInfo(TStream& Stream, const struct TChunkHeader& Chunk);

  std::array<uint8_t, kMaxFormatSize> FFormat{};
  size_t FFormatSize = 0; // bytes of the format block the file supplied
  TFrame FSampleFrames = 0;
  bool FFormatValid = false;
  std::string FFormatProblem; // why FFormatValid is false after OpenRead
  int64_t FFactSampleCount = -1;
  std::vector<int64_t> FDataChunks;     // first sample byte of each "data" chunk
  int64_t FDeclaredDataSize = 0;        // size of the first "data" chunk (from "ds64" in RF64)
  bool FDeclaredSizeKnown = false;      // false for a size field left open or saturated
  int64_t FHeaderSize = 0;              // bytes before the samples, when writing
  std::unique_ptr<TStream> FFileStream; // set aside while a decoded MPEG image is read
  std::vector<TInfoField> FInfo;        // written after the samples
  bool FHeaderOnly = false;             // OpenRead called by OpenReadHeader
  double FRequestedRate = 44100;        // as given, before the header field rounded it
};
