#pragma once
// A SOFA file (AES69) read as a sound file: one measurement and one emitter
// of its impulse responses Data.IR [M R N] or [M R N E], their receivers as
// the channels (or one receiver alone), at Data.SamplingRate, each delayed
// by its Data.Delay. Any FIR convention reads (GeneralFIR, SingleRoomSRIR,
// SingleRoomMIMOSRIR, SimpleFreeFieldHRIR, ...); a netCDF file that is not
// SOFA, or SOFA of transfer functions, is refused with the reason. The
// chosen responses are read whole when the file is opened. Read only.
#include <optional>
#include <string>
#include <vector>

#include "audiofile/AudioFile.h"

// Which responses of a SOFA file are read; unset: the first measurement and
// emitter, and every receiver.
struct TSofaSelection {
  std::optional<int64_t> Measurement, Receiver, Emitter;
};

// What a SOFA file holds, for a description.
struct TSofaLayout {
  std::string Conventions; // "GeneralFIR 1.0 (SOFA 2.1)"
  int64_t Measurements = 0, Receivers = 0, Samples = 0, Emitters = 0;
  int64_t Measurement = 0, Emitter = 0; // the ones read
  std::optional<int64_t> Receiver;      // unset: all, as channels
  std::string Title, Comment;
};

class TSofaFile : public TAudioFile {
public:
  TSofaFile() = default;
  explicit TSofaFile(TSofaSelection Selection) : FSelection(Selection) {}
  ~TSofaFile() override;

  static const TAudioFileClass& ClassType();
  const TAudioFileClass& FileClass() const override { return ClassType(); }

  void SetBitsPerSample(int32_t) override {}
  void SetChannels(int32_t) override {}
  void SetSampleRate(double) override {}
  void SetSampleFrames(TFrame) override {}
  TFrame SampleFrames() const override { return FFrames; }
  int32_t BitsPerSample() const override { return FBits; }
  int32_t Channels() const override { return FChannels; }
  double SampleRate() const override { return FRate; }
  double Duration() const override { return FRate > 0 ? static_cast<double>(FFrames) / FRate : 0; }
  bool FormatValid() const override { return FChannels > 0; }
  TSampleEncoding Encoding() const override { return TSampleEncoding::seFloat; }
  void SetEncoding(TSampleEncoding) override {}

  // Throws EAudioFileError: SOFA files are written by WriteSofaFile (SofaFile.h).
  void OpenWrite() override;
  // Throws EAudioFileError naming the file for one netCDF cannot open, one
  // that is not SOFA or not of impulse responses, and an index of the
  // selection outside its dimension (naming the range).
  void OpenRead() override;
  // The layout and the rate, no samples (they read as silence).
  void OpenReadHeader() override;
  void Close() override;
  bool SeekToFrame(TFrame Frame) override;
  void ReadSamples(float* Samples, TFrame Count) override;

  const TSofaLayout& Layout() const { return FLayout; }

private:
  void Open(bool Samples);

  TSofaSelection FSelection;
  TSofaLayout FLayout;
  std::vector<float> FSamples; // interleaved
  TFrame FFrames = 0, FPosition = 0;
  int32_t FChannels = 0, FBits = 64;
  double FRate = 0;
};

// Whether FileName ends in ".sofa" (any case).
bool HasSofaExtension(const std::string& FileName);

// Whether a file of this name, starting with Start (its first bytes), is
// read as SOFA: the extension ".sofa", or netCDF's or HDF5's signature.
bool IsSofaCandidate(const std::string& FileName, const std::string& Start);
