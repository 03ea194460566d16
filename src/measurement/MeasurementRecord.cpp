#include "measurement/MeasurementRecord.h"

#include <cmath>

#include <chrono>
#include <ctime>

#include "measurement/InputLabel.h"
#include "signal/NumberFormat.h"

#ifndef ZEZAVO_VERSION
#error "the build sets ZEZAVO_VERSION"
#endif

namespace {
std::string Channel(const TMeasurementRecord& Record, int32_t Input) {
  return InputLabel(Input, Record.Setup.InputNames);
}
} // namespace

std::string ProgramName() {
  return std::string("Zezavo ") + ZEZAVO_VERSION;
}

std::string CurrentDate() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::string InputName(const TMeasurementRecord& Record, int32_t Input) {
  const std::vector<std::string>& names = Record.Setup.InputNames;
  return Input >= 0 && static_cast<std::size_t>(Input) < names.size()
             ? names[static_cast<std::size_t>(Input)]
             : std::string();
}

namespace {
// "LAeq 31.2 dB SPL, octaves 31.5 Hz 40.1, 63 Hz 35, ... 16k Hz -", or "none".
std::string NoiseFloorText(const TMeasurementRecord& R) {
  if (!R.NoiseFloor) return "none";
  const auto level = [](double DB) { return FloatToStrGeneral(std::round(DB * 10) / 10, 6); };
  std::string text = "LAeq " + level(R.NoiseFloor->LAeqDB) + " " + NoiseFloorUnit(R) + ", octaves";
  for (const TOctaveLeq& octave : R.NoiseFloor->Octaves)
    text += std::string(&octave == R.NoiseFloor->Octaves.data() ? " " : ", ") + octave.Label +
            " Hz " + (octave.LeqDB ? level(*octave.LeqDB) : "-");
  return text;
}

// Which outputs share the normalisation, and the reference output.
std::string RunText(const TMeasurementRecord& R) {
  std::string text;
  if (R.Setup.RunOutputs.size() > 1) {
    std::string outputs;
    for (int32_t output : R.Setup.RunOutputs)
      outputs += (outputs.empty() ? "" : ", ") + std::to_string(output);
    text = " (shared by outputs " + outputs + ")";
  }
  if (R.Setup.ReferenceOutput >= 0)
    text += "; Reference output: " + std::to_string(R.Setup.ReferenceOutput);
  return text;
}
} // namespace

std::string ProvenanceComment(const TMeasurementRecord& R) {
  std::string inputs;
  for (int32_t input : R.Inputs)
    if (input != R.ReferenceInput) inputs += (inputs.empty() ? "" : ", ") + Channel(R, input);
  std::string reference = "none";
  if (R.ReferenceInput >= 0)
    reference = "input " + Channel(R, R.ReferenceInput) + ", delay " +
                std::to_string(R.ReferenceDelay) + " samples, " +
                (R.ReferenceKept ? "kept as the last channel" : "left out");
  std::string warnings;
  for (const TQualityWarning& warning : R.Warnings)
    warnings += (warnings.empty() ? "" : " ") + warning.Text;
  const std::string output = std::to_string(R.Output) +
                             (R.Setup.OutputName.empty() ? "" : " (" + R.Setup.OutputName + ")");
  return "Excitation: " + (R.Setup.Excitation.empty() ? "unknown" : R.Setup.Excitation) + ", " +
         std::to_string(R.ExcitationLength) +
         " samples; Repetitions: " + std::to_string(R.Repetitions) +
         "; Rate: " + FloatToStrGeneral(R.SampleRate, 10) +
         " Hz; Device: " + (R.Setup.Device.empty() ? "unknown" : R.Setup.Device) +
         "; Output: " + output + "; Inputs: " + inputs + "; Reference: " + reference +
         "; Latency: input " + std::to_string(R.InputLatency) + ", output " +
         std::to_string(R.OutputLatency) + ", additional " + std::to_string(R.AdditionalLatency) +
         ", aligned by " + std::to_string(R.AlignedBy) +
         " samples; Input gain: " + FloatToStrGeneral(R.InputGainDb, 7) +
         " dB; Output attenuation: " + FloatToStrGeneral(R.OutputAttenuationDb, 7) +
         " dB; Result: " + (R.Deconvolved ? "impulse response" : "averaged recording") +
         "; Gear: " + (R.Gear.empty() ? "none" : R.Gear) + "; Normalization: " +
         (R.NormalizationFactor ? FloatToStrGeneral(*R.NormalizationFactor, 7) : "none") +
         RunText(R) +
         "; Mic cal: " + (R.MicCal.empty() ? "none" : R.MicCal + " (" + R.MicCalSummary + ")") +
         "; Input full scale: " +
         (R.InputFullScaleDbSpl ? FloatToStrGeneral(*R.InputFullScaleDbSpl, 7) + " dB SPL"
                                : "none") +
         "; Output full scale: " +
         (R.OutputFullScaleVolts ? FloatToStrGeneral(*R.OutputFullScaleVolts, 7) + " V RMS"
                                 : "none") +
         "; Noise floor: " + NoiseFloorText(R) +
         "; Warnings: " + (warnings.empty() ? "none" : warnings);
}

std::string NoiseFloorUnit(const TMeasurementRecord& Record) {
  return Record.InputFullScaleDbSpl ? "dB SPL" : "dBFS";
}

std::vector<TInfoField> ProvenanceFields(const TMeasurementRecord& Record) {
  return {{"ISFT", Record.Software}, {"ICRD", Record.Date}, {"ICMT", ProvenanceComment(Record)}};
}
