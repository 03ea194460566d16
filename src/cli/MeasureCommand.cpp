// "measure": one measurement, run as the window runs it: the engine on the
// host with the chosen driver, the excitation of the type and size boxes,
// the finish step with the window's result writer, "?" numbering; beyond
// the window, several inputs at once, a timing reference, and the record of
// the result as JSON.
#include <CLI/CLI.hpp>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>

#include "asio/AsioHost.h"
#include "audiofile/AtomicFile.h"
#include "cli/AudioFileReading.h"
#include "cli/CliCommand.h"
#include "cli/CliErrors.h"
#include "cli/CommandLineView.h"
#include "cli/DeviceOptions.h"
#include "cli/MeasurementJson.h"
#include "cli/MeasurementLoop.h"
#include "cli/MicrophoneCalibrationOption.h"
#include "cli/NumberChecks.h"
#include "cli/OutputsMeasurement.h"
#include "cli/ResultFormat.h"
#include "cli/SofaOutput.h"
#include "cli/StipaResult.h"
#include "measurement/AsioMeasurementHost.h"
#include "measurement/DeviceLevels.h"
#include "measurement/Excitation.h"
#include "measurement/FinishStep.h"
#include "measurement/GearResponse.h"
#include "measurement/HarmonicFiles.h"
#include "measurement/HostSetup.h"
#include "measurement/InputLabel.h"
#include "measurement/InputPlan.h"
#include "measurement/MeasurementEngine.h"
#include "measurement/MeasurementRun.h"
#include "measurement/ResultFile.h"
#include "measurement/ResultFileName.h"
#include "measurement/SignalFile.h"
#include "signal/LevelConversions.h"
#include "signal/NumberFormat.h"

namespace {
constexpr double kDefaultStipaSeconds = 18;

struct TMeasureOptions {
  TDeviceOptions Device;
  // The device dialog's additional latency, samples, within its range.
  TFrame Latency = 0;
  // The device dialog's input gain and output attenuation, dB.
  double GainDb = 0.0, AttenuationDb = 0.0;
  std::string Type = "log";
  uint32_t Size = 65536;
  std::optional<double> Seconds; // STIPA's length
  std::string Excitation;
  int32_t Repetitions = 1;
  int32_t NoiseFloor = 2;
  int32_t MaxLength = 20;
  std::string Gear;
  std::string MicCal;
  std::optional<double> InputFullScale, OutputFullScale;
  TSweepRange Sweep;
  std::optional<double> SweepTo;
  bool NoDeconvolve = false;
  bool NoNormalize = false;
  std::optional<int32_t> Bits;
  bool Quiet = false;
  std::string Output;
  // Several inputs from the one excitation; empty: --input alone.
  std::vector<int32_t> Inputs;
  std::optional<int32_t> Reference;
  bool KeepReference = false;
  bool Strict = false;
  bool Json = false;
  // H2 ... H<Harmonics> beside the result; 0 and 1 keep none.
  int32_t Harmonics = 0;
  // Several outputs in one run.
  TOutputsOptions Outputs;
  bool OutputGiven = false;
  // Set while parsing: whether --type, --size and --input were given.
  bool TypeGiven = false;
  bool SizeGiven = false;
  bool InputGiven = false;
};

const std::map<std::string, TExcitationType>& TypeNames() {
  static const std::map<std::string, TExcitationType> names{
      {"log", TExcitationType::etLogSweep}, {"lin", TExcitationType::etLinearSweep},
      {"mls", TExcitationType::etMLSNoise}, {"noise", TExcitationType::etRandomNoise},
      {"file", TExcitationType::etFile},    {"sync", TExcitationType::etSyncSweep},
      {"stipa", TExcitationType::etStipa},
  };
  return names;
}

// The window's containers: one channel each, 8192 zeros to begin with.
struct TContainers {
  TTimeDomain SweepTime, TimeDomain, NoiseFloorTime, IRTime;
  TContainers() {
    for (TTimeDomain* domain : {&SweepTime, &TimeDomain, &NoiseFloorTime, &IRTime}) {
      domain->SetMaximumTime(8192);
      domain->Channels().Add();
    }
  }
};

TExcitationType CheckedType(const TMeasureOptions& Options) {
  const TExcitationType type = TypeNames().at(Options.Type);
  if (!Options.Excitation.empty()) {
    if (Options.TypeGiven && type != TExcitationType::etFile)
      throw EUsageError("--excitation goes with --type file.");
    return TExcitationType::etFile;
  }
  if (type == TExcitationType::etFile && Options.SizeGiven)
    throw EUsageError("--size does not apply to --type file: the file sets the length.");
  if (type == TExcitationType::etStipa && Options.SizeGiven)
    throw EUsageError("--size does not apply to --type stipa: give its length with --seconds "
                      "(15 to 25).");
  if (type != TExcitationType::etStipa && Options.Seconds)
    throw EUsageError("--seconds is the length of the STIPA signal: it goes with --type stipa.");
  if (type == TExcitationType::etStipa && Options.NoDeconvolve)
    throw EUsageError("--type stipa is never deconvolved: drop --no-deconvolve.");
  return type;
}

bool IsSweep(TExcitationType Type) {
  return IsLogarithmicSweep(Type) || Type == TExcitationType::etLinearSweep;
}

// What the command line can tell before the device starts, so that a typo
// does not cost a measurement.
void CheckOutput(const TMeasureOptions& Options) {
  if (Options.Output.empty())
    throw EUsageError("The result file name is empty: give OUTPUT, such as ir?.wav.");
  if (HasUnknownResultExtension(Options.Output))
    throw EUsageError("\"" + Options.Output +
                      "\" names no format that can be written: give OUTPUT the extension .wav, "
                      ".aif or .au.");
  const std::string problem =
      ResultFormatProblem(ResultTargetFor(Options.Output, 44100, Options.Bits.value_or(16)));
  if (!problem.empty()) throw EUsageError(problem);
}

void CheckFiles(const TMeasureOptions& Options) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!Options.Excitation.empty()) {
    const fs::file_status excitation = fs::status(Options.Excitation, error);
    if (!fs::exists(excitation))
      throw ECommandError(
          TCommandErrorCode::ceUnreadableFile,
          "The excitation file \"" + Options.Excitation +
              "\" does not exist: check the name (without --excitation, --type file "
              "plays a unit impulse).");
    // The generator plays an impulse for anything but a regular file.
    if (!fs::is_regular_file(excitation))
      throw ECommandError(TCommandErrorCode::ceUnreadableFile,
                          "The excitation file \"" + Options.Excitation +
                              "\" is not a regular file (a folder, a FIFO or a device): choose a "
                              "sound file.");
  }
  if (!Options.Gear.empty()) {
    const fs::file_status gear = fs::status(Options.Gear, error);
    if (!fs::exists(gear))
      throw ECommandError(TCommandErrorCode::ceUnreadableFile,
                          "The gear file \"" + Options.Gear + "\" does not exist: check the name.");
    if (!fs::is_regular_file(gear))
      throw ECommandError(TCommandErrorCode::ceUnreadableFile,
                          "The gear file \"" + Options.Gear +
                              "\" is not a regular file (a folder, a FIFO or a device): choose a "
                              "sound file.");
  }
  for (const std::string* input : {&Options.Excitation, &Options.Gear})
    if (!input->empty()) WarnIfCutShort(*input);
  // A calibration that cannot be read would fail the measurement at its end.
  if (!Options.MicCal.empty()) MicCalFrom(Options.MicCal);
  const fs::path folder = fs::path(Options.Output).parent_path();
  if (!folder.empty() && !fs::is_directory(folder, error))
    throw ECommandError(TCommandErrorCode::ceNotSaved,
                        "The folder \"" + folder.string() + "\" of the result file does not " +
                            "exist: create it or choose another name.");
  const fs::file_status output = fs::status(Options.Output, error);
  if (fs::exists(output) && !fs::is_regular_file(output))
    throw ECommandError(TCommandErrorCode::ceNotSaved,
                        "The result file \"" + Options.Output +
                            "\" exists and is not a regular file (a folder, a FIFO or a device): "
                            "choose another name.");
}

// The inputs to record: --inputs, or --input alone.
std::vector<int32_t> ChosenInputs(const TMeasureOptions& Options) {
  return Options.Inputs.empty() ? std::vector<int32_t>{Options.Device.Input} : Options.Inputs;
}

// Harmonic responses come from the deconvolution of a log or sync sweep.
void CheckHarmonics(const TMeasureOptions& Options, TExcitationType Type) {
  if (Options.Harmonics < 2) return;
  if (!IsLogarithmicSweep(Type))
    throw EUsageError("--harmonics needs a log or sync sweep (--type log or --type sync), not " +
                      std::string(ExcitationTypeCaption(Type)) +
                      ": only their deconvolution separates the harmonics.");
  if (Options.NoDeconvolve)
    throw EUsageError("--harmonics cuts the harmonics from the deconvolution: drop "
                      "--no-deconvolve or --harmonics.");
}

// What the options can tell of the inputs before the device opens.
void CheckInputOptions(const TMeasureOptions& Options) {
  if (!Options.Inputs.empty() && Options.InputGiven)
    throw EUsageError("--input and --inputs both choose the inputs: give one of them.");
  if (Options.KeepReference && !Options.Reference)
    throw EUsageError("--keep-reference keeps the timing reference: give it with --reference N.");
  if (!Options.MicCal.empty() && Options.NoDeconvolve)
    throw EUsageError("--mic-cal is divided out of the impulse response: drop --no-deconvolve or "
                      "--mic-cal.");
  if (Options.Reference && Options.NoDeconvolve)
    throw EUsageError("--reference needs the deconvolution to find the delay: drop "
                      "--no-deconvolve or --reference.");
  if (const std::string problem =
          CheckInputs(ChosenInputs(Options), Options.Reference.value_or(-1));
      !problem.empty())
    throw EUsageError(problem);
}

// The inputs against the driver's.
void CheckInputsExist(const TMeasureOptions& Options, const TASIOHost& Host) {
  std::vector<int32_t> inputs = ChosenInputs(Options);
  if (Options.Reference) inputs.push_back(*Options.Reference);
  const int32_t count = Host.InputChannels();
  for (int32_t input : inputs)
    if (input >= count)
      throw ECommandError(TCommandErrorCode::ceNoSuchChannel,
                          "\"" + Host.DriverName() + "\" has " + std::to_string(count) +
                              " input channel" + (count == 1 ? "" : "s") +
                              (count > 0 ? " (0 to " + std::to_string(count - 1) + ")" : "") +
                              ", not input " + std::to_string(input) +
                              ": choose them with --inputs and --reference.");
}

std::string Named(const std::vector<ASIOChannelInfo>& Channels, int32_t Index) {
  return InputLabel(Index, ChannelName(Channels[static_cast<std::size_t>(Index)]));
}

// The device, the channels, the latency, the excitation and the digital
// levels, before the engine's own texts.
void NoteSetUp(TCommandLineView& View, const TASIOHost& Host, const TMeasureOptions& Options,
               TExcitationType Type, TFrame ExcitationLength) {
  const std::vector<int32_t> inputs = ChosenInputs(Options);
  std::string listed;
  for (int32_t input : inputs)
    listed += (listed.empty() ? "" : ", ") + Named(Host.InputChannelDetails(), input);
  View.Note("Device: " + DeviceSummary(Host));
  View.Note("Channels: input" + std::string(inputs.size() == 1 ? " " : "s ") + listed +
            ", output " + Named(Host.OutputChannelDetails(), Host.OutputChannelOffset()));
  const int32_t additional = Options.Latency;
  const std::string latency =
      std::to_string(TFrame{Host.InputLatency()} + TFrame{Host.OutputLatency()} + additional) +
      " samples (input " + std::to_string(Host.InputLatency()) + ", output " +
      std::to_string(Host.OutputLatency()) + ", additional " + std::to_string(additional) + ")";
  if (Options.Reference) {
    View.Note("Reference: input " + Named(Host.InputChannelDetails(), *Options.Reference) +
              (Options.KeepReference ? ", kept as the last channel" : ", left out of the result"));
    View.Note("Latency: " + latency + " reported; the reference measures the real delay");
  } else {
    View.Note("Latency: " + latency);
  }
  View.Note("Excitation: " + std::string(ExcitationTypeCaption(Type)) + ", " +
            std::to_string(ExcitationLength) + " samples");
  // Only when set, as the reference: digital levels are the exception.
  if (Options.GainDb != 0 || Options.AttenuationDb != 0)
    View.Note("Levels: input gain " + FloatToStrGeneral(Options.GainDb, 7) +
              " dB, output attenuation " + FloatToStrGeneral(Options.AttenuationDb, 7) + " dB");
}

void Measure(const TMeasureOptions& Given) {
  // OUT.sofa: the result is saved as OUT.wav (32-bit float unless --bits
  // says otherwise, so that the SOFA file holds what was measured) and
  // written into OUT.sofa as well.
  const bool sofa = IsSofaName(Given.Output);
  TMeasureOptions asWav = Given;
  if (sofa) {
    asWav.Output = WavBesideSofa(Given.Output);
    asWav.Bits = Given.Bits.value_or(32);
  }
  const TMeasureOptions& Options = asWav;
  const TExcitationType type = CheckedType(Options);
  CheckInputOptions(Options);
  CheckOutputsOptions(Options.Outputs, Options.OutputGiven, Options.Reference,
                      Options.Device.Simulated.Rooms.size());
  const bool outputs = !Options.Outputs.Outputs.empty();
  if (outputs && (Options.NoDeconvolve || type == TExcitationType::etStipa))
    throw EUsageError("--outputs deconvolves each output's response: drop --no-deconvolve, and "
                      "choose an excitation other than --type stipa.");
  CheckHarmonics(Options, type);
  CheckOutput(Options);
  CheckFiles(Options);
  // Read now and kept: what the file holds when the take starts is divided
  // out, whatever becomes of it meanwhile.
  std::shared_ptr<const TGearResponse> gear;
  if (!Options.Gear.empty()) {
    try {
      gear = ReadGearResponse(Options.Gear);
    } catch (const std::exception& error) {
      throw ECommandError::ReadingFailed(error, Options.Gear,
                                         "The gear file " + std::string(error.what()));
    }
  }
  TCommandLineView view(std::cerr, ProgressStyleFor(Options.Quiet));

  TASIOHost host;
  TDeviceOptions device = Options.Device;
  // The first input is the host's input channel (and JACK's --connect-in).
  device.Input = ChosenInputs(Options).front();
  if (outputs) {
    device.Output = Options.Outputs.Outputs.front();
    if (device.Simulated.Rooms.size() > 1) device.Simulated.RoomOutputs = Options.Outputs.Outputs;
  }
  OpenDevice(host, device);
  CheckInputsExist(Options, host);
  const double rate = host.SampleRate();

  TContainers containers;
  const bool stipa = type == TExcitationType::etStipa;
  const TFrame size = stipa ? std::llround(Options.Seconds.value_or(kDefaultStipaSeconds) * rate)
                            : static_cast<TFrame>(Options.Size);
  TSweepRange sweep = Options.Sweep;
  sweep.ToHz = Options.SweepTo;
  if (sweep != TSweepRange()) {
    if (!IsSweep(type))
      throw EUsageError("--sweep-from, --sweep-to, --fade-in and --fade-out shape a sweep: "
                        "choose --type log, lin or sync.");
    if (const std::string problem =
            SweepRangeProblem(sweep, rate, ExcitationLength(type, Options.Size, rate, sweep));
        !problem.empty())
      throw EUsageError(problem);
  }
  GenerateExcitation(containers.SweepTime, type, size, Options.Excitation, rate, sweep);

  // The take as the window's start button asks for it, a channel per result
  // channel; the number behind "?" is claimed when it starts, so that runs
  // started together get numbers of their own.
  TMeasurementRequest request;
  request.ExcitationFile = Options.Excitation;
  TTakeSettings& take = request.Take;
  take.NoiseFloorSeconds = Options.NoiseFloor;
  take.MaximumLengthSeconds = Options.MaxLength;
  take.Repetitions = Options.Repetitions;
  take.AdditionalLatency = Options.Latency;
  take.InputGainFactor = DecibelToAmplitude(static_cast<float>(Options.GainDb));
  take.OutputAttenuationFactor = DecibelToAmplitude(static_cast<float>(Options.AttenuationDb));
  // STIPA's modulation is read from the recording itself.
  take.UseDeconvolution = !Options.NoDeconvolve && !stipa;
  take.Inputs = ChosenInputs(Options);
  take.ReferenceInput = Options.Reference.value_or(-1);
  take.KeepReference = Options.KeepReference;
  TFinishOptions& finish = request.Finish;
  finish.GearFileName = Options.Gear;
  finish.Gear = gear;
  finish.MicCalFileName = Options.MicCal;
  finish.InputFullScaleDbSpl = Options.InputFullScale;
  finish.OutputFullScaleVolts = Options.OutputFullScale;
  finish.Normalize = !Options.NoNormalize;
  finish.Result = ResultTargetFor(Options.Output, rate, Options.Bits.value_or(16));
  finish.Setup = HostMeasurementSetup(host, ExcitationTypeCaption(type));
  finish.Harmonics = Options.Harmonics >= 2 ? Options.Harmonics : 0;
  finish.ExcitationType = type;
  finish.Sweep = sweep;
  const int32_t harmonics = finish.Harmonics;

  TAsioMeasurementHost measurementHost(host);
  TMeasurementRun run(measurementHost, containers.SweepTime, containers.TimeDomain,
                      containers.NoiseFloorTime, containers.IRTime, view);
  // However this ends, no buffer call may reach the engine once it goes.
  const struct TStopHost {
    TASIOHost& Host;
    ~TStopHost() { Host.SetActive(false); }
  } stopHost{host};
  std::atomic<int64_t> measuredBuffers{0};
  host.OnBufferSwitch = [&](TASIOHost* sender, TArrayOfSingleArray& in, TArrayOfSingleArray& out) {
    if (RecordsBuffers(run.Engine().State()))
      measuredBuffers.fetch_add(1, std::memory_order_relaxed);
    run.Engine().ASIOHostBufferSwitch(sender, in, out);
  };

  NoteSetUp(view, host, Options, type, containers.SweepTime.MaximumTime());
  if (harmonics >= 2)
    view.Note("Harmonics: H2 ... H" + std::to_string(harmonics) + " of input " +
              Named(host.InputChannelDetails(), ChosenInputs(Options).front()) +
              ", the result's first channel");

  if (outputs) {
    run.Configure(request);
    const TOverlapRequest overlap{type,
                                  containers.SweepTime.MaximumTime(),
                                  rate,
                                  sweep,
                                  Options.MaxLength,
                                  Options.Harmonics};
    const TOutputsOutcome outcome =
        MeasureOutputs({Options.Outputs, overlap, Options.Output, Options.Json, host, run,
                        containers.TimeDomain, containers.IRTime, finish, view, measuredBuffers});
    if (sofa) {
      std::vector<std::string> files;
      for (const TOutputResult& result : outcome.Results)
        files.push_back(result.Record.File);
      WriteSofaFromFiles(files, Given.Output);
      view.Note("SOFA: " + Given.Output + ", an emitter per output");
    }
    if (Options.Strict && outcome.Warnings > 0)
      throw EStrictWarnings("the quality gate gave " + std::to_string(outcome.Warnings) +
                            (outcome.Warnings == 1 ? " warning" : " warnings") +
                            " and --strict was given; the results are saved all the same.");
    return;
  }
  run.Start(std::move(request));
  const std::string resultName = run.ResultFileName();
  RunMeasurementLoop(
      run, host, [&view](double Elapsed, double Expected) { view.SetTimes(Elapsed, Expected); });
  host.SetActive(false);

  if (view.Error()) throw ECommandError(TCommandErrorCode::ceFailed, *view.Error());
  for (int k = 2; k <= harmonics; ++k)
    view.Note("Harmonic: " + HarmonicFileName(resultName, k));
  const std::optional<TStipaResult> figures =
      stipa ? std::optional<TStipaResult>(StipaOfRecording(resultName, size)) : std::nullopt;
  const std::string sofaName = sofa ? SofaBesideWav(resultName) : std::string();
  if (sofa) WriteSofaFromFiles({resultName}, sofaName);
  if (Options.Json) {
    std::string record = MeasurementJson(run.FinishStep().Record());
    if (sofa) record = WithSofaJson(record, sofaName);
    std::cout << (figures ? WithStipaJson(record, *figures) : record) << std::endl;
  } else {
    std::cout << resultName << std::endl;
    if (sofa) std::cout << sofaName << std::endl;
    if (figures) std::cout << StipaText(*figures) << std::endl;
  }
  const std::size_t warnings = view.Warnings().size();
  if (Options.Strict && warnings > 0)
    throw EStrictWarnings("the quality gate gave " + std::to_string(warnings) +
                          (warnings == 1 ? " warning" : " warnings") + " and --strict was given; " +
                          resultName + " is saved all the same.");
}
} // namespace

TCliCommand MeasureCommand() {
  return {
      "measure", "Measure an impulse response and save it as a WAV file, a channel per input",
      [](CLI::App& Command) -> TCommandRun {
        auto options = std::make_shared<TMeasureOptions>();
        TMeasureOptions& o = *options;
        Command
            .add_option("OUTPUT", o.Output,
                        "the result file: .wav, .aif or .au (no extension: WAV), or .sofa (SOFA "
                        "GeneralFIR, a receiver per input, with OUT.wav in 32-bit float "
                        "beside it); the first "
                        "\"?\" becomes the first number for which no file exists (later ones "
                        "stay as typed)")
            ->required();
        AddDeviceOptions(Command, o.Device);
        CLI::Option* input = Command.get_option("--input");
        CLI::Option* output = Command.get_option("--output");
        AddOutputsOptions(Command, o.Outputs);
        Command
            .add_option("--inputs", o.Inputs,
                        "several inputs recorded from the one excitation, in the result's channel "
                        "order (\"0,1,2,3\"; instead of --input)")
            ->delimiter(',')
            ->check(CLI::Range(0, 1023))
            ->group("Device");
        Command
            .add_option("--reference", o.Reference,
                        "an input wired straight from the output: its response gives the real "
                        "delay, which every other channel is shifted by; left out of the result")
            ->check(CLI::Range(0, 1023))
            ->group("Device");
        Command
            .add_flag("--keep-reference", o.KeepReference,
                      "keep the reference as the result's last channel")
            ->group("Device");
        Command
            .add_option("--latency", o.Latency,
                        "additional latency in samples, may be negative (-2^30 to 2^30, "
                        "default 0)")
            ->check(CLI::Range(-kMaxAdditionalLatency, kMaxAdditionalLatency))
            ->group("Device");
        Command
            .add_option("--gain", o.GainDb,
                        "digital gain on every recorded input, dB (-40 to 40, default 0; a "
                        "preamplifier's gain is better)")
            ->check(FiniteRange(kMinimumInputGainDb, kMaximumInputGainDb))
            ->group("Device");
        Command
            .add_option("--attenuation", o.AttenuationDb,
                        "digital attenuation of the played excitation, dB (-96 to 0, default 0): "
                        "set the level before a sweep reaches a tweeter")
            ->check(FiniteRange(kMinimumOutputAttenuationDb, kMaximumOutputAttenuationDb))
            ->group("Device");

        const std::string excitation = "Excitation";
        CLI::Option* type =
            Command
                .add_option(
                    "--type", o.Type,
                    "log, lin (sweeps), mls, noise, file, sync (the log sweep at the "
                    "nearest length whose harmonic responses keep their phase), or stipa (the "
                    "STIPA signal, recorded and read for the STI); default log")
                ->transform(CLI::IsMember({"log", "lin", "mls", "noise", "file", "sync", "stipa"},
                                          CLI::ignore_case))
                ->group(excitation);
        Command
            .add_option("--seconds", o.Seconds,
                        "length of the STIPA signal in seconds, 15 to 25 (default 18)")
            ->check(FiniteRange(15, 25))
            ->group(excitation);
        CLI::Option* size =
            Command.add_option("--size", o.Size, "excitation length in samples (default 65536)")
                ->check(CLI::Range(1u, 1u << 24))
                ->group(excitation);
        Command
            .add_option("--sweep-from", o.Sweep.FromHz,
                        "where the log, lin or sync sweep starts, Hz (default 20)")
            ->group(excitation);
        Command
            .add_option("--sweep-to", o.SweepTo,
                        "where the sweep ends, Hz (default half the rate); 1 Hz ... half the "
                        "rate, above --sweep-from")
            ->group(excitation);
        Command
            .add_option("--fade-in", o.Sweep.FadeInMs,
                        "half-cosine fade over the sweep's first MS milliseconds (default none)")
            ->group(excitation);
        Command
            .add_option("--fade-out", o.Sweep.FadeOutMs,
                        "half-cosine fade over the sweep's last MS milliseconds (default none)")
            ->group(excitation);
        Command
            .add_option("--excitation", o.Excitation,
                        "WAV, AIFF or AU file whose first channel is the excitation (--type file)")
            ->group(excitation);

        const std::string measurement = "Measurement";
        Command.add_option("--reps", o.Repetitions, "repetitions to average (1 to 99, default 1)")
            ->check(CLI::Range(1, 99))
            ->group(measurement);
        Command
            .add_option("--noise-floor", o.NoiseFloor,
                        "seconds of noise floor measured first, 0 skips (0 to 9, default 2)")
            ->check(CLI::Range(0, 9))
            ->group(measurement);
        Command
            .add_option("--max-length", o.MaxLength,
                        "longest recording in seconds, 0 to 99 (default 20); 0: until the sound "
                        "has died away, at most 60 s beyond the excitation")
            ->check(CLI::Range(0, 99))
            ->group(measurement);

        const std::string result = "Result";
        Command
            .add_option(
                "--gear", o.Gear,
                "WAV, AIFF or AU file with the measurement gear's impulse response, divided out")
            ->group(result);
        AddMicCalOption(Command, o.MicCal)->group(result);
        Command
            .add_option("--input-full-scale", o.InputFullScale,
                        "the input's full-scale level in dB SPL (a sine peaking at sample value "
                        "1.0), as calibrate prints it; recorded for response --spl (0 to 200)")
            ->check(CLI::Range(0.0, 200.0))
            ->group(result);
        Command
            .add_option("--output-full-scale", o.OutputFullScale,
                        "volts RMS of a full-scale sine at the output, as a voltmeter reads "
                        "during tone; recorded for response --spl --volts (above 0, up to 1000)")
            ->check(CLI::Range(1e-6, 1000.0))
            ->group(result);
        Command.add_flag("--no-deconvolve", o.NoDeconvolve, "save the averaged recording instead")
            ->group(result);
        Command
            .add_option("--harmonics", o.Harmonics,
                        "also save the harmonic responses H2 ... HK of the first input as "
                        "OUTPUT-h2 ... OUTPUT-hK beside the result, scaled as it is and always "
                        "as 32-bit float, whatever --bits says (as WAV beside an AIFF result): "
                        "2 to 9; 0 or 1: none; log and sync sweeps")
            ->check(CLI::Range(0, 9))
            ->group(result);
        Command.add_flag("--no-normalize", o.NoNormalize, "keep the level instead of -0.1 dBFS")
            ->group(result);
        AddBitsOption(Command, o.Bits, "16 or 24 (linear PCM), 32 (float); default 16");
        Command.get_option("--bits")->group(result);
        Command
            .add_flag("--strict", o.Strict,
                      "exit with 3 when the quality gate warns (the result is saved all the "
                      "same)")
            ->group(result);
        Command
            .add_flag("--json", o.Json,
                      "print the result's record (settings, latencies, warnings, the saved "
                      "name) as one JSON object instead of the bare name")
            ->group(result);
        Command.add_flag("-q,--quiet", o.Quiet, "no progress on stderr (warnings still)");

        return [options, type, size, input, output] {
          options->OutputGiven = output->count() > 0;
          options->TypeGiven = type->count() > 0;
          options->SizeGiven = size->count() > 0;
          options->InputGiven = input->count() > 0;
          Measure(*options);
        };
      }};
}
