#pragma once
// The "Analysis" page of the main window: the room-acoustic figures of the
// current impulse response as a table (octave or third-octave bands), the
// decay of the chosen band drawn with its regression lines and noise level,
// and, when the response came with harmonic responses, the harmonics and
// the THD against the fundamental frequency, and the speech transmission
// index with its modulation transfer per band (ShownSti.h). Its views are
// chosen by radio buttons in a row at y = 210, as on the other pages;
// beside them the band set and the band.
//
// The figures and the STI are computed by worker threads
// (RoomAnalysisWorker.h, LatestJobWorker.h): a new response or band set
// starts an analysis, and the page shows it when it is done. The harmonic figures are computed at
// once (a few transforms).
//
// Window thread only.
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "analysis/DistortionFigures.h"
#include "analysis/RoomAcoustics.h"
#include "app/LatestJobWorker.h"
#include "app/ShownSti.h"
#include "signal/SampleArrays.h"

class QComboBox;
class QLabel;
class QRadioButton;
class QTableWidget;
class TFigureChart;
class TRoomAnalysisWorker;
struct TRoomAnalysisResult;

class TAnalysisPage : public QWidget {
public:
  // Width x 208 pixels of content (the other pages' chart size) over the
  // row of view buttons.
  TAnalysisPage(int Width, QWidget* Parent = nullptr);
  ~TAnalysisPage() override;

  // A new response, Name its file (for the legend): analysed anew; the
  // harmonics of the last one are gone until ShowHarmonics. RecordFile: the
  // saved file whose record may hold its noise floor (or name it a STIPA
  // recording); StipaFrames: it is a STIPA recording of that many frames.
  void ShowResponse(TSingleArray Samples, double Rate, const QString& Name,
                    const std::string& RecordFile = {},
                    std::optional<TFrame> StipaFrames = std::nullopt);
  // The harmonic responses of the response shown; the "Harmonics" view
  // becomes available. Throws std::invalid_argument for responses the
  // figures cannot take (no harmonic, no rate).
  // The response shown has been saved as RecordFile: its STI is computed
  // anew with the noise floor the record holds.
  void UseRecordOf(const std::string& RecordFile);
  void ShowHarmonics(const THarmonicResponses& Responses);
  void ClearHarmonics();

  // The figures shown; none before the first analysis has ended, or when
  // it failed (Message() says why).
  const std::optional<TRoomAnalysis>& Analysis() const { return FAnalysis; }
  // An analysis is under way.
  bool Analysing() const;
  // What the page says instead of the table (no response yet, analysing, a
  // failure); empty while it shows figures.
  QString Message() const;
  const std::optional<TDistortionFigures>& Distortion() const { return FDistortion; }
  // The STI of the response shown; none before its computation has ended.
  const std::optional<TShownSti>& Sti() const { return FSti; }
  // What the STI view says above its chart: the STI, its category, the
  // levels (or why there is none).
  QString StiText() const;

  TFigureChart& DecayChart() { return *FDecayChart; }
  TFigureChart& DistortionChart() { return *FDistortionChart; }
  TFigureChart& MtfChart() { return *FMtfChart; }
  // The content (table, charts, message), anchored on all sides, and the
  // row of buttons, anchored left and bottom.
  QList<QWidget*> Contents() const;
  QList<QWidget*> ButtonRow() const;
  // Sizes the band lists to their longest names in the page's font (the
  // window's, once the page is in it), the second beside the first.
  void FitBandLists();

private:
  enum TView { avFigures, avDecay, avHarmonics, avSti };
  void ShowView(TView View);
  void StartAnalysis();
  void Analysed(const TRoomAnalysisResult& Result);
  void StartSti(const std::string& RecordFile, std::optional<TFrame> StipaFrames);
  void StiComputed(const TShownSti& Result);
  void FillTable();
  void FillBandList();
  void ChooseBand(int Index);
  void DrawDecay();
  void DrawDistortion();
  void SetMessage(const QString& Text);
  TBandSet ChosenBandSet() const;

  TSingleArray FSamples;
  double FRate = 0;
  QString FName;
  std::optional<TRoomAnalysis> FAnalysis;
  std::optional<TDistortionFigures> FDistortion;
  double FDistortionStart = 0, FDistortionStop = 0;
  TView FView = avFigures;

  QTableWidget* FTable = nullptr;
  // Each column's width at the page's first size: the least it takes.
  std::vector<int> FLeastColumnWidths;
  QLabel* FMessage = nullptr;
  TFigureChart *FDecayChart = nullptr, *FDistortionChart = nullptr;
  QRadioButton *FFigures = nullptr, *FDecay = nullptr, *FHarmonics = nullptr, *FStiButton = nullptr;
  // The STI view: its words over the chart of its modulation transfer.
  QWidget* FStiView = nullptr;
  QLabel* FStiLabel = nullptr;
  TFigureChart* FMtfChart = nullptr;
  std::optional<TShownSti> FSti;
  std::unique_ptr<TLatestJobWorker<TShownSti>> FStiWorker;
  QComboBox *FBandSet = nullptr, *FBand = nullptr;
  std::unique_ptr<TRoomAnalysisWorker> FWorker;
};
