// The decay view of "plot": how one band of each file decays, with what the
// room-acoustic figures were read from.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "analysis/RoomAcoustics.h"
#include "cli/AudioFileReading.h"
#include "cli/CliErrors.h"
#include "cli/MicrophoneCalibrationOption.h"
#include "cli/PlotViews.h"
#include "cli/SampleRefusal.h"
#include "figures/DecayFigure.h"
#include "signal/NumberFormat.h"

namespace {
std::string Labels(TBandSet Set) {
  std::string text;
  for (const TOctaveBand& band : NominalBands(Set))
    text += (text.empty() ? "" : ", ") + band.Label;
  return text;
}

} // namespace

TDecayBand DecayBandFrom(const std::string& Text) {
  if (Text == "broadband") return {0, Text};
  for (const auto& [set, fraction] :
       {std::pair{TBandSet::bsOctave, 1}, std::pair{TBandSet::bsThirdOctave, 3}})
    for (const TOctaveBand& band : NominalBands(set))
      if (band.Label == Text) return {fraction, Text};
  throw EUsageError("--band " + Text + " is no band: give broadband, an octave (" +
                    Labels(TBandSet::bsOctave) + ") or a third octave (" +
                    Labels(TBandSet::bsThirdOctave) + ").");
}

TPlotFigure DecayFigure(const TPlotRequest& Request) {
  const TDecayBand band = DecayBandFrom(Request.Band);
  TRoomAnalysisOptions options;
  options.Bands = band.Fraction == 0   ? TBandSet::bsBroadband
                  : band.Fraction == 1 ? TBandSet::bsOctave
                                       : TBandSet::bsThirdOctave;
  std::vector<TRoomAnalysis> analyses;
  std::vector<TDecayEntry> entries;
  analyses.reserve(Request.Files.size());
  for (const std::string& file : Request.Files) {
    const TChannelSamples samples =
        ReadCalibratedChannel(file, Request.Channel, Request.Calibration);
    try {
      analyses.push_back(AnalyzeRoom(samples.Samples, samples.Rate, options));
    } catch (const std::invalid_argument& error) {
      throw ECommandError(TCommandErrorCode::ceUnusableFile, "\"" + file + "\": " + error.what());
    }
    const TRoomAnalysis& analysis = analyses.back();
    const auto found =
        std::find_if(analysis.Bands.begin(), analysis.Bands.end(),
                     [&](const TBandFigures& b) { return b.Band.Label == band.Label; });
    if (found == analysis.Bands.end())
      throw ECommandError(
          TCommandErrorCode::ceUnusableFile,
          "\"" + file + "\": the " + band.Label +
              " band cannot be analysed: its filter needs a higher sample rate or a "
              "longer response; choose a lower band.");
    const std::string name = band.Fraction == 0 ? "broadband" : band.Label + " band";
    entries.push_back({file + ", " + name + ": " + DecayTimesText(*found), &*found});
    for (const std::string& warning : found->Warnings)
      std::cerr << "Warning: \"" << file << "\", " << name << ": " << warning << '\n';
  }
  return DecayCurvesFigure(entries);
}
