#include "measurement/FinishStep.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "audiofile/WaveFile.h"
#include "measurement/ResultFile.h"
#include "measurement/SignalChecks.h"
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
    // A gear file that cannot be read is skipped: the response is then the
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
  TFrame frames = 0;
  try {
    gear.SetFileName(FileName);
    gear.OpenRead();
    const int32_t channels = gear.Channels();
    frames = std::min(gear.SampleFrames(), Frames);
    if (channels < 1 || !gear.FormatValid()) throw std::runtime_error("gear file without channels");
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
  } catch (...) {
    gear.Close();
    return false;
  }
  // Read, but no response to divide by: refused rather than dividing the
  // result into zeros or NaNs.
  const std::span<const float> read(GearBlock.data(), static_cast<std::size_t>(frames));
  if (const auto bad = FirstBadSample(read))
    throw std::runtime_error("The gear file \"" + FileName + "\" holds the sample value " +
                             SampleText(bad->Value) + " at frame " + std::to_string(bad->Index) +
                             ": repair or replace it. The result was not saved.");
  if (IsSilent(read))
    throw std::runtime_error("The gear file \"" + FileName +
                             "\" is silent: choose the response of the measurement gear. The "
                             "result was not saved.");
  return true;
}

namespace {
// A result with nothing in it, or with values no file can hold, is a
// failed measurement, not one to save.
void RequireUsableResult(std::span<const float> Samples, bool Deconvolved) {
  const std::string what = Deconvolved ? "impulse response" : "recording";
  if (const auto bad = FirstBadSample(Samples))
    throw std::runtime_error("The " + what + " holds the value " + SampleText(bad->Value) +
                             " at sample " + std::to_string(bad->Index) +
                             ": the excitation, the gear file or the device gave unusable "
                             "samples. It was not saved.");
  if (IsSilent(Samples))
    throw std::runtime_error("The " + what +
                             " is all zero: nothing of the excitation came back. Check the "
                             "connections, the channels and the additional latency, then measure "
                             "again. It was not saved.");
}
} // namespace

void TFinishStep::SaveResult(const TFinishInput& Input) {
  FView.SetStatus("Saving... ");
  const TFinishOptions options = FOptions ? FOptions() : TFinishOptions{};
  if (options.Result) {
    // Without the deconvolution, the averaged recording is what the user can
    // deconvolve elsewhere.
    const TTimeDomain& source = Input.Deconvolved ? FIRTime : Input.Recording;
    const std::span<const float> samples(source.Channels().Items(0).ChannelData.data(),
                                         static_cast<std::size_t>(source.MaximumTime()));
    RequireUsableResult(samples, Input.Deconvolved);
    try {
      WriteResultFile(*options.Result, samples);
    } catch (const std::exception& error) {
      throw ESaveError(error.what());
    }
  }
  FView.SetProgress(100);
  FView.SetStatus("Done!");
}
