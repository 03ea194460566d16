#pragma once
// The tools of the Impulse Response page's Magnitude and Phase views: the
// smoothing (1/6 octave by default for Magnitude, none for Phase), the
// phase tools (unwrapped phase, group delay, minimum phase, excess phase and
// group delay, the delay to the peak removed) and "Export…", which writes
// the response as "zezavo-cli response" lists it (FRD, text or CSV).
//
// The Power view's picture tool chooses the power over time (the page's
// chart), the waterfall or the spectrogram (DecayViews.h, in the chart's
// place).
//
// With no smoothing and the plain phase the page's chart shows its
// container's spectrum as ever. Otherwise a figure chart in the chart's
// place draws the frequency-response analysis (analysis/FrequencyResponse.h)
// as "zezavo-cli plot" draws it: the response's spectrum is prepared once
// per response (and per delay and minimum-phase need), each change of a
// view or a tool only evaluates it again.
//
// Window thread only.
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "analysis/FrequencyResponse.h"
#include "analysis/ResponseListing.h"
#include "app/DecayViews.h"
#include "app/WindowChart.h"
#include "signal/SampleArrays.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QWidget;
class TFigureChart;

enum class TPhaseTool : uint8_t {
  ptPhase,              // the response's phase, wrapped
  ptPhaseLessDelay,     // the same, the delay to the peak removed
  ptUnwrapped,          // continuous
  ptUnwrappedLessDelay, // continuous, the delay removed
  ptGroupDelay,         // ms
  ptMinimum,            // the minimum-phase response's phase
  ptExcessLessDelay,    // measured minus minimum phase, the delay removed
  ptExcessGroupDelay,   // ms, the delay included
};

// The response the page shows, as the tools read it.
struct TShownResponse {
  TSingleArray Samples;
  double Rate = 0;
  std::string FileName; // the result file, or the file dropped
  int32_t Channels = 1; // of that file; the first is shown
  // Which of several response channels this is ("input 1 (Loopback In 2)"),
  // named in the legend; empty for a response of one.
  std::string Channel;
};

class TResponseTools : public QObject {
public:
  // The controls go onto Page in the row of its view buttons, from X on;
  // the figure chart over Chart (the page's chart control), at its place.
  TResponseTools(QWidget* Page, QWidget* Chart, int X);
  ~TResponseTools() override;

  // A new response: its spectrum is prepared when a view needs it.
  void SetResponse(TShownResponse Response);
  // The page's view changed (its radio buttons).
  void ShowView(TChartView View);

  // Whether the page's chart shows the view (no smoothing, the plain
  // phase, or a time view); else the figure chart or a decay view does.
  bool Plain() const;
  // The settings the figure chart shows (Magnitude or Phase).
  TResponseSettings ShownSettings() const;
  // What "Export…" writes for Format: the Magnitude view's smoothing, the
  // phase the phase tool chooses, the listing's points (48 per octave from
  // 20 Hz to half the rate), as "zezavo-cli response" gives them.
  TResponseSettings ExportSettings(TListingFormat Format) const;
  // Writes the listing to FileName, its format by the extension (.frd,
  // .txt, .csv), of the response as its file holds it (read back, so a
  // measured take lists as the command line lists its saved file), or as
  // shown when it has no file. Throws std::runtime_error with what to do.
  void ExportTo(const QString& FileName) const;

  TFigureChart& Figure() { return *FFigure; }
  TDecayViews& DecayViews() { return *FDecay; }
  QList<QWidget*> Controls() const;
  // Sizes the smoothing and phase lists to their longest items in the
  // page's font, each beside the one before it.
  void FitControls();

  // Asks where to export; nothing when the user cancels. A save dialog by
  // default.
  std::function<std::optional<QString>(const QString& Suggested)> ExportDialog;
  // Shows an error; set by the window.
  std::function<void(const QString& Message)> ErrorBox;

private:
  void ToolsChanged();
  void Redraw();
  void Export();
  const TResponseSpectrum& Spectrum(const TResponseSettings& Settings) const;
  TSmoothing& ViewSmoothing();
  const TSmoothing& ViewSmoothing() const;
  TPhaseTool Tool() const;
  // The decay view the Power view's picture tool chooses; none in other views.
  std::optional<TDecayView> DecayView() const;

  QWidget* FChart;
  TFigureChart* FFigure = nullptr;
  TDecayViews* FDecay = nullptr;
  QComboBox *FSmoothing = nullptr, *FPhase = nullptr, *FPowerPicture = nullptr;
  QPushButton* FExport = nullptr;
  TChartView FView = TChartView::cvTime;
  TSmoothing FMagnitudeSmoothing{TSmoothingMode::smOctaveFraction, 6};
  TSmoothing FPhaseSmoothing;
  std::optional<TShownResponse> FResponse;
  // The prepared spectrum and what it was prepared for.
  mutable std::optional<TResponseSpectrum> FSpectrum;
  mutable TDelayMode FSpectrumDelay = TDelayMode::dmNone;
  mutable bool FSpectrumMinimum = false;
};
