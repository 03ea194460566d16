#include "measurement/FinishStep.h"
#include "analysis/MicrophoneCorrection.h"
#include "measurement/MicrophoneCalibrationFile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <vector>

#include "audiofile/AudioFileError.h"
#include "audiofile/NameLock.h"
#include "audiofile/WaveFile.h"
#include "measurement/ContainerChannels.h"
#include "measurement/Deconvolver.h"
#include "measurement/HarmonicFiles.h"
#include "measurement/InputLabel.h"
#include "measurement/MeasurementError.h"
#include "measurement/NoiseFloorLevels.h"
#include "measurement/ResponseEnd.h"
#include "measurement/ResultFile.h"
#include "measurement/SignalChecks.h"
#include "measurement/SpectralDivision.h"
#include "measurement/Take.h"
#include "measurement/TakeStamp.h"
#include "signal/LevelConversions.h"

namespace {
// The recording channel of each result channel: the take's, or every
// recorded channel in order.
std::vector<int32_t> ResultChannels(const TFinishInput& Input) {
  if (Input.Take && !Input.Take->Results.empty()) return Input.Take->Results;
  std::vector<int32_t> all(static_cast<std::size_t>(Input.Recording.Channels().Count()));
  std::iota(all.begin(), all.end(), 0);
  return all;
}

int32_t ReferenceChannel(const TFinishInput& Input) {
  return Input.Take ? Input.Take->Reference : -1;
}

int32_t InputOf(const TFinishInput& Input, int32_t Channel) {
  return Input.Take && static_cast<std::size_t>(Channel) < Input.Take->Channels.size()
             ? Input.Take->Channels[static_cast<std::size_t>(Channel)].Input
             : Channel;
}

// A level factor back in the decibels it was made from: a float's factor
// carries some millionths of a dB, which a thousandth's rounding takes off.
double FactorInDecibels(float Factor) {
  return std::round(static_cast<double>(AmplitudeToDecibel(Factor)) * 1000) / 1000;
}

// The position of the largest magnitude among the Count samples from From.
TFrame PeakPosition(const std::vector<float>& Block, TFrame From, TFrame Count) {
  const auto begin = Block.begin() + static_cast<std::ptrdiff_t>(From);
  return std::max_element(begin, begin + static_cast<std::ptrdiff_t>(Count),
                          [](float a, float b) { return std::fabs(a) < std::fabs(b); }) -
         Block.begin();
}
} // namespace

TFinishStep::TFinishStep(TTimeDomain& IRTime, IMeasurementView& View, TFinishOptions Options)
    : FIRTime(IRTime), FView(View), FOptions(std::move(Options)) {}

void TFinishStep::Deconvolve(const TFinishInput& Input) {
  const TSingleArray& excitation = Input.Excitation;
  const TFrame e = Length(excitation);
  const TFrame r = Input.Recording.MaximumTime();
  const TFinishOptions& options = FOptions;
  const std::vector<int32_t> results = ResultChannels(Input);
  const int32_t reference = ReferenceChannel(Input);

  FView.SetStatus("Deconvolution in Progress... ");
  FView.SetProgress(Input.Progress);

  FHarmonics.reset();
  FHarmonicsRefusal = {};
  const int32_t n = DeconvolutionLength(e, r);
  const int32_t h = n / 2;
  FWorkspace.Prepare(n);

  // The excitation's spectrum (on a worker, meanwhile) and the gear's, once
  // for every channel; then per channel a recording block, which receives
  // its response.
  TDeconvolver deconvolver(FWorkspace, std::span<const float>(excitation));
  std::vector<float>& block = FWorkspace.Block;
  FGearUsed.clear();
  if (options.Gear || !options.GearFileName.empty()) {
    std::shared_ptr<const TGearResponse> gear = options.Gear;
    if (!gear) {
      try {
        gear = ReadGearResponse(options.GearFileName);
      } catch (const std::exception& error) {
        throw std::runtime_error("The gear file " + std::string(error.what()));
      }
    }
    // Only its first half transform counts.
    const auto frames = std::min(gear->Samples.size(), static_cast<std::size_t>(h));
    RequireGearSound(*gear, frames);
    block.assign(static_cast<std::size_t>(n), 0.0f);
    std::copy_n(gear->Samples.begin(), frames, block.begin());
    deconvolver.SetGear(block);
    FGearUsed = gear->FileName;
  }
  // Block := the response of recording channel Channel; Block is zero from
  // ZeroFrom on already.
  const auto respond = [&](int32_t Channel, bool Gear, std::vector<float>& Block,
                           std::size_t ZeroFrom = SIZE_MAX) {
    deconvolver.Respond(Samples(Input.Recording, Channel), Gear, Block, ZeroFrom);
  };

  const double rate = Input.Take && Input.Take->SampleRate > 0 ? Input.Take->SampleRate : 44100.0;
  const TFrame length = r - e;
  if (length < 1)
    throw EMeasurementError(TMeasurementErrorCode::meWrongIrSize,
                            "Wrong IR Size: " + std::to_string(length));

  // This result's lags: from the window's start, as far as the window
  // reaches within the response.
  const TFrame from = options.WindowStart;
  if (from < 0 || from >= length)
    throw EMeasurementError(TMeasurementErrorCode::meWrongIrSize,
                            "Wrong IR Size: " + std::to_string(length - from));
  const TFrame window = std::min(length - from, options.WindowLength.value_or(length));

  // The reference's peak is where a sound played at time 0 really arrives.
  FReferenceDelay = 0;
  TFrame shift = 0;
  std::vector<float> referenceBlock;
  if (reference >= 0) {
    referenceBlock.resize(static_cast<std::size_t>(n));
    respond(reference, false, referenceBlock);
    const TResponseRatios ratios = ResponseRatios(
        std::span<const float>(referenceBlock)
            .subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(window)),
        rate);
    if (!(ratios.PnrDb >= kMinimumReferencePnrDb))
      throw std::runtime_error(
          "The timing reference (input " +
          InputLabel(InputOf(Input, reference), options.Setup.InputNames) +
          ") shows no clear peak (" +
          (std::isnan(ratios.PnrDb) ? std::string("no peak at all")
                                    : "PNR " + Decibels(ratios.PnrDb)) +
          ", " + Decibels(kMinimumReferencePnrDb) +
          " needed): wire it straight from the output, or choose no reference.");
    shift = PeakPosition(referenceBlock, from, window) - from;
  }
  const TFrame begin = from + shift;
  // The lags up to R hold what the recording does; N >= 2R keeps them clear
  // of the lags before the start, which wrap to the block's end.
  TFrame kept = length - begin, longest = r - begin;
  if (options.WindowLength) {
    kept = std::min(kept, *options.WindowLength);
    longest = std::min(longest, *options.WindowLength);
  }
  if (kept < 1)
    throw EMeasurementError(TMeasurementErrorCode::meWrongIrSize,
                            "Wrong IR Size: " + std::to_string(kept));

  MatchChannelCount(FIRTime, static_cast<int32_t>(results.size()));
  // A single result channel is computed in the result's own storage, which
  // then keeps the block's capacity: no block beside it, and no copy, at the
  // peak. Harmonics need the whole block after the loop.
  const bool inPlace = results.size() == 1 && results.front() != reference && options.Harmonics < 2;
  if (!inPlace) {
    block.resize(static_cast<std::size_t>(n));
    FIRTime.SetMaximumTime(longest);
  }
  FResponseNoise.assign(results.size(), 0.0);
  TFrame keep = kept;
  // The first channel's whole deconvolution, for its harmonics, which wait
  // until every channel's length is known; a copy when later channels
  // reuse its block.
  std::vector<float>* first = nullptr;
  std::vector<float> firstCopy;
  for (std::size_t k = 0; k < results.size(); ++k) {
    TSingleArray& result = FIRTime.Channels().Items(static_cast<int32_t>(k)).ChannelData;
    std::size_t zeroFrom = SIZE_MAX;
    if (inPlace) {
      block.swap(result);
      zeroFrom = block.size(); // what the resize zeroes need not be zeroed again
      block.resize(static_cast<std::size_t>(n));
    }
    std::vector<float>* response = &referenceBlock;
    if (results[k] != reference) {
      respond(results[k], true, block, zeroFrom);
      response = &block;
    }
    FResponseNoise[k] = PreStartNoiseEnergy(*response, begin, e);
    const std::span<const float> candidate(response->data() + begin,
                                           static_cast<std::size_t>(longest));
    const TFrame own = KeptResponseLength(candidate, kept, FResponseNoise[k], rate);
    keep = std::max(keep, own);
    if (inPlace) {
      // Moved to the block's start, which the result channel takes back.
      if (begin > 0) std::copy(candidate.begin(), candidate.end(), block.begin());
      block.resize(static_cast<std::size_t>(longest));
      block.swap(result);
      FIRTime.SetMaximumTime(longest);
    } else {
      std::copy(candidate.begin(), candidate.end(), result.begin());
    }
    if (k == 0 && options.Harmonics >= 2) {
      first = response;
      if (response == &block && results.size() > 1) {
        firstCopy = block;
        first = &firstCopy;
      }
    }
  }
  FIRTime.SetMaximumTime(keep);
  if (first) KeepHarmonics(*first, begin, keep, options, Input);
  FReferenceDelay = shift;
  DivideOutMicrophone(options.MicCalFileName, results, reference, rate);

  FNormalization.reset();
  if (options.Normalize) {
    FView.SetStatus("Normalizing...");
    float peak = 0.0f;
    for (int32_t k = 0; k < FIRTime.Channels().Count(); ++k)
      for (float v : FIRTime.Channels().Items(k).ChannelData)
        peak = std::max(peak, std::fabs(v));
    // An all-zero response stays zero. One factor for every channel keeps
    // their levels' relation.
    if (peak > 0.0f || options.NormalizationFactor) {
      const float factor = options.NormalizationFactor.value_or(DecibelToAmplitude(-0.1f) / peak);
      for (int32_t k = 0; k < FIRTime.Channels().Count(); ++k)
        for (float& v : FIRTime.Channels().Items(k).ChannelData)
          v *= factor;
      FNormalization = factor;
      for (double& noise : FResponseNoise)
        noise *= static_cast<double>(factor) * factor;
      if (FHarmonics) {
        for (float& v : FHarmonics->Linear.Samples)
          v *= factor;
        for (TCutResponse& harmonic : FHarmonics->Harmonics)
          for (float& v : harmonic.Samples)
            v *= factor;
      }
    }
  }
  for (int32_t k = 0; k < FIRTime.Channels().Count(); ++k)
    FIRTime.Channels().Items(k).SetVisible(true);
  FView.RecordingChanged();
  Review(Input, true);
  FView.ResponseChanged();
}

void TFinishStep::DivideOutMicrophone(const std::string& FileName,
                                      const std::vector<int32_t>& Results, int32_t Reference,
                                      double Rate) {
  FMicCalUsed.clear();
  FMicCalSummary.clear();
  if (FileName.empty()) return;
  const TMicrophoneCalibration calibration = ReadMicrophoneCalibration(FileName);
  // A reference is a cable, not the microphone.
  for (std::size_t k = 0; k < Results.size(); ++k)
    if (Results[k] != Reference)
      ::DivideOutMicrophone(FIRTime.Channels().Items(static_cast<int32_t>(k)).ChannelData, Rate,
                            calibration);
  FMicCalUsed = FileName;
  FMicCalSummary = CalibrationSummary(calibration);
}

void TFinishStep::KeepHarmonics(std::vector<float>& Circular, TFrame Shift, TFrame Kept,
                                const TFinishOptions& Options, const TFinishInput& Input) {
  const double rate = Input.Take && Input.Take->SampleRate > 0 ? Input.Take->SampleRate
                      : Options.Result                         ? Options.Result->SampleRate
                                                               : 0.0;
  const std::optional<TSweepParameters> sweep =
      Options.ExcitationType
          ? ExcitationSweep(*Options.ExcitationType, Length(Input.Excitation), rate, Options.Sweep)
          : std::nullopt;
  if (!sweep) {
    FHarmonicsRefusal = {"Harmonic responses need a log or sync sweep as the excitation: choose "
                         "one, or ",
                         {TMeasurementSetting::msHarmonics, TSettingChange::scOff},
                         "."};
    return;
  }
  std::rotate(Circular.begin(), Circular.begin() + static_cast<std::ptrdiff_t>(Shift),
              Circular.end());
  try {
    FHarmonics = SeparateHarmonics(Circular, *sweep, Options.Harmonics, Kept);
  } catch (const std::invalid_argument& refusal) {
    FHarmonicsRefusal = {refusal.what(), {}, {}};
  }
}

void TFinishStep::Review(const TFinishInput& Input, bool WithResponses) {
  FWarnings.clear();
  if (!Input.Take) return;
  const TTake& take = *Input.Take;
  const std::vector<int32_t> results = ResultChannels(Input);
  const std::vector<std::string>& names = FOptions.Setup.InputNames;
  std::vector<TChannelQuality> channels;
  for (std::size_t c = 0; c < take.Channels.size(); ++c) {
    const TChannelTake& recorded = take.Channels[c];
    const auto channel = static_cast<int32_t>(c);
    TChannelQuality quality;
    quality.Input = recorded.Input;
    quality.Peak = recorded.Peak;
    quality.Clipped = recorded.Clipped;
    quality.FirstClip = recorded.FirstClip;
    quality.Recording = Samples(Input.Recording, channel);
    if (take.NoiseFloor) quality.NoiseFloor = Samples(*take.NoiseFloor, channel);
    quality.Reference = channel == take.Reference;
    if (recorded.Input >= 0 && static_cast<std::size_t>(recorded.Input) < names.size())
      quality.Name = names[static_cast<std::size_t>(recorded.Input)];
    const auto at = std::find(results.begin(), results.end(), channel);
    if (WithResponses && at != results.end()) {
      const auto k = static_cast<std::size_t>(at - results.begin());
      quality.Response = Samples(FIRTime, static_cast<int32_t>(k));
      if (k < FResponseNoise.size()) quality.ResponseNoise = FResponseNoise[k];
    }
    channels.push_back(quality);
  }
  FWarnings = CheckQuality(channels, Length(Input.Excitation), take.SampleRate, take.Output);
}

TMeasurementRecord TFinishStep::MakeRecord(const TFinishInput& Input, const TFinishOptions& Options,
                                           const TResultTarget& Target, TFrame Frames) const {
  TMeasurementRecord record;
  record.Software = ProgramName();
  record.Date = CurrentDate();
  record.File = Target.FileName;
  record.Setup = Options.Setup;
  record.InputFullScaleDbSpl = Options.InputFullScaleDbSpl;
  record.OutputFullScaleVolts = Options.OutputFullScaleVolts;
  if (Input.Take) record.NoiseFloor = NoiseFloorLevels(*Input.Take, Options.InputFullScaleDbSpl);
  record.ExcitationLength = Length(Input.Excitation);
  record.SampleRate = Target.SampleRate;
  for (int32_t channel : ResultChannels(Input))
    record.Inputs.push_back(InputOf(Input, channel));
  if (const TTake* take = Input.Take) {
    record.Repetitions = take->Repetitions;
    record.SampleRate = take->SampleRate;
    record.Output = take->Output;
    record.InputLatency = take->InputLatency;
    record.OutputLatency = take->OutputLatency;
    record.AdditionalLatency = take->AdditionalLatency;
    record.AlignedBy = take->AlignedBy;
    record.InputGainDb = FactorInDecibels(take->InputGainFactor);
    record.OutputAttenuationDb = FactorInDecibels(take->OutputAttenuationFactor);
    if (take->Reference >= 0) {
      record.ReferenceInput = InputOf(Input, take->Reference);
      const std::vector<int32_t> results = ResultChannels(Input);
      record.ReferenceKept =
          std::find(results.begin(), results.end(), take->Reference) != results.end();
      record.ReferenceDelay = FReferenceDelay;
    }
  }
  record.Deconvolved = Input.Deconvolved;
  if (Input.Deconvolved) {
    record.Gear = FGearUsed;
    record.MicCal = FMicCalUsed;
    record.MicCalSummary = FMicCalSummary;
    record.NormalizationFactor = FNormalization;
  }
  record.BitsPerSample = Target.BitsPerSample;
  record.Float = Target.Float;
  record.Frames = Frames;
  record.Warnings = FWarnings;
  return record;
}

namespace {
// A result with values no file can hold, or with nothing at all in it, is a
// failed measurement, not one to save. One silent channel among others is
// the quality gate's to report.
void RequireUsableResult(const std::vector<std::span<const float>>& Channels, bool Deconvolved) {
  const std::string what = Deconvolved ? "impulse response" : "recording";
  for (std::size_t c = 0; c < Channels.size(); ++c)
    if (const auto bad = FirstBadSample(Channels[c]))
      throw std::runtime_error("The " + what + " holds the value " + SampleText(bad->Value) +
                               " at sample " + std::to_string(bad->Index) +
                               (Channels.size() > 1 ? " of channel " + std::to_string(c) : "") +
                               ": the excitation, the gear file or the device gave unusable "
                               "samples. It was not saved.");
  if (std::all_of(Channels.begin(), Channels.end(),
                  [](std::span<const float> Samples) { return IsSilent(Samples); }))
    throw std::runtime_error("The " + what +
                             " is all zero: nothing of the excitation came back. Check the "
                             "connections, the channels and the additional latency, then measure "
                             "again. It was not saved.");
}
} // namespace

void TFinishStep::SaveResult(const TFinishInput& Input) {
  FView.SetStatus("Saving... ");
  const TFinishOptions& options = FOptions;
  const bool harmonics = options.Harmonics >= 2 && Input.Deconvolved;
  std::string problem, saved;
  if (!Input.Deconvolved) Review(Input, false);
  if (options.Result) {
    // Without the deconvolution, the averaged recording is what the user can
    // deconvolve elsewhere: its result channels.
    // The take's rate is the result's: the device ran at it.
    TResultTarget target = *options.Result;
    if (Input.Take && Input.Take->SampleRate > 0) target.SampleRate = Input.Take->SampleRate;
    std::vector<std::span<const float>> channels;
    if (Input.Deconvolved)
      for (int32_t k = 0; k < FIRTime.Channels().Count(); ++k)
        channels.push_back(Samples(FIRTime, k));
    else
      for (int32_t channel : ResultChannels(Input))
        channels.push_back(Samples(Input.Recording, channel));
    RequireUsableResult(channels, Input.Deconvolved);
    const TFrame frames = channels.empty() ? 0 : Length(channels.front());
    FRecord = MakeRecord(Input, options, target, frames);
    std::vector<float> interleaved(static_cast<std::size_t>(frames) * channels.size());
    for (std::size_t c = 0; c < channels.size(); ++c)
      for (TFrame j = 0; j < frames; ++j)
        interleaved[static_cast<std::size_t>(j) * channels.size() + c] =
            channels[c][static_cast<std::size_t>(j)];
    // The result and its harmonic files are one set: stamped with one take,
    // and written under a lock on the name, so that measurements saving
    // into it at once write one set after the other.
    const std::vector<TInfoField> stamp{TakeStampField(NewTakeStamp())};
    std::vector<TInfoField> info = ProvenanceFields(FRecord);
    info.insert(info.end(), stamp.begin(), stamp.end());
    std::optional<TNameLock> saving;
    // Formats without INFO carry no stamp: their old set goes first, and
    // the new one goes unstamped too (a stamped set beside an unstamped
    // result reads as mixed).
    const bool stamped = ResultFileClass(target.FileName).InheritsFrom(TWaveFile::ClassType());
    try {
      saving.emplace(TNameLock::Wait(LockFileName(target.FileName, "lock")));
      if (!stamped) RemoveHarmonicFiles(target.FileName);
      WriteResultFile(target, interleaved, static_cast<int32_t>(channels.size()), info);
    } catch (const EAudioFileError& error) {
      throw ESaveError(error.Code() == TAudioFileErrorCode::afCannotWrite
                           ? TSaveErrorCode::svFormat
                           : TSaveErrorCode::svNotWritten,
                       error.what());
    } catch (const std::exception& error) {
      throw ESaveError(TSaveErrorCode::svNotWritten, error.what());
    }
    // The harmonic files beside a result are always its own.
    if (harmonics && FHarmonics) {
      try {
        WriteHarmonicFiles(target, *FHarmonics, stamped ? stamp : std::vector<TInfoField>{});
      } catch (const std::exception& error) {
        problem = error.what();
      }
    } else {
      RemoveHarmonicFiles(target.FileName);
    }
    if (!FHarmonicsRefusal.Before.empty() || !harmonics)
      saved = " \"" + target.FileName + "\" is saved without harmonic files.";
  }
  FView.SetProgress(100);
  FView.SetStatus("Done!");
  if (!FWarnings.empty()) FView.ReportQualityWarnings(FWarnings);
  TAdvisedText refusal{problem, {}, {}};
  if (options.Harmonics >= 2 && !Input.Deconvolved)
    refusal = {"Harmonic responses need the deconvolution: switch it on, or ",
               {TMeasurementSetting::msHarmonics, TSettingChange::scOff},
               "."};
  else if (harmonics && !FHarmonicsRefusal.Before.empty())
    refusal = FHarmonicsRefusal;
  if (!refusal.Before.empty()) {
    refusal.After += saved;
    throw EMeasurementError(TMeasurementErrorCode::meHarmonics, refusal);
  }
}
