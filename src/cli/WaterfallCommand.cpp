// "waterfall": the cumulative spectral decay of an impulse-response file,
// as CSV or JSON numbers on stdout.
#include <CLI/CLI.hpp>
#include <memory>

#include "analysis/SpectralDecay.h"
#include "cli/CliCommand.h"
#include "cli/DecayPictureOptions.h"
#include "cli/ResponseOptions.h"

namespace {
struct TWaterfallOptions {
  TDecayPictureOptions Picture;
  int32_t Slices = TSpectralDecaySettings{}.Slices;
  std::optional<double> RangeMs, RiseMs;
  std::string Smooth = "none";
  int32_t PointsPerOctave = TSpectralDecaySettings{}.Grid.PointsPerOctave;
};

void ShowWaterfall(const TWaterfallOptions& Options) {
  TSpectralDecaySettings settings;
  settings.Slices = Options.Slices;
  settings.RangeMs = Options.RangeMs;
  settings.RiseMs = Options.RiseMs;
  settings.Smoothing = SmoothingFrom(Options.Smooth);
  settings.Grid = DecayGridFrom(Options.Picture, Options.PointsPerOctave);
  TDecayPictureSource source;
  source.Kind = "waterfall";
  source.Smoothing = SmoothingDescription(settings.Smoothing);
  ShowDecayPicture(
      Options.Picture, source, [&](const TChannelSamples& Samples, TDecayPictureSource& Source) {
        TSpectralDecay decay = ComputeSpectralDecay(Samples.Samples, Samples.Rate, settings);
        Source.Settings = {{"slices", settings.Slices},
                           {"range_ms", decay.RangeMs},
                           {"rise_ms", decay.RiseMs},
                           {"end_ms", decay.EndMs}};
        return std::move(decay.Picture);
      });
}
} // namespace

TCliCommand WaterfallCommand() {
  return {"waterfall",
          "Write the cumulative spectral decay (waterfall) of an impulse-response file",
          [](CLI::App& Command) -> TCommandRun {
            auto options = std::make_shared<TWaterfallOptions>();
            TWaterfallOptions& o = *options;
            AddDecayPictureOptions(Command, o.Picture);
            Command.add_option("--slices", o.Slices, "how many slices (default 30)")
                ->check(CLI::Range(1, kMostDecaySlices));
            Command
                .add_option("--range", o.RangeMs,
                            "ms from the onset to the last slice (default half the decay span)")
                ->check(CLI::NonNegativeNumber);
            Command
                .add_option("--rise", o.RiseMs,
                            "ms of the raised-cosine rise before each slice (default a tenth of "
                            "the range)")
                ->check(CLI::NonNegativeNumber);
            Command.add_option("--smooth", o.Smooth,
                               "smoothing of each slice: none (default), 1/1, 1/2, 1/3, 1/6, 1/12, "
                               "1/24, 1/48 octave, var or erb");
            Command.add_option("--ppo", o.PointsPerOctave, "points per octave (default 48)")
                ->check(CLI::Range(1, 1000));
            Command.footer(
                "Slice k holds the response from its time t_k to a fixed end, faded in over the "
                "rise before t_k; t_k runs from the onset (the last sample before the response "
                "comes within 20 dB of its peak) to the onset plus the range, and times are "
                "given from the onset. Frequencies below 1/(end - t_k) are left out. The "
                "defaults follow the response's decay span S, twice the time its remaining "
                "energy takes to fall 30 dB, at least 5 ms: a loudspeaker's response gives a "
                "few ms, a room's hundreds. The range is S/2, the rise a tenth of the range, "
                "the end S after the onset (twice the range when that is later, never past "
                "the file's end). Levels are in dB re a unit impulse.");
            return [options] { ShowWaterfall(*options); };
          }};
}
