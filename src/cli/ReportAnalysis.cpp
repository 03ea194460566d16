// The analysed parts of a report: the pictures and tables that "plot",
// "analyze" and "sti" give of one result file, each channel of it.
#include <cmath>
#include <functional>

#include "analysis/DecayPicture.h"
#include "analysis/ImpulseOnset.h"
#include "analysis/RoomAcoustics.h"
#include "analysis/RoomFigureColumns.h"
#include "analysis/SpeechTransmission.h"
#include "cli/AudioFileReading.h"
#include "cli/CliErrors.h"
#include "cli/PlotViews.h"
#include "cli/ReportSections.h"
#include "cli/SampleRefusal.h"
#include "cli/StiNoise.h"
#include "figures/ResponseFigure.h"
#include "measurement/HarmonicFiles.h"
#include "plot/PlotPicture.h"
#include "signal/NumberFormat.h"

namespace {
// Sized for the width of an A4 or Letter page's text, to which it is scaled.
constexpr TPictureSize kPictureSize{760, 380};
constexpr const char* kSmoothing = "1/6";

TReportFigure Picture(const TPlotFigure& Figure, const std::string& Title,
                      const std::string& Caption) {
#if ZEZAVO_HAVE_PLOT
  return {PlotPictureSvg(Figure, kPictureSize, Title), Caption};
#else
  (void)Figure, (void)Title, (void)Caption;
  throw ECommandError(TCommandErrorCode::ceNotBuilt,
                      "This zezavo-cli was built without the charts (ZEZAVO_BUILD_GUI=OFF), so "
                      "it cannot draw: build it with them for the report's pictures.");
#endif
}

// What Make adds, or a warning with why it could not.
void Add(std::vector<TReportBlock>& Blocks, const std::string& What,
         const std::function<void(std::vector<TReportBlock>&)>& Make) {
  try {
    Make(Blocks);
  } catch (const std::exception& error) {
    Blocks.push_back(TReportRemark{TRemarkKind::rkWarning, What + ": " + error.what()});
  }
}

std::string ChannelName(std::size_t Channel) {
  return "channel " + std::to_string(Channel);
}

struct TResult {
  std::string File;
  TAudioChannels Audio;
  bool Room = false;
  double SpanS = 0; // the first channel's decay span

  std::span<const float> Channel(std::size_t C) const { return Audio.Channels[C]; }
  std::size_t Channels() const { return Audio.Channels.size(); }
  // "room.wav" for one channel, "room.wav, channel 1" for several.
  std::string Name(std::size_t C) const {
    return Channels() == 1 ? File : File + ", " + ChannelName(C);
  }
};

TReportPart ResponsePart(const TResult& R) {
  TReportPart part{"Response", {}};
  for (const bool phase : {false, true}) {
    TResponseShapeOptions shape;
    shape.Smooth = kSmoothing;
    if (phase) shape.Delay = "auto";
    TResponseSettings settings = ShapeSettings(shape);
    UseDrawingPoints(settings.View);
    if (phase) settings.View.Phase = TPhaseMode::pmRaw;
    // The channels that can be drawn; why the others cannot.
    std::vector<TFrequencyResponse> responses(R.Channels());
    std::vector<TNamedResponse> named;
    for (std::size_t c = 0; c < R.Channels(); ++c)
      Add(part.Blocks, (phase ? "The phase of " : "The magnitude of ") + R.Name(c),
          [&](std::vector<TReportBlock>&) {
            responses[c] = ResponseOf(R.Channel(c), R.Audio.Rate, settings, R.Name(c));
            named.push_back({ResponseLegend(R.Channels() == 1 ? R.File : ChannelName(c), settings),
                             &responses[c]});
          });
    if (named.empty()) continue;
    Add(part.Blocks, phase ? "The phase" : "The magnitude", [&](std::vector<TReportBlock>& Blocks) {
      const TResponseQuantity quantity =
          phase ? TResponseQuantity::rqPhase : TResponseQuantity::rqMagnitude;
      Blocks.push_back(Picture(
          ResponseCurvesFigure(named, quantity, false),
          (phase ? "Phase of " : "Magnitude of ") + R.File,
          phase ? "Phase in degrees, the delay to the peak taken out, smoothed to 1/6 octave."
                : "Magnitude in dB re a unit impulse, smoothed to 1/6 octave."));
    });
  }
  return part;
}

TReportPart RoomPart(const TResult& R) {
  TReportPart part{"Room figures per octave", {}};
  for (std::size_t c = 0; c < R.Channels(); ++c)
    Add(part.Blocks, "The room figures of " + R.Name(c), [&](std::vector<TReportBlock>& Blocks) {
      RefuseUnanalysableResponse(R.File, R.Channel(c), static_cast<int32_t>(c));
      const TRoomAnalysis analysis = AnalyzeRoom(R.Channel(c), R.Audio.Rate);
      if (R.Channels() > 1)
        Blocks.push_back(TReportRemark{TRemarkKind::rkNote, "Channel " + std::to_string(c) + ":"});
      TReportTable table;
      table.Header.push_back("band");
      for (const TRoomFigureColumn& column : RoomFigureColumns())
        table.Header.push_back(column.Heading);
      for (const TBandFigures& band : analysis.Bands) {
        std::vector<std::string> row{band.Band.Label};
        for (const TRoomFigureColumn& column : RoomFigureColumns())
          row.push_back(RoomFigureCell(column, band));
        table.Rows.push_back(std::move(row));
      }
      Blocks.push_back(std::move(table));
      for (const std::string& warning : analysis.Warnings)
        Blocks.push_back(TReportRemark{TRemarkKind::rkWarning, warning});
    });
  part.Blocks.push_back(TReportRemark{
      TRemarkKind::rkNote, std::string(kMissingFigure) +
                               " marks a figure the band's decay cannot support; \"zezavo-cli "
                               "analyze FILE\" tells why."});
  return part;
}

TReportPart StiPart(const TResult& R) {
  TReportPart part{"Speech transmission index", {}};
  // As "sti FILE" without options: corrected for level when the record
  // holds a calibrated noise floor.
  std::string why;
  const std::optional<TStiLevels> recorded = RecordedNoiseStiLevels(R.File, why);
  const TStiLevels levels = recorded.value_or(TStiLevels{});
  TReportTable table;
  table.Header = {"channel", "STI", "category"};
  std::vector<TReportBlock> problems;
  for (std::size_t c = 0; c < R.Channels(); ++c)
    Add(problems, "The STI of " + R.Name(c), [&](std::vector<TReportBlock>& Blocks) {
      const TSpeechTransmission sti = AnalyzeSpeechTransmission(R.Channel(c), R.Audio.Rate, levels);
      if (table.Header.size() == 3)
        for (const TStiBand& band : sti.Figures.Bands)
          table.Header.push_back("MTI " + band.Label);
      std::vector<std::string> row{std::to_string(c), FixedDecimals(sti.Figures.Sti, 2),
                                   sti.Figures.Category};
      for (const TStiBand& band : sti.Figures.Bands)
        row.push_back(FixedDecimals(band.Mti, 2));
      table.Rows.push_back(std::move(row));
      for (const std::string& warning : sti.Figures.Warnings)
        Blocks.push_back(TReportRemark{TRemarkKind::rkWarning, R.Name(c) + ": " + warning});
    });
  if (!table.Rows.empty()) {
    part.Blocks.push_back(std::move(table));
    part.Blocks.push_back(TReportRemark{
        TRemarkKind::rkNote,
        recorded ? "From the response (IEC 60268-16, indirect method), corrected for level: "
                   "speech " +
                       FloatToStrGeneral(kDefaultSpeechDbA, 6) +
                       " dB(A) (the default), noise the result's own noise floor (its record), "
                       "as \"zezavo-cli sti\" takes them."
                 : "From the response alone (IEC 60268-16, indirect method): uncorrected for "
                   "speech and noise levels (\"zezavo-cli sti\" takes them)" +
                       (why.empty() ? std::string(".") : "; " + why + ".")});
  }
  for (TReportBlock& block : problems)
    part.Blocks.push_back(std::move(block));
  return part;
}

TReportPart DistortionPart(const TResult& R) {
  TReportPart part{"Distortion", {}};
  Add(part.Blocks, "The distortion", [&](std::vector<TReportBlock>& Blocks) {
    TPlotRequest request;
    request.Files = {R.File};
    request.View = TPlotView::pvDistortion;
    Blocks.push_back(Picture(DistortionFigure(request), "Distortion of " + R.File,
                             "Each harmonic in dB re H1 and the THD, against the fundamental "
                             "frequency, from the harmonic files beside the result."));
  });
  return part;
}

TReportPart DecayPicturePart(const TResult& R) {
  TReportPart part{R.Room ? "Spectrogram" : "Waterfall", {}};
  for (std::size_t c = 0; c < R.Channels(); ++c)
    Add(part.Blocks, "The " + part.Heading + " of " + R.Name(c),
        [&](std::vector<TReportBlock>& Blocks) {
          TPlotRequest request;
          request.Files = {R.File};
          request.Channel = static_cast<int32_t>(c);
          request.View = R.Room ? TPlotView::pvSpectrogram : TPlotView::pvWaterfall;
          const TPlotFigure figure = R.Room ? SpectrogramFigure(request) : WaterfallFigure(request);
          Blocks.push_back(Picture(figure, part.Heading + " of " + R.Name(c),
                                   R.Name(c) + (R.Room ? ": levels in dB re the highest, time from "
                                                         "the onset upwards."
                                                       : ": the cumulative spectral decay, slices "
                                                         "from the onset receding.")));
        });
  return part;
}
} // namespace

std::vector<TReportPart> AnalysisParts(const std::string& File) {
  TResult r;
  r.File = File;
  r.Audio = ReadAllChannels(File);
  for (std::size_t c = 0; c < r.Channels(); ++c)
    RefuseBadSamples(File, r.Channel(c), static_cast<int32_t>(c));
  std::vector<TReportPart> parts;
  if (r.Channels() == 0 || r.Audio.Channels[0].empty()) {
    parts.push_back({"Response",
                     {TReportRemark{TRemarkKind::rkWarning,
                                    "The file holds no samples: nothing to analyse."}}});
    return parts;
  }
  const std::span<const float> first = r.Channel(0);
  r.SpanS = DecaySpanSeconds(first, r.Audio.Rate, ImpulseOnset(first));
  r.Room = r.SpanS >= kShortestRoomSpanS;
  parts.push_back(ResponsePart(r));
  if (r.Room) {
    parts.push_back(RoomPart(r));
    parts.push_back(StiPart(r));
  } else {
    parts.back().Blocks.push_back(TReportRemark{
        TRemarkKind::rkNote, "The response dies away within " +
                                 FloatToStrGeneral(std::round(r.SpanS * 1e4) / 10, 6) +
                                 " ms, a loudspeaker's or a device's rather than a room's: no "
                                 "room figures, no STI."});
  }
  if (HasHarmonicFiles(File)) parts.push_back(DistortionPart(r));
  parts.push_back(DecayPicturePart(r));
  return parts;
}

TReportSection ReportSection(const std::string& File) {
  TReportSection section{File, {RecordPart(File)}};
  for (TReportPart& part : AnalysisParts(File))
    section.Parts.push_back(std::move(part));
  return section;
}
