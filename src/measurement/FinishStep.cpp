#include "measurement/FinishStep.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "audiofile/WaveFile.h"
#include "measurement/SpectralDivision.h"
#include "signal/LevelConversions.h"

TFinishStep::TFinishStep(TTimeDomain& IRTime, IMeasurementView& View,
                         std::function<TFinishOptions()> Options)
    : FIRTime(IRTime), FView(View), FOptions(std::move(Options)) {}

void TFinishStep::Deconvolve(const TFinishInput& Input) {
  const TSingleArray& excitation = Input.Excitation;
  const TSingleArray& recording = Input.Recording.Channels().Items(0).ChannelData;
  const TFrame e = Length(excitation);
  const TFrame r = Input.Recording.MaximumTime();
  const TFinishOptions options = FOptions ? FOptions() : TFinishOptions{};

  FView.SetStatus("Deconvolution in Progress... ");
  FView.SetProgress(Input.Progress);

  FDeconvolutionFFT.reset();
  const int32_t n = DeconvolutionLength(e, r);
  const int32_t h = n / 2;
  FDeconvolutionFFT = std::make_unique<TFFTRealSingle>(n);
  TFFTRealSingle& fft = *FDeconvolutionFFT;

  // Four blocks of N floats (six with a gear file), released at the end.
  std::vector<float> excitationBlock(static_cast<std::size_t>(n), 0.0f);
  std::vector<float> recordingBlock(static_cast<std::size_t>(n), 0.0f);
  std::copy(excitation.begin(), excitation.end(), excitationBlock.begin());
  std::copy_n(recording.begin(), r, recordingBlock.begin());
  std::vector<float> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
  fft.ForwardTransform(x, excitationBlock);
  fft.ForwardTransform(y, recordingBlock);
  DivideSpectra(y, x);

  if (!options.GearFileName.empty()) {
    std::vector<float> gearBlock(static_cast<std::size_t>(n), 0.0f);
    // What a broken gear file gives is swallowed: the response is then the
    // uncompensated one.
    if (ReadGear(options.GearFileName, gearBlock, h)) {
      std::vector<float> g(static_cast<std::size_t>(n));
      fft.ForwardTransform(g, gearBlock);
      DivideSpectra(y, g);
    }
  }

  fft.InverseTransform(y, recordingBlock);
  fft.RescaleByLength(recordingBlock);

  const TFrame length = r - e;
  if (length < 1) throw std::runtime_error("Wrong IR Size: " + std::to_string(length));
  FIRTime.SetMaximumTime(length);
  TTimeDomainChannel& ir = FIRTime.Channels().Items(0);
  std::copy_n(recordingBlock.begin(), length, ir.ChannelData.begin());

  if (options.Normalize) {
    FView.SetStatus("Normalizing...");
    float peak = 0.0f;
    for (float v : ir.ChannelData)
      peak = std::max(peak, std::fabs(v));
    // An all-zero response stays zero.
    if (peak > 0.0f) {
      const float factor = DecibelToAmplitude(-0.1f) / peak;
      for (float& v : ir.ChannelData)
        v *= factor;
    }
  }
  ir.SetVisible(true);
  FView.RedrawRecordingChart();
  FView.ResponseChanged();
}

bool TFinishStep::ReadGear(const std::string& FileName, std::span<float> GearBlock, TFrame Frames) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(FileName, error)) return false;
  TWaveFile gear;
  try {
    gear.SetFileName(FileName);
    gear.OpenRead();
    const int32_t channels = gear.Channels();
    const TFrame frames = std::min(gear.SampleFrames(), Frames);
    if (channels < 1) throw std::runtime_error("gear file without channels");
    // Read in chunks of frames; keep the first channel.
    constexpr TFrame kChunk = 4096;
    std::vector<float> buffer(static_cast<std::size_t>(kChunk) * channels);
    for (TFrame done = 0; done < frames;) {
      const TFrame count = std::min(kChunk, frames - done);
      gear.ReadSamples(buffer.data(), count * channels);
      for (TFrame j = 0; j < count; ++j)
        GearBlock[static_cast<std::size_t>(done + j)] =
            buffer[static_cast<std::size_t>(j) * channels];
      done += count;
    }
    gear.Close();
    return true;
  } catch (...) {
    gear.Close();
    return false;
  }
}

void TFinishStep::SaveResult(const TFinishInput& Input) {
  FView.SetStatus("Saving... ");
  const TFinishOptions options = FOptions ? FOptions() : TFinishOptions{};
  if (options.Result) {
    const TResultTarget& target = *options.Result;
    // Without the deconvolution, the averaged recording is what the user can
    // deconvolve elsewhere.
    const TTimeDomain& source = Input.Deconvolved ? FIRTime : Input.Recording;
    const TSingleArray& samples = source.Channels().Items(0).ChannelData;
    const TFrame frames = source.MaximumTime();
    TWaveFile result;
    try {
      result.SetFileName(target.FileName);
      result.SetChannels(target.Channels);
      result.SetSampleRate(target.SampleRate);
      result.SetBitsPerSample(target.BitsPerSample);
      result.SetEncoding(target.Float ? TSampleEncoding::seFloat : TSampleEncoding::seLinear);
      result.SetSampleFrames(frames);
      result.OpenWrite();
      result.WriteSamples(samples.data(), frames);
      result.Close();
    } catch (const std::exception& error) {
      result.Close();
      throw ESaveError(error.what());
    }
  }
  FView.SetProgress(100);
  FView.SetStatus("Done!");
}
