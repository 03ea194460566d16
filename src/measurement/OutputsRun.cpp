#include "measurement/OutputsRun.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "signal/LevelConversions.h"

namespace {

std::unique_ptr<TTimeDomain> CopyOf(const TTimeDomain& Domain) {
  auto copy = std::make_unique<TTimeDomain>();
  const TFrame length = Domain.MaximumTime();
  for (int32_t c = 0; c < Domain.Channels().Count(); ++c)
    copy->Channels().Add();
  copy->SetMaximumTime(length);
  for (int32_t c = 0; c < Domain.Channels().Count(); ++c) {
    const TSingleArray& from = Domain.Channels().Items(c).ChannelData;
    std::copy_n(from.begin(), std::min<TFrame>(length, Length(from)),
                copy->Channels().Items(c).ChannelData.begin());
  }
  return copy;
}

float LargestMagnitude(const TTimeDomain& Domain) {
  float peak = 0.0f;
  for (int32_t c = 0; c < Domain.Channels().Count(); ++c) {
    const TSingleArray& data = Domain.Channels().Items(c).ChannelData;
    const auto end = data.begin() + std::min<TFrame>(Domain.MaximumTime(), Length(data));
    for (auto v = data.begin(); v != end; ++v)
      peak = std::max(peak, std::fabs(*v));
  }
  return peak;
}
} // namespace

TOutputsRun::TOutputsRun(TMeasurementEngine& Engine, const TTimeDomain& Recording,
                         TOutputsRequest Request)
    : FEngine(Engine), FRecording(Recording), FRequest(std::move(Request)),
      FNoiseFloorSeconds(Engine.Settings().NoiseFloorSeconds.load()),
      FMaximumLengthSeconds(Engine.Settings().MaximumLengthSeconds.load()) {
  if (FRequest.Outputs.empty())
    throw std::invalid_argument("A run of several outputs needs at least one output.");
  if (FRequest.Overlap && FRequest.Overlap->Starts.size() != FRequest.Outputs.size())
    throw std::invalid_argument("The overlap plan has a start for each output.");
}

TOutputsRun::~TOutputsRun() {
  TMeasurementSettings& settings = FEngine.Settings();
  settings.NoiseFloorSeconds = FNoiseFloorSeconds;
  settings.MaximumLengthSeconds = FMaximumLengthSeconds;
  settings.Playback.clear();
  settings.CarriedNoise.clear();
}

int32_t TOutputsRun::Takes() const {
  return FRequest.Overlap ? 1 : static_cast<int32_t>(FRequest.Outputs.size());
}

std::vector<int32_t> TOutputsRun::OutputsOf(int32_t Take) const {
  if (FRequest.Overlap) return FRequest.Outputs;
  return {FRequest.Outputs[static_cast<std::size_t>(Take)]};
}

void TOutputsRun::PrepareTake(int32_t Take) {
  TMeasurementSettings& settings = FEngine.Settings();
  settings.Playback.clear();
  const std::vector<int32_t> outputs = OutputsOf(Take);
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    const TFrame start = FRequest.Overlap ? FRequest.Overlap->Starts[k] : 0;
    settings.Playback.push_back({outputs[k], start});
    if (FRequest.ReferenceOutput >= 0)
      settings.Playback.push_back({FRequest.ReferenceOutput, start});
  }
  // The noise is measured before the first take; the later ones carry it.
  settings.NoiseFloorSeconds = Take == 0 ? FNoiseFloorSeconds : 0;
  settings.CarriedNoise.clear();
  if (Take > 0) settings.CarriedNoise = FKept.front().Take.Channels;
  if (const auto& plan = FRequest.Overlap) {
    // The maximum length bounds each output's response, not the one take.
    const TFrame longest = plan->Starts.back() + plan->SweepLength + plan->Decay;
    settings.MaximumLengthSeconds =
        static_cast<int32_t>(std::ceil(static_cast<double>(longest) / plan->SampleRate));
  }
}

void TOutputsRun::KeepTake(int32_t Take) {
  if (static_cast<std::size_t>(Take) != FKept.size())
    throw std::logic_error("The takes of a run are kept in order.");
  FKept.push_back({CopyOf(FRecording), FEngine.Take()});
}

TFinishOptions TOutputsRun::OptionsFor(std::size_t K, const TFinishOptions& Base) const {
  TFinishOptions options = Base;
  const int32_t output = FRequest.Outputs[K];
  options.Setup.OutputName = static_cast<std::size_t>(output) < FRequest.OutputNames.size()
                                 ? FRequest.OutputNames[static_cast<std::size_t>(output)]
                                 : std::string();
  options.Setup.RunOutputs = FRequest.Outputs;
  options.Setup.ReferenceOutput = FRequest.ReferenceOutput;
  if (FRequest.Overlap) {
    options.WindowStart = FRequest.Overlap->Starts[K];
    // Each response as long as a take of its own would keep.
    options.WindowLength = FRequest.Overlap->Decay;
  }
  return options;
}

TFinishInput TOutputsRun::InputFor(std::size_t K, TTake& Take, const TKeptTake& Kept) const {
  Take = Kept.Take;
  Take.Output = FRequest.Outputs[K];
  const int32_t reps = std::max(Take.Repetitions, 1);
  return TFinishInput{FEngine.PlayedExcitation(), *Kept.Recording, (reps + 1) * 100 / (reps + 2),
                      true, &Take};
}

std::vector<TOutputResult> TOutputsRun::Finish(const TFinishOptions& Options,
                                               const std::vector<std::string>& FileNames,
                                               TTimeDomain& IRTime, IMeasurementView& View) {
  if (FKept.size() != static_cast<std::size_t>(Takes()))
    throw std::logic_error("Every take of the run must have ended before its results.");
  if (FileNames.size() != FRequest.Outputs.size())
    throw std::logic_error("A run of outputs needs a result file for each.");
  const auto keptFor = [this](std::size_t K) -> const TKeptTake& {
    return FKept[FRequest.Overlap ? 0 : K];
  };
  // One factor for every output: the one that brings the loudest response
  // to -0.1 dBFS.
  FFactor.reset();
  if (Options.Normalize) {
    // The first pass only looks for the loudest response: it shows nothing.
    TSilentMeasurementView silent;
    float loudest = 0.0f;
    for (std::size_t k = 0; k < FRequest.Outputs.size(); ++k) {
      TFinishOptions options = OptionsFor(k, Options);
      options.Normalize = false;
      options.Harmonics = 0;
      TFinishStep step(IRTime, silent, options);
      TTake take;
      step.Deconvolve(InputFor(k, take, keptFor(k)));
      loudest = std::max(loudest, LargestMagnitude(IRTime));
    }
    if (loudest > 0.0f) FFactor = DecibelToAmplitude(-0.1f) / loudest;
  }
  std::vector<TOutputResult> results;
  std::string failure;
  for (std::size_t k = 0; k < FRequest.Outputs.size(); ++k) {
    TFinishOptions options = OptionsFor(k, Options);
    options.NormalizationFactor = FFactor;
    if (options.Result) options.Result->FileName = FileNames[k];
    TFinishStep step(IRTime, View, options);
    TTake take;
    const TFinishInput input = InputFor(k, take, keptFor(k));
    try {
      step.Deconvolve(input);
      step.SaveResult(input);
    } catch (const std::exception& error) {
      if (failure.empty())
        failure = "Output " + std::to_string(FRequest.Outputs[k]) + ": " + error.what();
    }
    if (step.Record().File.empty()) continue;
    TOutputResult result{FRequest.Outputs[k], step.Record(), {}};
    for (int32_t c = 0; c < IRTime.Channels().Count(); ++c) {
      const TSingleArray& samples = IRTime.Channels().Items(c).ChannelData;
      result.Response.emplace_back(
          samples.begin(), samples.begin() + std::min(IRTime.MaximumTime(), Length(samples)));
    }
    results.push_back(std::move(result));
  }
  if (!failure.empty()) throw std::runtime_error(failure);
  return results;
}
