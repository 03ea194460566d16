#include "cli/ResponseAverageFiles.h"

#include <CLI/CLI.hpp>
#include <algorithm>

#include "analysis/ResponseErrors.h"
#include "cli/CliErrors.h"
#include "cli/MicrophoneCalibrationOption.h"
#include "signal/NumberFormat.h"

namespace {
std::string Listed(const std::vector<std::string>& Files) {
  std::string list;
  for (const std::string& file : Files)
    list += (list.empty() ? "" : ", ") + file;
  return list;
}

std::string NoteFor(const std::vector<std::string>& Files, TResponseAverage How,
                    const std::vector<TFrame>& Shifts) {
  const std::string files = std::to_string(Files.size()) + " files (" + Listed(Files) + ")";
  switch (How) {
  case TResponseAverage::raPower:
    return "power average of " + files + "; the phase dropped";
  case TResponseAverage::raDb:
    return "dB average of the smoothed levels of " + files + "; the phase dropped";
  case TResponseAverage::raVector:
    break;
  }
  std::string shifts;
  for (const TFrame shift : Shifts)
    shifts += (shifts.empty() ? "" : ", ") + std::to_string(shift);
  return "vector average of " + files + ", aligned at their onsets first (delayed by " + shifts +
         " samples)";
}
} // namespace

void AddAverageOption(CLI::App& Command, std::string& How) {
  Command
      .add_option("--average", How,
                  "the files' responses as one: power (the mean of |H|^2, phase dropped), "
                  "vector (the mean of H, the responses aligned at their onsets first) or db "
                  "(the mean of the smoothed levels in dB, phase dropped)")
      ->check(CLI::IsMember({"power", "vector", "db"}));
}

TAveragedFiles AverageFiles(const std::vector<std::string>& Files, int32_t Channel,
                            const std::optional<TMicrophoneCalibration>& Calibration,
                            const TResponseSettings& Settings, const std::string& How,
                            const std::function<void(const std::string&, TSingleArray&)>& Adjust) {
  if (Files.size() < 2)
    throw EUsageError("--average " + How + " needs two files or more: give each position's.");
  const TResponseAverage how = ResponseAverageFromName(How).value_or(TResponseAverage::raPower);
  TAveragedFiles result;
  std::vector<TSingleArray> samples;
  for (const std::string& file : Files) {
    TChannelSamples read = ReadCalibratedChannel(file, Channel, Calibration);
    if (result.Rate == 0) {
      result.Rate = read.Rate;
      result.Channels = read.Channels;
    } else if (read.Rate != result.Rate) {
      throw ECommandError(TCommandErrorCode::ceUnusableFile,
                          "\"" + file + "\" runs at " + FloatToStrGeneral(read.Rate, 6) +
                              " Hz, \"" + Files.front() + "\" at " +
                              FloatToStrGeneral(result.Rate, 6) +
                              " Hz: an average needs one rate; convert the files to one rate (sox "
                              "FILE -r RATE OUT) first.");
    }
    if (Adjust) Adjust(file, read.Samples);
    result.Samples = std::max(result.Samples, static_cast<TFrame>(read.Samples.size()));
    samples.push_back(std::move(read.Samples));
  }
  const std::vector<std::span<const float>> spans(samples.begin(), samples.end());
  try {
    result.Average = AverageResponses(spans, result.Rate, Settings, how);
  } catch (const EResponseSettingsError& error) {
    throw EUsageError(error.what());
  } catch (const EResponseInputError& error) {
    throw ECommandError(TCommandErrorCode::ceUnusableFile,
                        "The average of " + Listed(Files) + ": " + error.what());
  }
  result.Note = NoteFor(Files, how, result.Average.Shifts);
  return result;
}
