#include "app/AnalysisPage.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

#include "analysis/RoomFigureColumns.h"
#include "app/ComboWidth.h"
#include "app/FigureChart.h"
#include "app/FormControls.h"
#include "app/InterfaceStyle.h"
#include "app/RoomAnalysisWorker.h"
#include "figures/DecayFigure.h"
#include "figures/DistortionFigure.h"
#include "figures/MtfFigure.h"
#include "signal/NumberFormat.h"

namespace {
constexpr int kContentHeight = 208, kButtonRow = 210;
constexpr int kBandColumnWidth = 72;

QString ToText(const std::string& Text) {
  return QString::fromStdString(Text);
}

QString Lines(const std::vector<std::string>& Texts) {
  QString text;
  for (const std::string& line : Texts)
    text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + ToText(line);
  return text;
}

QString BandName(const TOctaveBand& Band) {
  return Band.Broadband() ? QStringLiteral("broadband")
                          : ToText(Band.Label) + QStringLiteral(" Hz");
}
} // namespace

TAnalysisPage::TAnalysisPage(int Width, QWidget* Parent)
    : QWidget(Parent), FStiWorker(std::make_unique<TLatestJobWorker<TShownSti>>()),
      FWorker(std::make_unique<TRoomAnalysisWorker>()) {
  setObjectName(QStringLiteral("TSAnalysis"));
  setAttribute(Qt::WA_StyledBackground);

  const auto columns = RoomFigureColumns();
  FTable = Make<QTableWidget>(this, "TbRoomFigures", 0, 0, Width, kContentHeight);
  FTable->setColumnCount(static_cast<int>(columns.size()) + 1);
  QStringList headings{QStringLiteral("Band")};
  for (const TRoomFigureColumn& column : columns)
    headings << QString::fromUtf8(column.Heading).replace(QLatin1Char(' '), QLatin1Char('\n'));
  FTable->setHorizontalHeaderLabels(headings);
  FTable->verticalHeader()->hide();
  FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  FTable->setSelectionMode(QAbstractItemView::SingleSelection);
  FTable->setFont(InterfaceFont(10));
  FTable->horizontalHeader()->setFont(InterfaceFont(10));
  FTable->verticalHeader()->setDefaultSectionSize(16);
  FTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The band, then the figures sharing the rest (a scroll bar's width kept free).
  FTable->setColumnWidth(0, kBandColumnWidth);
  const int figureWidth = (Width - kBandColumnWidth - 18) / static_cast<int>(columns.size());
  for (int c = 1; c <= static_cast<int>(columns.size()); ++c)
    FTable->setColumnWidth(c, figureWidth);
  for (int c = 0; c < FTable->columnCount(); ++c)
    FLeastColumnWidths.push_back(FTable->columnWidth(c));
  connect(FTable, &QTableWidget::currentCellChanged, this, [this](int Row) { ChooseBand(Row); });

  FMessage = Make<QLabel>(this, "LbAnalysis", 0, 0, Width, kContentHeight);
  FMessage->setAlignment(Qt::AlignCenter);
  FMessage->setWordWrap(true);
  FMessage->setAttribute(Qt::WA_StyledBackground);

  FDecayChart = Make<TFigureChart>(this, "ACDecay", 0, 0, Width, kContentHeight);
  FDistortionChart = Make<TFigureChart>(this, "ACDistortion", 0, 0, Width, kContentHeight);
  FStiView = Make<QWidget>(this, "PnSti", 0, 0, Width, kContentHeight);
  auto* stiLayout = new QVBoxLayout(FStiView);
  stiLayout->setContentsMargins(0, 0, 0, 0);
  stiLayout->setSpacing(0);
  FStiLabel = new QLabel(FStiView);
  FStiLabel->setObjectName(QStringLiteral("LbSti"));
  FStiLabel->setFont(InterfaceFont(10));
  FStiLabel->setWordWrap(true);
  FMtfChart = new TFigureChart(FStiView);
  FMtfChart->setObjectName(QStringLiteral("ACMtf"));
  stiLayout->addWidget(FStiLabel);
  stiLayout->addWidget(FMtfChart, 1);

  int x = 4;
  auto button = [&](const char* Name, const QString& Caption, TView View) {
    auto* radio = new QRadioButton(Caption, this);
    radio->setObjectName(QLatin1String(Name));
    radio->adjustSize();
    radio->move(x, kButtonRow);
    x += radio->width() + 12;
    connect(radio, &QRadioButton::clicked, this, [this, View] { ShowView(View); });
    return radio;
  };
  FFigures = button("RbAnFigures", QStringLiteral("Figures"), avFigures);
  FDecay = button("RbAnDecay", QStringLiteral("Decay"), avDecay);
  FHarmonics = button("RbAnHarmonics", QStringLiteral("Harmonics"), avHarmonics);
  FStiButton = button("RbAnSti", QStringLiteral("STI"), avSti);
  FFigures->setChecked(true);
  FHarmonics->setEnabled(false);
  Hint(FHarmonics, QStringLiteral("The harmonics and the THD against the fundamental frequency,\n"
                                  "when the response has harmonic responses"));

  FBandSet = Make<QComboBox>(this, "CBAnBands", x, kButtonRow - 2, 84, 21);
  FBandSet->addItems({QStringLiteral("Octaves"), QStringLiteral("Thirds")});
  Hint(FBandSet, QStringLiteral("The bands of the figures: octaves or third octaves"));
  FBand = Make<QComboBox>(this, "CBAnBand", x + 88, kButtonRow - 2, 86, 21);
  FitBandLists();
  Hint(FBand, QStringLiteral("The band whose decay is drawn"));
  connect(FBandSet, &QComboBox::currentIndexChanged, this, [this] { StartAnalysis(); });
  connect(FBand, &QComboBox::currentIndexChanged, this, [this](int Index) {
    if (FTable->currentRow() != Index) FTable->selectRow(Index);
    DrawDecay();
  });

  Hint(FStiButton, QStringLiteral("The speech transmission index and the modulation transfer\n"
                                  "of each octave band"));
  FWorker->Finished = [this](const TRoomAnalysisResult& Result) { Analysed(Result); };
  FStiWorker->Finished = [this](const TShownSti& Result) { StiComputed(Result); };
  SetMessage(QStringLiteral("No impulse response yet: measure one, or drop a file onto the "
                            "Impulse Response chart."));
  ShowView(avFigures);
}

TAnalysisPage::~TAnalysisPage() = default;

QList<QWidget*> TAnalysisPage::Contents() const {
  return {FTable, FMessage, FDecayChart, FDistortionChart, FStiView};
}

QList<QWidget*> TAnalysisPage::ButtonRow() const {
  return {FFigures, FDecay, FHarmonics, FStiButton, FBandSet, FBand};
}

bool TAnalysisPage::Analysing() const {
  return FWorker->Busy() || FStiWorker->Busy();
}

QString TAnalysisPage::StiText() const {
  return FStiLabel->text();
}

QString TAnalysisPage::Message() const {
  return FMessage->text();
}

TBandSet TAnalysisPage::ChosenBandSet() const {
  return FBandSet->currentIndex() == 1 ? TBandSet::bsThirdOctave : TBandSet::bsOctave;
}

void TAnalysisPage::SetMessage(const QString& Text) {
  FMessage->setText(Text);
  ShowView(FView);
}

void TAnalysisPage::ShowView(TView View) {
  if (View == avHarmonics && !FDistortion) View = avFigures;
  FView = View;
  QRadioButton* checked = View == avFigures ? FFigures
                          : View == avDecay ? FDecay
                          : View == avSti   ? FStiButton
                                            : FHarmonics;
  if (!checked->isChecked()) checked->setChecked(true);
  const bool figures = FMessage->text().isEmpty();
  FMessage->setVisible(View != avHarmonics && View != avSti && !figures);
  FTable->setVisible(View == avFigures && figures);
  FDecayChart->setVisible(View == avDecay && figures);
  FDistortionChart->setVisible(View == avHarmonics);
  FStiView->setVisible(View == avSti);
  FBand->setEnabled(View != avHarmonics && View != avSti);
  FBandSet->setEnabled(View != avHarmonics && View != avSti);
}

void TAnalysisPage::ShowResponse(TSingleArray Samples, double Rate, const QString& Name,
                                 const std::string& RecordFile, std::optional<TFrame> StipaFrames) {
  FSamples = std::move(Samples);
  FRate = Rate;
  FName = Name;
  ClearHarmonics();
  StartAnalysis();
  StartSti(RecordFile, StipaFrames);
}

void TAnalysisPage::UseRecordOf(const std::string& RecordFile) {
  StartSti(RecordFile, std::nullopt);
}

void TAnalysisPage::StartSti(const std::string& RecordFile, std::optional<TFrame> StipaFrames) {
  if (FSamples.empty()) return;
  FSti.reset();
  FStiLabel->setText(QStringLiteral("Computing the STI of %1 ...").arg(FName));
  FMtfChart->SetFigure(TPlotFigure{});
  FStiWorker->Start([request = TStiRequest{FSamples, FRate, RecordFile, StipaFrames}] {
    return ComputeShownSti(request);
  });
}

void TAnalysisPage::StiComputed(const TShownSti& Result) {
  FSti = Result;
  if (!Result.Figures) {
    FStiLabel->setText(
        QStringLiteral("The STI of %1 cannot be computed: %2").arg(FName, ToText(Result.Error)));
    FMtfChart->SetFigure(TPlotFigure{});
    return;
  }
  const TStiFigures& figures = *Result.Figures;
  QString text =
      QStringLiteral("%1: STI %2 (category %3)%4; %5")
          .arg(FName, ToText(FixedDecimals(figures.Sti, 3)), ToText(figures.Category),
               Result.Stipa ? QStringLiteral(" by STIPA") : QString(), ToText(Result.Levels));
  FStiLabel->setText(text);
  // STIPA's few m values in words too; the indirect method's are the curves.
  std::vector<std::string> notes = figures.Warnings;
  if (Result.Stipa)
    for (std::size_t k = 0; k < figures.Bands.size() && k < Result.Hz.size(); ++k) {
      std::string line = figures.Bands[k].Label + " Hz: m";
      for (std::size_t f = 0; f < figures.Bands[k].Mtf.size() && f < Result.Hz[k].size(); ++f)
        line += (f ? ", " : " ") + FixedDecimals(figures.Bands[k].Mtf[f], 3) + " at " +
                FloatToStrGeneral(Result.Hz[k][f], 4) + " Hz";
      notes.push_back(line);
    }
  FStiLabel->setToolTip(Lines(notes));
  FMtfChart->SetFigure(MtfCurvesFigure(figures, Result.Hz));
}

void TAnalysisPage::StartAnalysis() {
  if (FSamples.empty()) return;
  SetMessage(QStringLiteral("Analysing %1 ...").arg(FName));
  FWorker->Start(FSamples, FRate, ChosenBandSet());
}

void TAnalysisPage::Analysed(const TRoomAnalysisResult& Result) {
  FAnalysis = Result.Analysis;
  if (!FAnalysis) {
    SetMessage(QStringLiteral("The figures of %1 cannot be computed: %2")
                   .arg(FName, ToText(Result.Error)));
    return;
  }
  FillTable();
  FillBandList();
  SetMessage(QString());
  DrawDecay();
}

void TAnalysisPage::FitBandLists() {
  const int x = FBandSet->x();
  FBandSet->setGeometry(x, kButtonRow - 2, 84, 21);
  WidenComboForItems(FBandSet);
  FBand->setGeometry(FBandSet->geometry().right() + 5, kButtonRow - 2, 86, 21);
  // The longest names a band list holds.
  WidenComboForItems(FBand, {QStringLiteral("broadband"), QStringLiteral("12.5k Hz")});
}

void TAnalysisPage::FillTable() {
  const TRoomAnalysis& analysis = *FAnalysis;
  const auto columns = RoomFigureColumns();
  const QSignalBlocker blocker(FTable);
  FTable->setRowCount(static_cast<int>(analysis.Bands.size()));
  for (int row = 0; row < static_cast<int>(analysis.Bands.size()); ++row) {
    const TBandFigures& band = analysis.Bands[static_cast<std::size_t>(row)];
    auto* name = new QTableWidgetItem(ToText(band.Band.Label));
    std::vector<std::string> notes = band.Warnings;
    if (band.Band.Broadband())
      notes.insert(notes.end(), analysis.Warnings.begin(), analysis.Warnings.end());
    if (!notes.empty()) {
      name->setToolTip(Lines(notes));
      name->setText(name->text() + QStringLiteral(" *"));
    }
    FTable->setItem(row, 0, name);
    for (std::size_t c = 0; c < columns.size(); ++c) {
      auto* cell = new QTableWidgetItem(ToText(RoomFigureCell(columns[c], band)));
      cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      const TRoomFigure figure = columns[c].Value(band);
      if (!figure.Value) cell->setToolTip(ToText(figure.Missing));
      FTable->setItem(row, static_cast<int>(c) + 1, cell);
    }
  }
  FTable->setToolTip(analysis.Warnings.empty() ? QString() : Lines(analysis.Warnings));
  // Sized to their contents, not stretched over a maximised window.
  FTable->resizeColumnsToContents();
  for (int c = 0; c < FTable->columnCount(); ++c)
    FTable->setColumnWidth(
        c, std::max(FTable->columnWidth(c), FLeastColumnWidths[static_cast<std::size_t>(c)]));
}

void TAnalysisPage::FillBandList() {
  const QString chosen = FBand->currentText();
  const QSignalBlocker blocker(FBand);
  FBand->clear();
  for (const TBandFigures& band : FAnalysis->Bands)
    FBand->addItem(ToText(band.Band.Label));
  // The band chosen before, where the new set has it; else the broadband.
  const int index = std::max(FBand->findText(chosen), 0);
  FBand->setCurrentIndex(index);
  const QSignalBlocker tableBlocker(FTable);
  FTable->selectRow(index);
}

void TAnalysisPage::ChooseBand(int Index) {
  if (Index >= 0 && Index < FBand->count() && FBand->currentIndex() != Index)
    FBand->setCurrentIndex(Index);
}

void TAnalysisPage::DrawDecay() {
  if (!FAnalysis) return;
  const int index = FBand->currentIndex();
  if (index < 0 || index >= static_cast<int>(FAnalysis->Bands.size())) return;
  const TBandFigures& band = FAnalysis->Bands[static_cast<std::size_t>(index)];
  const TDecayEntry entry{
      (FName + QStringLiteral(", ") + BandName(band.Band) + QStringLiteral(": ")).toStdString() +
          DecayTimesText(band),
      &band};
  FDecayChart->SetFigure(DecayCurvesFigure({&entry, 1}));
}

void TAnalysisPage::ShowHarmonics(const THarmonicResponses& Responses) {
  if (Responses.Harmonics.empty() || !(Responses.SampleRate > 0))
    throw std::invalid_argument("The harmonic responses hold no harmonic to show.");
  const TSweptRange range = SweptRange(Responses.SampleRate);
  FDistortion = DistortionCurves(Responses, range.Start, range.Stop);
  FDistortionStart = range.Start;
  FDistortionStop = range.Stop;
  FHarmonics->setEnabled(true);
  DrawDistortion();
}

void TAnalysisPage::ClearHarmonics() {
  FDistortion.reset();
  FHarmonics->setEnabled(false);
  FDistortionChart->SetFigure(TPlotFigure{});
  if (FView == avHarmonics) ShowView(avFigures);
}

void TAnalysisPage::DrawDistortion() {
  const TDistortionEntry entry{FName.toStdString() + ": ", &*FDistortion, FDistortionStart,
                               FDistortionStop};
  FDistortionChart->SetFigure(DistortionCurvesFigure({&entry, 1}));
}
