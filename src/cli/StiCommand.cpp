// "sti": the Speech Transmission Index (IEC 60268-16, the indirect method)
// of impulse responses in sound files, per file and channel, as a table,
// CSV or JSON. The files are read and analysed in parallel as "analyze"
// does; the output keeps the order of the arguments.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <sstream>

#include "analysis/ParallelFor.h"
#include "analysis/SpeechTransmission.h"
#include "cli/AudioFileReading.h"
#include "cli/CliCommand.h"
#include "cli/CliErrorText.h"
#include "cli/CliErrors.h"
#include "cli/FileChannels.h"
#include "cli/MemoryBudget.h"
#include "cli/NumberChecks.h"
#include "cli/OutputText.h"
#include "cli/SampleRefusal.h"
#include "cli/SofaOptions.h"
#include "cli/StiNoise.h"
#include "cli/StiOutput.h"

namespace {
struct TStiOptions {
  std::vector<std::string> Files;
  std::optional<int32_t> Channel;
  std::optional<double> SpeechLevel;
  std::string SpeechLevels, NoiseLevels, Snr;
  std::string NoiseFile;
  std::optional<double> InputFullScale; // of the noise recording, dB SPL
  std::string Format = "table";
};

// A band's working set: the padded response and its squared band signal.
constexpr std::size_t kBandBytesPerFrame = sizeof(float) + sizeof(double);

// "L125,...,L8k": seven levels in dB.
TStiBandValues BandLevels(const std::string& Text, const std::string& Option) {
  TStiBandValues levels{};
  std::stringstream in(Text);
  std::string item;
  int32_t count = 0;
  while (std::getline(in, item, ',')) {
    double value = 0;
    if (count == kStiBands || !CLI::detail::lexical_cast(item, value) || !std::isfinite(value) ||
        value < -50 || value > 160)
      count = kStiBands + 1;
    else
      levels[count++] = value;
    if (count > kStiBands) break;
  }
  if (count != kStiBands)
    throw EUsageError(Option + " \"" + Text +
                      "\" is not seven band levels: give L125,L250,L500,L1k,L2k,L4k,L8k in dB "
                      "(from -50 to 160), comma-separated.");
  return levels;
}

std::optional<double> SnrValue(const std::string& Text) {
  if (Text.empty()) return std::nullopt;
  if (Text == "inf" || Text == "infinity") return INFINITY;
  double value = 0;
  if (!CLI::detail::lexical_cast(Text, value) || !std::isfinite(value) || value < -100 ||
      value > 200)
    throw EUsageError("--snr \"" + Text +
                      "\" is no speech-to-noise ratio: give dB from -100 to 200, or inf.");
  return value;
}

// The levels, the words that say what they were, and where the noise came
// from.
struct TLevelChoice {
  TStiLevels Levels;
  TLevelsText Text;
  TStiNoiseSource Noise = TStiNoiseSource::nsNone;
};

const std::string kCorrected = ", corrected for level (masking, reception threshold)";

// The speech band levels of the options (60 dB(A) by default) and their words.
std::string ChooseSpeech(const TStiOptions& Options, TStiLevels& Levels) {
  if (!Options.SpeechLevels.empty()) {
    Levels.SpeechDb = BandLevels(Options.SpeechLevels, "--speech-levels");
    return "speech band levels given";
  }
  const double level = Options.SpeechLevel.value_or(kDefaultSpeechDbA);
  Levels.SpeechDb = SpeechBandLevels(level);
  return "speech " + TrimmedNumber(level, 1) + " dB(A)" +
         (Options.SpeechLevel ? "" : " (the default)");
}

// The levels the options give, the same for every file; a file's own noise
// floor may still take the place of --snr or of no noise (ForFile).
TLevelChoice ChooseLevels(const TStiOptions& Options) {
  TLevelChoice choice;
  const std::optional<double> snr = SnrValue(Options.Snr);
  if (snr && (Options.SpeechLevel || !Options.SpeechLevels.empty()))
    throw EUsageError("--snr gives no absolute levels and cannot be combined with a speech level: "
                      "give --noise-levels with the speech level, or --snr alone.");
  if (Options.InputFullScale && Options.NoiseFile.empty())
    throw EUsageError("--input-full-scale calibrates the noise recording of --noise: give "
                      "--noise FILE with it, or leave it out.");
  if (snr) {
    choice.Levels.SnrDb = snr;
    choice.Noise = TStiNoiseSource::nsSnr;
    choice.Text = std::isfinite(*snr)
                      ? "SNR " + TrimmedNumber(*snr, 1) + " dB in every band, uncorrected for level"
                      : "no noise, uncorrected for level";
    return choice;
  }
  const bool absolute = Options.SpeechLevel || !Options.SpeechLevels.empty() ||
                        !Options.NoiseLevels.empty() || !Options.NoiseFile.empty();
  if (!absolute) {
    choice.Text = "no noise given, uncorrected for level (give --noise-levels, --noise, or --snr)";
    return choice;
  }
  const std::string speech = ChooseSpeech(Options, choice.Levels);
  std::string noise = ", no noise";
  if (!Options.NoiseLevels.empty()) {
    choice.Levels.NoiseDb = BandLevels(Options.NoiseLevels, "--noise-levels");
    choice.Noise = TStiNoiseSource::nsLevels;
    noise = ", noise band levels given";
  } else if (!Options.NoiseFile.empty()) {
    const TNoiseFileLevels levels = NoiseFileLevels(Options.NoiseFile, Options.InputFullScale);
    choice.Levels.NoiseDb = levels.Db;
    choice.Noise = TStiNoiseSource::nsFile;
    noise = ", noise from \"" + Options.NoiseFile + "\" (" + levels.Note + ")";
  }
  choice.Text = speech + noise + kCorrected;
  return choice;
}

// The levels for File: those of the options, unless they give no noise
// levels and File's record holds its noise floor in dB SPL, which then
// comes before --snr or no noise.
TLevelChoice ForFile(const TLevelChoice& Chosen, const TStiOptions& Options,
                     const std::string& File) {
  if (Chosen.Noise == TStiNoiseSource::nsLevels || Chosen.Noise == TStiNoiseSource::nsFile)
    return Chosen;
  std::string why;
  const std::optional<TStiLevels> own = RecordedNoiseStiLevels(File, why);
  if (!own) {
    TLevelChoice choice = Chosen;
    if (!why.empty()) choice.Text += "; " + why;
    return choice;
  }
  TLevelChoice choice;
  choice.Levels = *own;
  const std::string speech = ChooseSpeech(Options, choice.Levels);
  choice.Noise = TStiNoiseSource::nsNoiseFloor;
  choice.Text =
      speech + ", noise the result's own noise floor (its record)" + kCorrected +
      (Chosen.Noise == TStiNoiseSource::nsSnr ? "; --snr not used: the recorded noise comes first"
                                              : "");
  return choice;
}

struct TFileResult {
  std::vector<TStiChannel> Channels;
  std::string Error;
};

void RefuseTooLong(const std::string& File, TFrame Frames) {
  const std::size_t needed =
      (sizeof(float) + kBandBytesPerFrame) * static_cast<std::size_t>(Frames);
  if (needed > AnalysisMemoryBudget())
    throw ECommandError(TCommandErrorCode::ceUnusableFile,
                        "\"" + File + "\" is too long for the STI here: it needs about " +
                            MemoryText(needed) + ", more than the " +
                            MemoryText(AnalysisMemoryBudget()) +
                            " it may use. Analyse its first seconds (sox \"" + File +
                            "\" part.wav trim 0 5) or free memory.");
}

TSpeechTransmission AnalyzeChannel(const std::string& File, int32_t Channel,
                                   const TStiLevels& Levels, int32_t Threads) {
  const TChannelSamples samples = ReadChannel(File, Channel);
  RefuseUnanalysableResponse(File, samples.Samples, Channel);
  const auto frames = static_cast<std::size_t>(samples.Samples.size());
  const std::size_t perBand = std::max<std::size_t>(kBandBytesPerFrame * frames, 1);
  const auto threads = static_cast<int32_t>(
      std::clamp<std::size_t>(AnalysisMemoryBudget() / perBand, 1,
                              static_cast<std::size_t>(Threads > 0 ? Threads : UsableCores())));
  try {
    return AnalyzeSpeechTransmission(samples.Samples, samples.Rate, Levels, threads);
  } catch (const std::bad_alloc&) {
    throw ECommandError(TCommandErrorCode::ceOutOfMemory,
                        "\"" + File + "\": the memory ran out analysing its " +
                            std::to_string(frames) +
                            " frames: close other programs or analyse a shorter part of it.");
  } catch (const std::exception& error) {
    throw ECommandError(TCommandErrorCode::ceFailed, "\"" + File + "\", channel " +
                                                         std::to_string(Channel) + ": " +
                                                         error.what());
  }
}

TFileResult AnalyzeFile(const std::string& File, const TStiOptions& Options,
                        const TLevelChoice& Chosen, int32_t Threads) {
  TFileResult result;
  try {
    const std::vector<int32_t> channels = FileChannels(
        File, Options.Channel, [&](TFrame Frames, double) { RefuseTooLong(File, Frames); });
    const TLevelChoice levels = ForFile(Chosen, Options, File);
    for (const int32_t c : channels)
      result.Channels.push_back(
          {File, c, AnalyzeChannel(File, c, levels.Levels, Threads), levels.Text, levels.Noise});
  } catch (const std::exception& error) {
    result.Error = CliErrorText(error);
  }
  return result;
}

void Sti(const TStiOptions& Options) {
  const TLevelChoice levels = ChooseLevels(Options);
  std::vector<TFileResult> results(Options.Files.size());
  const bool several = Options.Files.size() > 1;
  const int32_t inFlight = FilesInFlight(Options.Files, [](TFrame Frames) {
    return (sizeof(float) + kBandBytesPerFrame) * static_cast<std::size_t>(Frames);
  });
  ParallelFor(static_cast<int64_t>(Options.Files.size()), inFlight, [&](int64_t i) {
    const auto k = static_cast<std::size_t>(i);
    results[k] = AnalyzeFile(Options.Files[k], Options, levels, several ? 1 : 0);
  });

  std::vector<std::string> errors;
  std::vector<TStiChannel> channels;
  for (TFileResult& result : results) {
    errors.push_back(result.Error);
    for (TStiChannel& channel : result.Channels)
      channels.push_back(std::move(channel));
  }
  const std::size_t failed = TellFileErrors(errors);
  if (Options.Format == "table") {
    WriteStiTable(std::cout, channels);
  } else {
    for (std::size_t c = 0; c < channels.size(); ++c)
      if (c == 0 || channels[c].File != channels[c - 1].File)
        std::cerr << "Levels of " << channels[c].File << ": " << channels[c].Levels << '\n';
    for (const TStiChannel& c : channels)
      for (const std::string& warning : c.Result.Figures.Warnings)
        std::cerr << c.File << ", channel " << c.Channel << ": " << warning << '\n';
    (Options.Format == "csv" ? WriteStiCsv : WriteStiJson)(std::cout, channels);
  }
  std::cout.flush();
  ThrowIfFilesFailed(failed, results.size());
}
} // namespace

TCliCommand StiCommand() {
  return {
      "sti", "Speech Transmission Index (IEC 60268-16) of impulse responses",
      [](CLI::App& Command) -> TCommandRun {
        auto options = std::make_shared<TStiOptions>();
        Command.add_option("FILE", options->Files, "impulse responses (WAV, AIFF, AU or SOFA)")
            ->required();
        AddSofaOptions(Command);
        Command
            .add_option("--channel", options->Channel,
                        "analyse this channel only (from 0); default: each")
            ->check(CLI::NonNegativeNumber);
        auto* level = Command
                          .add_option("--speech-level", options->SpeechLevel,
                                      "speech level at the listener, dB(A), spread over the bands "
                                      "by the default speech spectrum (default with "
                                      "--noise-levels: 60)")
                          ->check(FiniteRange(0, 140));
        auto* levels = Command.add_option("--speech-levels", options->SpeechLevels,
                                          "speech band levels L125,...,L8k in dB SPL");
        level->excludes(levels);
        auto* noiseLevels =
            Command.add_option("--noise-levels", options->NoiseLevels,
                               "noise band levels L125,...,L8k in dB SPL: masking and reception "
                               "threshold are applied");
        auto* noise =
            Command.add_option("--noise", options->NoiseFile,
                               "a calibrated recording of the background noise (its first "
                               "channel's octave Leq), instead of --noise-levels");
        noise->excludes(noiseLevels);
        Command
            .add_option("--input-full-scale", options->InputFullScale,
                        "the --noise recording's input full scale, dB SPL of a sine peaking at "
                        "1.0 (default: the one its record holds)")
            ->check(FiniteRange(0, 200));
        auto* snr =
            Command.add_option("--snr", options->Snr,
                               "instead of levels: the same speech-to-noise ratio in every band, "
                               "dB or inf (no level corrections)");
        snr->excludes(noiseLevels);
        snr->excludes(noise);
        Command.add_option("--format", options->Format, "table, csv or json")
            ->check(CLI::IsMember({"table", "csv", "json"}))
            ->capture_default_str();
        Command.footer(
            "STI with its category (A+ ... U), MTI per band, and in JSON the "
            "modulation transfer at the 14 modulation frequencies of each band. "
            "Noise, by preference: --noise-levels, --noise, the result's own noise floor "
            "when its record holds it in dB SPL, --snr. Without absolute levels the "
            "result is uncorrected for level.");
        return [options] { Sti(*options); };
      }};
}
