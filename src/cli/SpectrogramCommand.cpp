// "spectrogram": short-time spectra of an impulse-response file on a
// logarithmic frequency axis, as CSV or JSON numbers on stdout.
#include <CLI/CLI.hpp>
#include <memory>

#include "analysis/Spectrogram.h"
#include "cli/CliCommand.h"
#include "cli/DecayPictureOptions.h"

namespace {
struct TSpectrogramOptions {
  TDecayPictureOptions Picture;
  std::optional<double> WindowMs, RangeMs;
  double OverlapPercent = TSpectrogramSettings{}.Overlap * 100;
  int32_t PointsPerOctave = TSpectrogramSettings{}.Grid.PointsPerOctave;
};

void ShowSpectrogram(const TSpectrogramOptions& Options) {
  TSpectrogramSettings settings;
  settings.WindowMs = Options.WindowMs;
  settings.RangeMs = Options.RangeMs;
  settings.Overlap = Options.OverlapPercent / 100;
  settings.Grid = DecayGridFrom(Options.Picture, Options.PointsPerOctave);
  TDecayPictureSource source;
  source.Kind = "spectrogram";
  ShowDecayPicture(
      Options.Picture, source, [&](const TChannelSamples& Samples, TDecayPictureSource& Source) {
        TSpectrogram frames = ComputeSpectrogram(Samples.Samples, Samples.Rate, settings);
        Source.Settings = {{"window_ms", frames.WindowMs},
                           {"hop_ms", frames.HopMs},
                           {"overlap_percent", Options.OverlapPercent},
                           {"range_ms", frames.RangeMs}};
        return std::move(frames.Picture);
      });
}
} // namespace

TCliCommand SpectrogramCommand() {
  return {"spectrogram",
          "Write the spectrogram of an impulse-response file on a logarithmic frequency axis",
          [](CLI::App& Command) -> TCommandRun {
            auto options = std::make_shared<TSpectrogramOptions>();
            TSpectrogramOptions& o = *options;
            AddDecayPictureOptions(Command, o.Picture);
            Command
                .add_option("--window", o.WindowMs,
                            "ms of each Hann window (default a twelfth of the decay span, at "
                            "least 32 samples)")
                ->check(CLI::PositiveNumber);
            Command
                .add_option("--overlap", o.OverlapPercent,
                            "percent of a window the next one overlaps (0 to 99, default 75)")
                ->check(CLI::Range(0.0, 99.0));
            Command
                .add_option("--range", o.RangeMs,
                            "ms from the onset to the last window's centre (default the "
                            "decay span)")
                ->check(CLI::NonNegativeNumber);
            Command.add_option("--ppo", o.PointsPerOctave, "points per octave (default 24)")
                ->check(CLI::Range(1, 1000));
            Command.footer(
                "Windows are centred from the onset (the last sample before the response comes "
                "within 20 dB of its peak) on, a hop of (1 - overlap) windows apart, and times "
                "are given from the onset. The defaults follow the response's decay span S, "
                "twice the time its remaining energy takes to fall 30 dB, at least 5 ms: a "
                "loudspeaker's response gives a few ms, a room's hundreds. Levels are in dB re "
                "the highest point of the spectrogram.");
            return [options] { ShowSpectrogram(*options); };
          }};
}
