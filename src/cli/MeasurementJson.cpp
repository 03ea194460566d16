#include "cli/MeasurementJson.h"

#include "cli/CliErrorText.h"
#include "signal/JsonText.h"

namespace {
std::string Channel(const TMeasurementRecord& Record, int32_t Input) {
  return "{\"input\": " + std::to_string(Input) +
         ", \"name\": " + JsonString(InputName(Record, Input)) + "}";
}

std::string OrNull(const std::string& Text) {
  return Text.empty() ? "null" : JsonString(Text);
}
} // namespace

namespace {
std::string NoiseFloorJson(const TMeasurementRecord& R) {
  if (!R.NoiseFloor) return "null";
  std::string octaves;
  for (const TOctaveLeq& octave : R.NoiseFloor->Octaves)
    octaves += std::string(octaves.empty() ? "" : ", ") +
               "{\"center_hz\": " + JsonNumber(octave.CenterHz) +
               ", \"leq\": " + (octave.LeqDB ? JsonNumber(*octave.LeqDB, "%.4f") : "null") + "}";
  return "{\"unit\": " + JsonString(NoiseFloorUnit(R)) +
         ", \"laeq\": " + JsonNumber(R.NoiseFloor->LAeqDB, "%.4f") + ", \"octaves\": [" + octaves +
         "]}";
}
} // namespace

std::string MeasurementJson(const TMeasurementRecord& R) {
  std::string channels;
  for (int32_t input : R.Inputs)
    channels += (channels.empty() ? "" : ", ") + Channel(R, input);
  std::string reference = "null";
  if (R.ReferenceInput >= 0)
    reference = "{\"input\": " + std::to_string(R.ReferenceInput) +
                ", \"name\": " + JsonString(InputName(R, R.ReferenceInput)) +
                ", \"delay_samples\": " + std::to_string(R.ReferenceDelay) +
                ", \"kept\": " + (R.ReferenceKept ? "true" : "false") + "}";
  std::string warnings;
  for (const TQualityWarning& warning : R.Warnings)
    warnings += std::string(warnings.empty() ? "" : ", ") +
                "{\"input\": " + std::to_string(warning.Input) + ", \"problem\": \"" +
                QualityProblemName(warning.Problem) +
                "\", \"text\": " + JsonString(CliWarningText(warning)) + "}";
  return "{\"file\": " + JsonString(R.File) + ", \"software\": " + JsonString(R.Software) +
         ", \"date\": " + JsonString(R.Date) +
         ", \"excitation\": {\"type\": " + OrNull(R.Setup.Excitation) +
         ", \"samples\": " + std::to_string(R.ExcitationLength) +
         "}, \"repetitions\": " + std::to_string(R.Repetitions) +
         ", \"rate\": " + JsonNumber(R.SampleRate) + ", \"device\": " + OrNull(R.Setup.Device) +
         ", \"output\": {\"output\": " + std::to_string(R.Output) +
         ", \"name\": " + JsonString(R.Setup.OutputName) + "}, \"channels\": [" + channels +
         "], \"reference\": " + reference +
         ", \"latency\": {\"input\": " + std::to_string(R.InputLatency) +
         ", \"output\": " + std::to_string(R.OutputLatency) +
         ", \"additional\": " + std::to_string(R.AdditionalLatency) +
         ", \"aligned_by\": " + std::to_string(R.AlignedBy) +
         "}, \"input_gain_db\": " + JsonNumber(R.InputGainDb) +
         ", \"output_attenuation_db\": " + JsonNumber(R.OutputAttenuationDb) + ", \"result\": \"" +
         (R.Deconvolved ? "impulse_response" : "averaged_recording") +
         "\", \"gear\": " + OrNull(R.Gear) + ", \"normalization_factor\": " +
         (R.NormalizationFactor ? JsonNumber(*R.NormalizationFactor, "%.9g") : "null") +
         ", \"mic_cal\": " +
         (R.MicCal.empty() ? "null"
                           : "{\"file\": " + JsonString(R.MicCal) +
                                 ", \"summary\": " + JsonString(R.MicCalSummary) + "}") +
         ", \"input_full_scale_db_spl\": " +
         (R.InputFullScaleDbSpl ? JsonNumber(*R.InputFullScaleDbSpl) : "null") +
         ", \"output_full_scale_v\": " +
         (R.OutputFullScaleVolts ? JsonNumber(*R.OutputFullScaleVolts) : "null") +
         ", \"noise_floor\": " + NoiseFloorJson(R) +
         ", \"format\": {\"channels\": " + std::to_string(R.Inputs.size()) +
         ", \"frames\": " + std::to_string(R.Frames) +
         ", \"bits\": " + std::to_string(R.BitsPerSample) +
         ", \"float\": " + (R.Float ? "true" : "false") + "}, \"warnings\": [" + warnings + "]}";
}
