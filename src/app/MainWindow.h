#pragma once
// TFmMain, the main window: the measurement settings with the excitation
// preview, the noise floor, the recorded signal and the impulse response on
// four pages, the room-acoustic and distortion figures of the response on a
// fifth ("Analysis"), the settings file's "Program" section, the result
// file name, the measurement engine and its finish step (deconvolution and
// saving). The response shown is the last measured one, or a file dropped
// onto the Impulse Response chart (with its harmonic files, if any).
//
// Threads: everything here runs on the window thread, except
// ASIOHostBufferSwitch (audio thread) and ASIOHostSampleRateChanged (any
// thread). The engine's status, progress and chart updates reach the window
// through Engine().Poll(), which the window's timer calls about 30 times a
// second (sooner when the engine asks); the finish step runs from there, on
// the window thread. The same timer services the driver host's deferred
// requests.
#include <QPoint>
#include <QString>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "analysis/HarmonicSeparation.h"
#include "app/DeviceSelection.h"
#include "app/FileDialogs.h"
#include "app/SettingsFile.h"
#include "app/WindowChart.h"
#include "measurement/FinishStep.h"
#include "measurement/MeasurementEngine.h"
#include "measurement/MeasurementRun.h"
#include "measurement/OutputsRun.h"
#include "measurement/ResultFileName.h"
#include "measurement/ResultTarget.h"
#include "signal/Domain.h"

class TASIOHost;
class TAnalysisPage;
class TNoiseLevelsTable;
class TResponseTools;
class TSweepRangeButton;
class TAsioMeasurementHost;
struct TGearResponse;
class TFFTRealSD;

class QCheckBox;
class QComboBox;
class TAnchoredLayout;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTimer;

class TFmMain : public QWidget, private IMeasurementView {
  Q_OBJECT

public:
  // The program's window: owns its driver host (no driver selected yet; the
  // device dialog selects one), set up as a measurement needs it: outputs
  // pre-filled with silence, both directions limited to full scale.
  explicit TFmMain(std::filesystem::path SettingsPath, QWidget* Parent = nullptr);
  // The window on another host (a test loop); Host must outlive the window.
  // Nothing is read from the settings file until the window is first shown.
  TFmMain(IMeasurementHost& Host, std::filesystem::path SettingsPath, QWidget* Parent = nullptr);
  // Stops the host and writes the settings that are kept at shutdown.
  ~TFmMain() override;

  TMeasurementEngine& Engine() { return FRun->Engine(); }
  // The measurement run the start button starts, with its last request.
  TMeasurementRun& Run() { return *FRun; }
  // The driver host the window owns; null on another host.
  TASIOHost* ASIOHost() const { return FASIOHost.get(); }
  // The status line, progress bar and start button, for the finish step.
  IMeasurementView& View() { return *this; }
  // The device settings dialog; until it is set no device counts as chosen
  // and the start button stays disabled.
  void SetDeviceSelection(IDeviceSelection* Device);
  // The deconvolution and the save step, run once after the last
  // repetition: the window's own (with the gear, normalisation and result
  // its request named at the start) unless replaced here.
  void SetFinishStep(IFinishStep* FinishStep) { FRun->SetFinishStep(FinishStep); }

  // Audio thread: the host's per-buffer event, the engine's (which applies
  // the device dialog's gain and attenuation as they were at the start).
  void ASIOHostBufferSwitch(TArrayOfSingleArray& InBuffer, TArrayOfSingleArray& OutBuffer);
  // Shown modally by the "?" button, centred over this window.
  void SetAboutBox(QDialog* AboutBox) { FAboutBox = AboutBox; }

  // Any thread: the host's sample rate has changed. The result file, the
  // frequency containers and the sweeps follow it on the window thread.
  void ASIOHostSampleRateChanged();

  TTimeDomain& SweepTime() { return FSweepTime; }
  TTimeDomain& TimeDomain() { return FTimeDomain; }
  TTimeDomain& NoiseFloorTime() { return FNoiseFloorTime; }
  TTimeDomain& IRTime() { return FIRTime; }
  TFrequencyDomain& SweepFreq() { return FSweepFreq; }
  TFrequencyDomain& NoiseFloorFreq() { return FNoiseFloorFreq; }
  TFrequencyDomain& IRFreq() { return FIRFreq; }
  IWindowChart& ACSweep() { return *FACSweep; }
  IWindowChart& ACNF() { return *FACNF; }
  IWindowChart& ACTime() { return *FACTime; }
  IWindowChart& ACIR() { return *FACIR; }

  // The fifth page, and the Impulse Response page's smoothing, phase and
  // export tools.
  TAnalysisPage& AnalysisPage() { return *TSAnalysis; }
  TResponseTools& ResponseTools() { return *FResponseTools; }
  // Shows FileName (its first channel, at its own rate) as the impulse
  // response, as a drop onto the Impulse Response chart does, with its
  // harmonic files (measurement/HarmonicFiles.h) on the Analysis page when
  // they lie beside it. Throws std::runtime_error for a file that cannot be
  // read, saying what to do; the response shown stays as it was.
  void LoadResponseFile(const std::string& FileName);
  // Files dropped together onto the Impulse Response chart: each file's
  // first channel as a response to choose, and after them their vector
  // average (analysis/ResponseAverage.h: aligned at their onsets, the mean
  // taken), which is shown. Throws std::runtime_error for a file that
  // cannot be read or runs at another rate than the first; the response
  // shown then stays as it was.
  void LoadAveragedResponseFiles(const std::vector<std::string>& FileNames);
  // The harmonic responses of the measurement that just ended (delivered
  // after its response, ResponseChanged): the Analysis page shows their
  // curves and THD until the next response. Throws std::invalid_argument
  // for responses without a harmonic.
  void ShowHarmonics(const THarmonicResponses& Responses);

  // The result writer's settings; none until the window has been shown.
  const std::optional<TResultTarget>& ResultFile() const { return FResultFile; }
  // What the finish step reads of the settings page.
  std::string GearFileName() const;
  bool Normalize() const;
  // The finish step's settings as the controls show them now (Harmonics 0
  // unless the excitation is a log or sync sweep).
  TFinishOptions FinishOptions() const;
  // The take the start button asks for, as the controls and the device
  // dialog show it now; the result's name as typed.
  TMeasurementRequest MeasurementRequest() const;

  // Answers the file dialogs; the platform's dialogs by default.
  TFileDialog FileDialog;
  // Shows an error that reached a handler; a message box by default.
  std::function<void(const QString& Message)> ErrorBox;
  // Says that the result could not be saved, and why; true when the user
  // wants to save it under another name. A question box by default.
  std::function<bool(const QString& Message)> SaveElsewhereBox;
  // Shows what the check of a finished result found doubtful; a warning box
  // by default.
  std::function<void(const QString& Message)> WarningBox;

signals:
  // The status line shows Text.
  void StatusChanged(const QString& Text);

protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  TFmMain(std::unique_ptr<TASIOHost> OwnedHost, IMeasurementHost* Host,
          std::filesystem::path SettingsPath, QWidget* Parent);

  // Construction of the controls, in MainWindowLayout.cpp.
  void FormCreate();
  void CreateOuterControls();
  void CreateSettingsPage();
  void CreateChartPages();
  void CreateContainers();
  void CreateAnchors();
  QWidget* CreateChartPage(const QString& Caption, const char* Name, const TWindowChartSetup& Setup,
                           std::unique_ptr<IWindowChart>& Chart,
                           std::initializer_list<std::pair<const char*, const char*>> Buttons);

  void FormShow();
  void FormClose();
  void FormDestroy();

  void CBSizeChange();
  void SERepsChange();
  void EdExFileChange();
  void BtExFileClick();
  void ACSweepDblClick();
  void FE_ResultChange();
  void FE_GearChange();
  void BtSelectClick();
  void BtGearClick();
  void BtGoClick();
  // The start button during a take, and Escape: the take ends, unsaved.
  void StopClick();
  void BtASIOClick();
  void BtHelpClick();
  void BtMinimizeClick();
  void BtExitClick();
  void PCMouseMove(const QPoint& GlobalPosition, bool LeftButtonDown);
  void UpdateResultFile();
  // A page whose magnitude and phase views show the spectrum of its time
  // container: computed when such a view is shown and the spectrum is
  // stale, recomputed when the time data changes while one is shown.
  struct TSpectrumPage {
    TTimeDomain& Time;
    TFrequencyDomain& Frequency;
    IWindowChart* Chart;
    // The noise floor's spectrum is scaled by 1/N, the response's is not.
    bool ScaleByLength;
    bool Stale = true;
    // Computed since the Magnitude view last fitted its range to it.
    bool FitPending = false;
  };
  void ShowSpectrumView(TSpectrumPage& Page, TChartView View);
  // The time data changed: the old spectrum is no longer shown.
  void SpectrumStale(TSpectrumPage& Page);
  // Computes a stale spectrum if a frequency view shows it and its data is
  // complete.
  void RefreshSpectrum(TSpectrumPage& Page);
  void FitNewSpectrum(TSpectrumPage& Page);
  void PollEngine();
  // Between the engine's steps the progress bar follows the time the step
  // has run against its expected length.
  void ShowProgressWithinStep();
  // The chosen channel of the response in IRTime goes to the tools and the
  // Analysis page, named in their legends.
  void ShowCurrentResponse();
  // The response's channels as the channel choice lists them; hidden for
  // fewer than two.
  void FillResponseChannels(const QStringList& Channels);
  // Before a start: a gear file that cannot be read, or a result folder
  // that does not exist, would cost the measurement; throws with what to do.
  // Keeps the gear as read for the measurement (whose run checks the rates
  // of the gear and the excitation file).
  void CheckFiles();
  // After a failed save: offers to save the kept result under another name
  // until that works or the user declines.
  void OfferToSaveElsewhere(const QString& Problem);
  void ToggleMaximized();
  // The window edges a press at Position (window coordinates) grabs for
  // resizing; none inside.
  Qt::Edges ResizeEdges(const QPoint& Position) const;

  // The start button is enabled while it stops a take, or when a result
  // name and a usable size (from the list or typed) are given and the
  // device dialog has its selections.
  void UpdateGoButton();
  // Why the start button is disabled, with what to do; empty when it is
  // not.
  QString StartBlockedReason() const;
  // The size and repetitions coupling changed one of them: the status line
  // says which and why.
  void NoteCoupling(const QString& Text);
  // The size typed or chosen in Text: 1 ... 16777216 samples.
  static std::optional<uint32_t> UsableSize(const QString& Text);
  // Shows Size in the size box, as its list item if it is one, without
  // running handlers.
  void ShowSize(const QString& Size);
  // The index of the size list item that matches the size text, -1 if none.
  int CBSizeIndex() const;
  // Selects item Index of the size list (-1: none) without running handlers.
  void SelectSize(int Index);
  void GenerateExcitation();
  void FollowSampleRate();
  // The file dialogs start in "Initial Directory" with the "File Type" filter.
  TFileDialogRequest FileRequest(bool Save) const;
  void RememberFolder(const QString& Path);
  double HostSampleRate() const;
  std::string Text(const QLineEdit* Edit) const;
  // Runs a handler; an error it raises goes to ErrorBox.
  void Guarded(const std::function<void()>& Handler);

  // IMeasurementView, called from Engine().Poll and StartMeasurement.
  void SetStatus(const std::string& Text) override;
  void SetProgress(int32_t Percent) override;
  // The start button becomes the stop button while a take runs.
  void RunStateChanged(bool Running) override;
  // The recording chart redraws.
  void RecordingChanged() override;
  // The recording chart's view widens to the recording if it reaches
  // beyond, otherwise it redraws.
  void RepetitionEnded(TFrame RecordingLength) override;
  void ReportError(const std::string& Message, const std::string& Reason) override;
  void ReportFailure(const EMeasurementError& Error) override;
  // Several outputs in one run (MainWindowOutputs.cpp): the device dialog's
  // further outputs are measured after the output list's, a take each; the
  // pages then show the last output's take, and CBIROutput chooses the
  // output whose response is shown.
  void CreateOutputChooser();
  // Sets a run of Request's take up when further outputs are chosen,
  // before the first take, and tells whether it did.
  bool BeginOutputsRun(const TMeasurementRequest& Request);
  // After a take of the run: the next take, or the results.
  void ContinueOutputsRun();
  void EndOutputsRun();
  void ShowOutputResult(int Index);
  void PlaceOutputChooser();
  void ResponseChanged() override;
  // The excitation chosen is STIPA: its own length, recorded, not
  // deconvolved (MainWindowStipa.cpp).
  bool IsStipa() const;
  // A STIPA recording saved as the result goes to the Analysis page, which
  // reads its STI from it; a response saved gives the page its record.
  void RecordingSaved(const TFinishInput& Input);
  void ReportWarnings(const std::vector<std::string>& Warnings) override;
  void ReportQualityWarnings(const std::vector<TQualityWarning>& Warnings) override;

  // The window's finish step: the standard one, noting what it saved last,
  // so that a save that failed can be made again under another name.
  class TKeepingFinishStep : public IFinishStep {
  public:
    // Saved: told of each result saved.
    TKeepingFinishStep(TFinishStep& Step, std::function<void(const TFinishInput&)> Saved)
        : FStep(Step), FSaved(std::move(Saved)) {}
    void Deconvolve(const TFinishInput& Input) override { FStep.Deconvolve(Input); }
    void SaveResult(const TFinishInput& Input) override;
    // The last save failed; the result it was to write is still in memory.
    bool SaveFailed() const { return FSaveFailed; }
    // Saves what the failed save was to write, to the options' result.
    void SaveAgain(const TSingleArray& Excitation, const TTimeDomain& Recording);

  private:
    TFinishStep& FStep;
    std::function<void(const TFinishInput&)> FSaved;
    bool FDeconvolved = false;
    // The engine's record of the take, which lives until the next one.
    const TTake* FTake = nullptr;
    bool FSaveFailed = false;
  };

  // Before FHost, which may refer to them.
  std::unique_ptr<TASIOHost> FASIOHost;
  std::unique_ptr<TAsioMeasurementHost> FASIOMeasurementHost;
  IMeasurementHost& FHost;
  TSettingsFile FSettings;
  IDeviceSelection* FDevice = nullptr;
  QDialog* FAboutBox = nullptr;

  // Containers before the engine and the charts that refer to them.
  TTimeDomain FSweepTime, FTimeDomain, FNoiseFloorTime, FIRTime;
  TFrequencyDomain FSweepFreq, FNoiseFloorFreq, FIRFreq;
  std::unique_ptr<TMeasurementRun> FRun;
  std::unique_ptr<IWindowChart> FACSweep, FACNF, FACTime, FACIR;
  std::unique_ptr<TFFTRealSD> FFFTRealSD;
  std::unique_ptr<TKeepingFinishStep> FKeepingFinishStep;
  TSpectrumPage FNoiseSpectrum{FNoiseFloorTime, FNoiseFloorFreq, nullptr, true};
  TSpectrumPage FIRSpectrum{FIRTime, FIRFreq, nullptr, false};

  std::optional<TResultTarget> FResultFile;
  // The gear as read when the measurement started.
  std::shared_ptr<const TGearResponse> FGear;
  // The inputs' calibration as the measurement started (the device dialog's).
  TInputCalibration FCalibration;
  // No settings file existed when the window was created.
  bool FFirstStart = false;
  // The size text the excitation was last made for.
  QString FAppliedSize;
  // What the status line was last given to say why the start button is
  // disabled, and the last note of the size and repetitions coupling.
  QString FStartBlockedBy, FCouplingNote;
  // The response shown: its file, rate and file channels, and a dropped
  // file's harmonics.
  struct TShownResponseFile {
    std::string Name;
    double Rate = 0;
    int32_t Channels = 1;
    std::optional<THarmonicResponses> Harmonics;
  };
  TShownResponseFile FShownResponse;
  // Channels (the samples, their names for the channel list; none for one)
  // shown as the response, at Rate, as a file of them is.
  void ShowResponseChannels(std::vector<TSingleArray> Channels, const QStringList& Names,
                            double Rate, TShownResponseFile Shown);
  // The rate of a response file that was dropped; 0 while the measured
  // response (at the host's rate) is shown.
  double FResponseRate = 0.0;
  // The sample rate the current sweep was generated for.
  double FSweepRate = 0.0;
  // Between the engine disabling the start button and enabling it again.
  bool FMeasuring = false;
  // The progress step shown last, when it began, and a step's share of the
  // bar.
  struct TProgressStep {
    int Percent = 0;
    std::chrono::steady_clock::time_point Start{};
  };
  TProgressStep FStep;
  int FStepWidth = 0;
  QPoint FLastMouse;
  // A left press away from the edges started a drag that has not ended.
  bool FDragging = false;

  QTabWidget* PC = nullptr;
  QProgressBar* PB = nullptr;
  QLabel* LbProgress = nullptr;
  QPushButton *BtHelp = nullptr, *BtMinimize = nullptr, *BtExit = nullptr;
  QWidget *TSSettings = nullptr, *TSNoise = nullptr, *TSTime = nullptr, *TSIR = nullptr;
  QGroupBox* GBExcitation = nullptr;
  QLabel *LbType = nullptr, *LbSweep = nullptr, *LbSamples = nullptr, *LbExFile = nullptr;
  QComboBox *CBType = nullptr, *CBSize = nullptr;
  TSweepRangeButton* BtSweepRange = nullptr;
  QLineEdit* EdExFile = nullptr;
  QPushButton* BtExFile = nullptr;
  QSpinBox *SENoiseFloor = nullptr, *SEMaxLength = nullptr, *SEReps = nullptr;
  QLabel* LbHarmonics = nullptr;
  QSpinBox* SEHarmonics = nullptr;
  TAnalysisPage* TSAnalysis = nullptr;
  // The Noisefloor page's "Levels".
  TNoiseLevelsTable* FNoiseLevels = nullptr;
  // Which channel of a response of several the tools and the Analysis page
  // show (the Impulse Response page's chart shows every one).
  QComboBox* CBIRChannel = nullptr;
  QComboBox* CBIROutput = nullptr;
  std::unique_ptr<TOutputsRun> FOutputsRun;
  // The finish options of the run's request, used once all takes are in.
  TFinishOptions FOutputsOptions;
  int32_t FOutputsTake = 0;
  // A take of the run was stopped or failed: the run ends with it.
  bool FOutputsFailed = false;
  std::vector<TOutputResult> FOutputResults;
  // The run's result names, claimed under one number for the whole set.
  std::unique_ptr<TOutputNamesReservation> FOutputNames;
  // The outputs the running take plays, for the attenuation (set while the
  // host is inactive).
  // Its right edge at the window's first size.
  int FIRChannelRight = 0;
  TAnchoredLayout* FAnchors = nullptr;
  TResponseTools* FResponseTools = nullptr;
  QCheckBox *CBUseDeConv = nullptr, *CBNormalize = nullptr, *CPMinimumPhase = nullptr;
  QLineEdit *FE_Gear = nullptr, *FE_Result = nullptr;
  QPushButton *BtGear = nullptr, *BtASIO = nullptr, *BtSelect = nullptr, *BtGo = nullptr;
  QTimer* FPollTimer = nullptr;
  QList<QWidget*> FDragAreas;
};
