// "plot": sound files drawn by the chart renderer, as a PNG or SVG picture.
#include <CLI/CLI.hpp>
#include <iostream>
#include <map>
#include <memory>

#include "cli/CliCommand.h"
#include "cli/CliErrors.h"
#include "cli/MicrophoneCalibrationOption.h"
#include "cli/PlotViews.h"
#include "cli/ResponseAverageFiles.h"
#include "cli/SofaOptions.h"
#include "cli/SplOption.h"
#include "plot/PlotPicture.h"

namespace {
struct TPlotOptions {
  TPlotRequest Request;
  std::string View;
  std::string Size = "800x500";
  std::string Output;
  std::string MicCal;
  // The options that only some views take, to refuse them elsewhere.
  std::vector<const CLI::Option*> ResponseOnly, FrequencyRange, DecayOnly, NotDistortion;
};

const std::map<std::string, TPlotView>& ViewNames() {
  static const std::map<std::string, TPlotView> names{{"time", TPlotView::pvTime},
                                                      {"power", TPlotView::pvPower},
                                                      {"magnitude", TPlotView::pvMagnitude},
                                                      {"phase", TPlotView::pvPhase},
                                                      {"groupdelay", TPlotView::pvGroupDelay},
                                                      {"decay", TPlotView::pvDecay},
                                                      {"distortion", TPlotView::pvDistortion},
                                                      {"waterfall", TPlotView::pvWaterfall},
                                                      {"spectrogram", TPlotView::pvSpectrogram}};
  return names;
}

TPictureSize SizeFrom(const std::string& Text) {
  // WIDTHxHEIGHT: digits, an x, digits (at most six each).
  const std::size_t x = Text.find_first_of("xX");
  const auto digits = [](const std::string& Part) {
    return !Part.empty() && Part.size() <= 6 &&
           Part.find_first_not_of("0123456789") == std::string::npos;
  };
  if (x == std::string::npos || !digits(Text.substr(0, x)) || !digits(Text.substr(x + 1)))
    throw EUsageError("--size " + Text +
                      " is not WIDTHxHEIGHT in pixels: write, e.g., --size 800x500.");
  const TPictureSize size{std::stoi(Text.substr(0, x)), std::stoi(Text.substr(x + 1))};
  for (const int32_t side : {size.Width, size.Height})
    if (side < kSmallestPictureSide || side > kLargestPictureSide)
      throw EUsageError("--size " + Text + ": give each side from " +
                        std::to_string(kSmallestPictureSide) + " to " +
                        std::to_string(kLargestPictureSide) + " pixels.");
  return size;
}

// Refuses the options given that View does not take.
void CheckOptionsFor(const TPlotOptions& Options, TPlotView View) {
  const bool response = View == TPlotView::pvMagnitude || View == TPlotView::pvPhase ||
                        View == TPlotView::pvGroupDelay;
  const auto refuse = [&](const std::vector<const CLI::Option*>& Group, bool Allowed,
                          const std::string& Views) {
    for (const CLI::Option* option : Group)
      if (!Allowed && option->count() > 0)
        throw EUsageError(option->get_name() + " shapes " + Views + ", not --view " + Options.View +
                          ": leave it out.");
  };
  refuse(Options.ResponseOnly, response, "the magnitude, phase and group-delay views");
  refuse(Options.FrequencyRange,
         response || View == TPlotView::pvDistortion || View == TPlotView::pvWaterfall ||
             View == TPlotView::pvSpectrogram,
         "the frequency views (magnitude, phase, group delay, distortion, waterfall, "
         "spectrogram)");
  refuse(Options.DecayOnly, View == TPlotView::pvDecay, "the decay view");
  refuse(Options.NotDistortion, View != TPlotView::pvDistortion,
         "every view but distortion (which reads the first channel, as \"distortion\" does)");
}

void Plot(const TPlotOptions& Options) {
  const TPlotView view = ViewNames().at(Options.View);
  CheckOptionsFor(Options, view);
  const TPictureSize size = SizeFrom(Options.Size);
  if (Options.Output.empty())
    throw EUsageError("-o names no file: give the picture's name, ending in .png or .svg.");
  if (!PictureFormatOf(Options.Output))
    throw EUsageError("-o " + Options.Output + " names no picture format: end it in .png or .svg.");
  if ((Options.Request.Spl.Spl || Options.Request.Spl.Volts) && view != TPlotView::pvMagnitude)
    throw EUsageError("--spl and --volts give the magnitude view's levels in dB SPL, not --view " +
                      Options.View + "'s: use --view magnitude or leave them out.");
  if (!Options.MicCal.empty() && view == TPlotView::pvDistortion)
    throw EUsageError("--mic-cal is not applied to --view distortion, which reads the harmonic "
                      "files as they were saved: leave it out.");
  TPlotRequest request = Options.Request;
  request.View = view;
  request.Columns = size.Width;
  request.Calibration = MicCalFrom(Options.MicCal);
  TPlotFigure figure;
  switch (view) {
  case TPlotView::pvTime:
  case TPlotView::pvPower:
    figure = TimeFigure(request);
    break;
  case TPlotView::pvMagnitude:
  case TPlotView::pvPhase:
  case TPlotView::pvGroupDelay:
    figure = ResponseFigure(request);
    break;
  case TPlotView::pvDecay:
    figure = DecayFigure(request);
    break;
  case TPlotView::pvDistortion:
    figure = DistortionFigure(request);
    break;
  case TPlotView::pvWaterfall:
    figure = WaterfallFigure(request);
    break;
  case TPlotView::pvSpectrogram:
    figure = SpectrogramFigure(request);
    break;
  }
#if ZEZAVO_HAVE_PLOT
  WritePlotPicture(figure, size, Options.Output);
  std::cout << Options.Output << '\n';
#else
  throw ECommandError(TCommandErrorCode::ceNotBuilt,
                      "This zezavo-cli was built without the charts (ZEZAVO_BUILD_GUI=OFF), so "
                      "it cannot draw: build it with them to use plot.");
#endif
}
} // namespace

TCliCommand PlotCommand() {
  return {
      "plot", "Draw sound files as the window's charts do, into a PNG or SVG picture",
      [](CLI::App& Command) -> TCommandRun {
        auto options = std::make_shared<TPlotOptions>();
        TPlotOptions& o = *options;
        TPlotRequest& r = o.Request;
        Command.add_option("FILE", r.Files, "the sound files, drawn over each other")->required();
        Command
            .add_option(
                "--view", o.View,
                "time, power (samples), magnitude, phase, groupdelay (the frequency "
                "response), decay (one band's decay curve) or distortion (the harmonics "
                "of a result with OUT-h2.wav ... beside it) or waterfall (one file's cumulative "
                "spectral decay, as \"waterfall\" computes it) or spectrogram (one file's, as "
                "\"spectrogram\" computes it)")
            ->required()
            ->check(CLI::IsMember({"time", "power", "magnitude", "phase", "groupdelay", "decay",
                                   "distortion", "waterfall", "spectrogram"}));
        Command.add_option("-o,--output", o.Output, "the picture: OUT.png or OUT.svg")->required();
        Command.add_option("--size", o.Size,
                           "WIDTHxHEIGHT in pixels, each from 100 to 10000 (default 800x500)");
        const CLI::Option* channel =
            Command.add_option("--channel", r.Channel, "the files' channel to draw (default 0)")
                ->check(CLI::Range(0, 1023));
        AddResponseShapeOptions(Command, r.Shape);
        AddMicCalOption(Command, o.MicCal);
        AddSofaOptions(Command);
        AddSplOptions(Command, r.Spl);
        AddPhaseOptions(Command, r.Shape,
                        "raw in the phase view, none (the response's own) in the group-delay "
                        "view");
        AddAverageOption(Command, r.Average);
        for (const char* name :
             {"--smooth", "--gate", "--fade", "--delay", "--phase", "--unwrap", "--average"})
          o.ResponseOnly.push_back(Command.get_option(name));
        for (const char* name : {"--from", "--to"})
          o.FrequencyRange.push_back(Command.get_option(name));
        o.DecayOnly.push_back(
            Command.add_option("--band", r.Band,
                               "the decay view's band: broadband (default), an octave (31.5 ... "
                               "16k) or a third octave (25 ... 20k)"));
        o.NotDistortion.push_back(channel);
        Command.footer(
            "Several files are drawn over each other in the charts' channel colours, with a "
            "legend. Levels are in dB re a unit impulse (magnitude), re full scale (power), re "
            "the band's start (decay) or re H1 (distortion); with --spl the magnitude is in dB "
            "SPL, "
            "from the input's (and with --volts the output's) full scale the file records. The "
            "picture's name goes to stdout.");
        return [options] { Plot(*options); };
      }};
}
