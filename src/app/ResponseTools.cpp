#include "app/ResponseTools.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "app/ComboWidth.h"
#include "app/DecayViews.h"
#include "app/FigureChart.h"
#include "app/FormControls.h"
#include "audiofile/AtomicFile.h"
#include "figures/ResponseFigure.h"
#include "measurement/SignalFile.h"

namespace {
constexpr int kRow = 208; // the view buttons' row, y = 210, less the combo's frame
constexpr double kShownUpperFrequency = 20000; // Hz, as the page's chart ends

struct TSmoothingItem {
  const char* Caption;
  const char* Text; // as SmoothingFromText reads it
};
constexpr TSmoothingItem kSmoothings[] = {
    {"none", "none"}, {"1/1", "1/1"},   {"1/2", "1/2"},   {"1/3", "1/3"}, {"1/6", "1/6"},
    {"1/12", "1/12"}, {"1/24", "1/24"}, {"1/48", "1/48"}, {"var", "var"}, {"ERB", "erb"}};

// The Power view's pictures: the page's chart, then the decay views.
const char* const kPowerPictures[] = {"Power", "Waterfall", "Spectrogram"};

const char* const kPhaseTools[] = {
    "Phase",       "Phase - Delay", "Unwrapped",    "Unwrapped - Delay",
    "Group Delay", "Minimum Phase", "Excess Phase", "Excess GD"};

// The excess phase is the measured phase less the minimum phase, the delay
// to the peak removed: its group delay is that phase's, so both excess tools
// remove the delay.
bool RemovesDelay(TPhaseTool Tool) {
  return Tool == TPhaseTool::ptPhaseLessDelay || Tool == TPhaseTool::ptUnwrappedLessDelay ||
         Tool == TPhaseTool::ptExcessLessDelay || Tool == TPhaseTool::ptExcessGroupDelay;
}

bool ShowsGroupDelay(TPhaseTool Tool) {
  return Tool == TPhaseTool::ptGroupDelay || Tool == TPhaseTool::ptExcessGroupDelay;
}

TPhaseMode PhaseOf(TPhaseTool Tool) {
  switch (Tool) {
  case TPhaseTool::ptMinimum:
    return TPhaseMode::pmMinimum;
  case TPhaseTool::ptExcessLessDelay:
  case TPhaseTool::ptExcessGroupDelay:
    return TPhaseMode::pmExcess;
  default:
    return TPhaseMode::pmRaw;
  }
}

std::optional<TListingFormat> FormatOf(const QString& FileName) {
  const QString extension = QFileInfo(FileName).suffix().toLower();
  if (extension == QLatin1String("frd")) return TListingFormat::lfFRD;
  if (extension == QLatin1String("txt")) return TListingFormat::lfText;
  if (extension == QLatin1String("csv")) return TListingFormat::lfCSV;
  return std::nullopt;
}
} // namespace

TResponseTools::TResponseTools(QWidget* Page, QWidget* Chart, int X)
    : QObject(Page), FChart(Chart) {
  FFigure = new TFigureChart(Page);
  FFigure->setObjectName(QStringLiteral("ACIRResponse"));
  FFigure->setGeometry(Chart->geometry());
  FFigure->hide();
  FDecay = new TDecayViews(Page);
  FDecay->setObjectName(QStringLiteral("ACIRDecay"));
  FDecay->setGeometry(Chart->geometry());
  FDecay->hide();

  FSmoothing = Make<QComboBox>(Page, "CBIRSmoothing", X, kRow, 56, 21);
  for (const TSmoothingItem& item : kSmoothings)
    FSmoothing->addItem(QString::fromUtf8(item.Caption), QString::fromUtf8(item.Text));
  Hint(FSmoothing, QStringLiteral("Smoothing in fractions of an octave\n"
                                  "var: 1/48 octave below 100 Hz widening to 1/3 above 10 kHz; "
                                  "ERB: one auditory band"));
  FPhase = Make<QComboBox>(Page, "CBIRPhase", X + 60, kRow, 96, 21);
  for (const char* tool : kPhaseTools)
    FPhase->addItem(QString::fromUtf8(tool));
  Hint(FPhase, QStringLiteral("Phase: wrapped or unwrapped, the delay to the peak removed or not;\n"
                              "the group delay; the minimum phase; the excess phase and its group "
                              "delay (both with the delay removed)"));
  FPowerPicture = Make<QComboBox>(Page, "CBIRPower", X, kRow, 96, 21);
  for (const char* picture : kPowerPictures)
    FPowerPicture->addItem(QString::fromUtf8(picture));
  Hint(FPowerPicture, QStringLiteral("Power: the level over time\n"
                                     "Waterfall: the cumulative spectral decay\n"
                                     "Spectrogram: the level over time and frequency"));
  FExport = Make<QPushButton>(Page, "BtIRExport", X + 60, kRow, 60, 21);
  FExport->setText(QStringLiteral("Export…"));
  FExport->setFocusPolicy(Qt::TabFocus);
  Hint(FExport, QStringLiteral("Write the response as shown to a file:\n"
                               "FRD or text (frequency, dB, degrees) or CSV"));

  connect(FSmoothing, &QComboBox::currentIndexChanged, this, [this] {
    const auto smoothing = SmoothingFromText(FSmoothing->currentData().toString().toStdString());
    if (smoothing) ViewSmoothing() = *smoothing;
    ToolsChanged();
  });
  connect(FPhase, &QComboBox::currentIndexChanged, this, [this] { ToolsChanged(); });
  connect(FPowerPicture, &QComboBox::currentIndexChanged, this, [this] { ToolsChanged(); });
  connect(FExport, &QPushButton::clicked, this, [this] { Export(); });

  ExportDialog = [Page](const QString& Suggested) -> std::optional<QString> {
    const QString name =
        QFileDialog::getSaveFileName(Page->window(), QStringLiteral("Export"), Suggested,
                                     QStringLiteral("FRD (*.frd);;Text (*.txt);;CSV (*.csv)"));
    if (name.isEmpty()) return std::nullopt;
    return name;
  };
  FitControls();
  ShowView(TChartView::cvTime);
}

void TResponseTools::FitControls() {
  FSmoothing->resize(56, 21);
  WidenComboForItems(FSmoothing);
  // Phase and Export take turns beside the smoothing.
  const int beside = FSmoothing->geometry().right() + 5;
  FPhase->setGeometry(beside, kRow, 96, 21);
  WidenComboForItems(FPhase);
  FExport->move(beside, kRow);
  FPowerPicture->resize(56, 21);
  WidenComboForItems(FPowerPicture);
}

TResponseTools::~TResponseTools() = default;

QList<QWidget*> TResponseTools::Controls() const {
  return {FSmoothing, FPhase, FExport, FPowerPicture};
}

TSmoothing& TResponseTools::ViewSmoothing() {
  return FView == TChartView::cvPhase ? FPhaseSmoothing : FMagnitudeSmoothing;
}

const TSmoothing& TResponseTools::ViewSmoothing() const {
  return FView == TChartView::cvPhase ? FPhaseSmoothing : FMagnitudeSmoothing;
}

TPhaseTool TResponseTools::Tool() const {
  return static_cast<TPhaseTool>(std::max(FPhase->currentIndex(), 0));
}

void TResponseTools::SetResponse(TShownResponse Response) {
  FResponse = std::move(Response);
  FSpectrum.reset();
  const std::string file =
      QFileInfo(QString::fromStdString(FResponse->FileName)).fileName().toStdString();
  FDecay->SetResponse(FResponse->Samples, FResponse->Rate,
                      FResponse->Channel.empty() ? file : file + ", " + FResponse->Channel);
  Redraw();
}

void TResponseTools::ShowView(TChartView View) {
  FView = View;
  const bool magnitude = View == TChartView::cvMagnitude, phase = View == TChartView::cvPhase;
  // The choice of the view now shown.
  const TSmoothing& smoothing = ViewSmoothing();
  const std::string text = smoothing.Mode == TSmoothingMode::smNone       ? "none"
                           : smoothing.Mode == TSmoothingMode::smVariable ? "var"
                           : smoothing.Mode == TSmoothingMode::smERB
                               ? "erb"
                               : "1/" + std::to_string(smoothing.Fraction);
  {
    const QSignalBlocker blocker(FSmoothing);
    FSmoothing->setCurrentIndex(FSmoothing->findData(QString::fromStdString(text)));
  }
  FSmoothing->setVisible(magnitude || phase);
  // Side by side with the smoothing: the phase tool in Phase, Export in Magnitude.
  FPhase->setVisible(phase);
  FExport->setVisible(magnitude);
  FPowerPicture->setVisible(View == TChartView::cvPower);
  Redraw();
}

bool TResponseTools::Plain() const {
  if (DecayView()) return false;
  if (FView == TChartView::cvMagnitude) return ViewSmoothing().Mode == TSmoothingMode::smNone;
  if (FView == TChartView::cvPhase)
    return ViewSmoothing().Mode == TSmoothingMode::smNone && Tool() == TPhaseTool::ptPhase;
  return true;
}

TResponseSettings TResponseTools::ShownSettings() const {
  TResponseSettings settings;
  settings.View.Smoothing = ViewSmoothing();
  if (FView == TChartView::cvPhase) {
    const TPhaseTool tool = Tool();
    settings.View.Phase = PhaseOf(tool);
    settings.View.UnwrapPhase =
        tool == TPhaseTool::ptUnwrapped || tool == TPhaseTool::ptUnwrappedLessDelay;
    settings.View.GroupDelay = ShowsGroupDelay(tool);
    if (RemovesDelay(tool)) settings.Delay.Mode = TDelayMode::dmAuto;
  }
  // The frequency range of the page's own chart, so that both styles of
  // view show one axis.
  if (FResponse && FResponse->Rate > 0)
    settings.View.To = std::min(kShownUpperFrequency, FResponse->Rate / 2);
  UseDrawingPoints(settings.View);
  return settings;
}

TResponseSettings TResponseTools::ExportSettings(TListingFormat Format) const {
  TResponseSettings settings;
  const TPhaseTool tool = Tool();
  settings.View.Smoothing = FMagnitudeSmoothing;
  settings.View.Phase = PhaseOf(tool);
  settings.View.UnwrapPhase =
      tool == TPhaseTool::ptUnwrapped || tool == TPhaseTool::ptUnwrappedLessDelay;
  if (RemovesDelay(tool)) settings.Delay.Mode = TDelayMode::dmAuto;
  // CSV and JSON carry the group delay beside a phase, text and FRD only degrees.
  settings.View.GroupDelay = Format == TListingFormat::lfCSV || Format == TListingFormat::lfJSON;
  return settings;
}

const TResponseSpectrum& TResponseTools::Spectrum(const TResponseSettings& Settings) const {
  const bool minimum =
      Settings.View.Phase == TPhaseMode::pmMinimum || Settings.View.Phase == TPhaseMode::pmExcess;
  if (!FSpectrum || FSpectrumDelay != Settings.Delay.Mode || FSpectrumMinimum != minimum) {
    FSpectrum.reset();
    FSpectrum = PrepareResponseSpectrum(FResponse->Samples, FResponse->Rate,
                                        TSpectrumSettings{std::nullopt, Settings.Delay, minimum});
    FSpectrumDelay = Settings.Delay.Mode;
    FSpectrumMinimum = minimum;
  }
  return *FSpectrum;
}

void TResponseTools::ToolsChanged() {
  Redraw();
}

std::optional<TDecayView> TResponseTools::DecayView() const {
  if (FView != TChartView::cvPower || FPowerPicture->currentIndex() <= 0) return std::nullopt;
  return FPowerPicture->currentIndex() == 1 ? TDecayView::dvWaterfall : TDecayView::dvSpectrogram;
}

void TResponseTools::Redraw() {
  const std::optional<TDecayView> decay = DecayView();
  FDecay->setGeometry(FChart->geometry());
  if (decay) FDecay->ShowView(*decay);
  FDecay->setVisible(decay.has_value());
  if (decay) {
    FDecay->raise();
    FFigure->hide();
    FChart->hide();
    return;
  }
  const bool plain = Plain();
  bool drawn = false;
  if (!plain && FResponse) {
    try {
      const TResponseSettings settings = ShownSettings();
      const TFrequencyResponse response = EvaluateResponse(Spectrum(settings), settings.View);
      const std::string name = FResponse->Channel.empty()
                                   ? FResponse->FileName
                                   : FResponse->FileName + ", " + FResponse->Channel;
      const TNamedResponse named{ResponseLegend(name, settings), &response};
      const TResponseQuantity quantity =
          FView == TChartView::cvMagnitude ? TResponseQuantity::rqMagnitude
          : settings.View.GroupDelay       ? TResponseQuantity::rqGroupDelay
                                           : TResponseQuantity::rqPhase;
      FFigure->SetFigure(ResponseCurvesFigure({&named, 1}, quantity, settings.View.UnwrapPhase));
      drawn = true;
    } catch (const std::exception&) {
      // A silent response has no curve to show: the page's chart shows it
      // as ever (no curve either).
    }
  }
  FFigure->setGeometry(FChart->geometry());
  FFigure->setVisible(drawn);
  FChart->setVisible(!drawn);
}

void TResponseTools::ExportTo(const QString& FileName) const {
  if (!FResponse)
    throw std::runtime_error("No impulse response to export yet: measure one, or drop a file "
                             "onto the chart.");
  const std::optional<TListingFormat> format = FormatOf(FileName);
  if (!format)
    throw std::runtime_error("\"" + FileName.toStdString() +
                             "\" names no listing format: end it in .frd, .txt or .csv.");
  // The response as its file holds it: after a measurement the page shows
  // the take in float, the file (16 bits by default) is what "zezavo-cli
  // response" reads, and both must list the same numbers and channels.
  TShownResponse exported = *FResponse;
  std::error_code missing;
  if (!exported.FileName.empty() && std::filesystem::is_regular_file(exported.FileName, missing)) {
    TSignalFile file = ReadSignalFile(exported.FileName, kLongestAnalysedResponse);
    exported.Samples = std::move(file.Samples);
    exported.Rate = file.Rate;
    exported.Channels = file.Channels;
  }
  TListingSource source;
  source.FileName = exported.FileName;
  source.Channel = 0;
  source.Channels = exported.Channels;
  source.Rate = exported.Rate;
  source.Samples = static_cast<TFrame>(exported.Samples.size());
  source.Settings = ExportSettings(*format);
  const bool minimum = source.Settings.View.Phase == TPhaseMode::pmMinimum ||
                       source.Settings.View.Phase == TPhaseMode::pmExcess;
  const TFrequencyResponse response = EvaluateResponse(
      PrepareResponseSpectrum(exported.Samples, exported.Rate,
                              TSpectrumSettings{std::nullopt, source.Settings.Delay, minimum}),
      source.Settings.View);
  const std::string target = FileName.toStdString();
  TAtomicFile file(target);
  {
    std::ofstream out(file.TemporaryName(), std::ios::binary | std::ios::trunc);
    WriteResponseListing(out, *format, source, response);
    out.flush();
    if (!out)
      throw std::runtime_error("\"" + target +
                               "\" could not be written (a full disk?): free some space or "
                               "choose another folder.");
  }
  file.Commit();
}

void TResponseTools::Export() {
  const QString suggested =
      FResponse ? QString::fromStdString(FResponse->FileName).section(QLatin1Char('.'), 0, -2) +
                      QStringLiteral(".frd")
                : QStringLiteral("response.frd");
  const std::optional<QString> name = ExportDialog(suggested);
  if (!name) return;
  try {
    ExportTo(*name);
  } catch (const std::exception& error) {
    if (ErrorBox) ErrorBox(QString::fromStdString(error.what()));
  }
}
