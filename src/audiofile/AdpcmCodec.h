#pragma once
// Block-based ADPCM decoders (Microsoft ADPCM, IMA/DVI ADPCM) delivering
// 16-bit samples. One block is decoded at a time into a cache of
// SamplesPerBlock frames; reads, raw reads and seeks are served from it.
#include <vector>

#include "audiofile/SampleCodec.h"

struct TAdpcmLayout {
  int Channels = 1;
  int BlockAlign = 0;      // bytes per block, header included
  int SamplesPerBlock = 0; // frames per full block
  TFrame TotalFrames = 0;  // frames the data holds (a "fact" count may cut the padding)
};

class TAdpcmCodec : public TSampleCodec {
public:
  TFrame ReadSamples(float* Samples, TFrame Count) override;
  int64_t ReadRawData(void* Buffer, int64_t ByteCount) override;
  bool SeekToFrame(TFrame Frame) override;
  int64_t Position() const override { return FByte; }

protected:
  TAdpcmCodec(const TDataRegion& Region, const TAdpcmLayout& Layout);
  // Decodes one block of Bytes bytes (a full block or the shorter last one)
  // into Out, interleaved; returns the frames decoded, at most SamplesPerBlock.
  virtual int DecodeBlock(const uint8_t* Block, int Bytes, int16_t* Out) = 0;
  const TAdpcmLayout& Layout() const { return FLayout; }

private:
  // Decodes the block holding interleaved sample Index; false past the data.
  bool LoadBlockFor(int64_t Index);

  TDataRegion FRegion;
  TAdpcmLayout FLayout;
  std::vector<uint8_t> FRaw;
  std::vector<int16_t> FBlock;
  int64_t FBlockIndex = -1;
  int FBlockFrames = 0;
  int64_t FByte = 0; // position in the decoded 16-bit stream
};

class TMsAdpcmCodec : public TAdpcmCodec {
public:
  struct TCoefficient {
    int Coef1, Coef2;
  };
  // Coefficients: the pairs of the format block (normally the standard seven).
  TMsAdpcmCodec(const TDataRegion& Region, const TAdpcmLayout& Layout,
                std::vector<TCoefficient> Coefficients);
  // Frames in a block of Bytes bytes for Channels channels (0 if too short).
  static int FramesInBlock(int Bytes, int Channels);

protected:
  int DecodeBlock(const uint8_t* Block, int Bytes, int16_t* Out) override;

private:
  std::vector<TCoefficient> FCoefficients;
};

class TImaAdpcmCodec : public TAdpcmCodec {
public:
  TImaAdpcmCodec(const TDataRegion& Region, const TAdpcmLayout& Layout);
  static int FramesInBlock(int Bytes, int Channels);

protected:
  int DecodeBlock(const uint8_t* Block, int Bytes, int16_t* Out) override;
};
