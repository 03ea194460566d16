#include "app/MainWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

#include "analysis/ResponseAverage.h"
#include "analysis/ResponseSpectrum.h"
#include "app/AnalysisPage.h"
#include "app/Anchors.h"
#include "app/ComboWidth.h"
#include "app/FirstStart.h"
#include "app/FormControls.h"
#include "app/NoiseLevelsTable.h"
#include "app/ResponseTools.h"
#include "app/SweepRangeButton.h"
#include "app/WindowErrorText.h"
#include "asio/AsioHost.h"
#include "audiofile/AtomicFile.h"
#include "fft/FFTRealSD.h"
#include "fft/MagnitudeSpectrum.h"
#include "measurement/AsioMeasurementHost.h"
#include "measurement/ContainerChannels.h"
#include "measurement/Excitation.h"
#include "measurement/GearResponse.h"
#include "measurement/HarmonicFiles.h"
#include "measurement/HostSetup.h"
#include "measurement/InputLabel.h"
#include "measurement/NoiseFloorLevels.h"
#include "measurement/ResultFileName.h"
#include "measurement/SaveError.h"
#include "measurement/SignalFile.h"
#include "signal/NumberFormat.h"

namespace {
const std::string kProgram = "Program";

// A dropped file's channels shown, each a response to choose.
constexpr int32_t kMostDroppedChannels = 16;

// The sample rate a host reports when it has none (no driver loaded).
constexpr double kFallbackSampleRate = 44100.0;

// The window's driver host: silence in every output the engine leaves alone,
// both directions hard-limited to full scale, the driver's own input.
std::unique_ptr<TASIOHost> CreateWindowHost() {
  auto host = std::make_unique<TASIOHost>();
  host->SetPreventClipping(TPreventClipping::pcDigital);
  host->SetPreFillOutBuffer(TBufferPreFill::bpfZero);
  host->SetPreFillInBuffer(TBufferPreFill::bpfNone);
  host->SetInputMonitor(TInputMonitor::imDisabled);
  host->SetConvertOptimizations({TConvertOptimization::coSSE, TConvertOptimization::co3DNow});
  host->SetSampleRate(kFallbackSampleRate);
  host->ASIOTime().SetSpeed(1.0);
  host->ASIOTime().SetSampleRate(kFallbackSampleRate);
  host->ASIOTime().SetFlags({TATFlag::atSystemTimeValid, TATFlag::atSamplePositionValid,
                             TATFlag::atSampleRateValid, TATFlag::atSpeedValid});
  return host;
}

// The longest excitation a size may ask for: 2^24 samples.
constexpr uint32_t kLargestExcitationSize = 1u << 24;

// How far through a step the bar goes on time alone: the rest waits for the
// step's end.
constexpr double kStepFractionShown = 0.9;

// How near the window's edge a press grabs it for resizing, in pixels.
constexpr int kResizeBorder = 4;
} // namespace

TFmMain::TFmMain(std::filesystem::path SettingsPath, QWidget* Parent)
    : TFmMain(CreateWindowHost(), nullptr, std::move(SettingsPath), Parent) {}

TFmMain::TFmMain(IMeasurementHost& Host, std::filesystem::path SettingsPath, QWidget* Parent)
    : TFmMain(nullptr, &Host, std::move(SettingsPath), Parent) {}

TFmMain::TFmMain(std::unique_ptr<TASIOHost> OwnedHost, IMeasurementHost* Host,
                 std::filesystem::path SettingsPath, QWidget* Parent)
    : QWidget(Parent), FASIOHost(std::move(OwnedHost)),
      FASIOMeasurementHost(FASIOHost ? std::make_unique<TAsioMeasurementHost>(*FASIOHost)
                                     : nullptr),
      FHost(Host ? *Host : *FASIOMeasurementHost), FSettings(std::move(SettingsPath)),
      FRun(std::make_unique<TMeasurementRun>(FHost, FSweepTime, FTimeDomain, FNoiseFloorTime,
                                             FIRTime, View())),
      FFFTRealSD(std::make_unique<TFFTRealSD>()),
      FKeepingFinishStep(std::make_unique<TKeepingFinishStep>(
          FRun->FinishStep(), [this](const TFinishInput& Input) { RecordingSaved(Input); })),
      FFirstStart(IsFirstStart(FSettings.Path())) {
  FileDialog = [this](const TFileDialogRequest& Request) { return RunFileDialog(this, Request); };
  ErrorBox = [this](const QString& Message) {
    QMessageBox::critical(this, QStringLiteral("Zezavo"), Message);
  };
  SaveElsewhereBox = [this](const QString& Message) {
    return QMessageBox::warning(this, QStringLiteral("Zezavo"), Message,
                                QMessageBox::Save | QMessageBox::Discard,
                                QMessageBox::Save) == QMessageBox::Save;
  };
  WarningBox = [this](const QString& Message) {
    QMessageBox::warning(this, QStringLiteral("Zezavo"), Message);
  };
  FRun->SetFinishStep(FKeepingFinishStep.get());
  if (FASIOHost) {
    FASIOHost->OnBufferSwitch = [this](TASIOHost*, TArrayOfSingleArray& In,
                                       TArrayOfSingleArray& Out) { ASIOHostBufferSwitch(In, Out); };
    FASIOHost->OnSampleRateChanged = [this](TASIOHost*) { ASIOHostSampleRateChanged(); };
  }
  FormCreate();
  FNoiseSpectrum.Chart = FACNF.get();
  FIRSpectrum.Chart = FACIR.get();
}

TFmMain::~TFmMain() {
  FormDestroy();
  if (FASIOHost) {
    FASIOHost->OnBufferSwitch = nullptr;
    FASIOHost->OnSampleRateChanged = nullptr;
  }
}

void TFmMain::SetDeviceSelection(IDeviceSelection* Device) {
  FDevice = Device;
  UpdateGoButton();
}

std::string TFmMain::GearFileName() const {
  return Text(FE_Gear);
}

bool TFmMain::Normalize() const {
  return CBNormalize->isChecked();
}

std::string TFmMain::Text(const QLineEdit* Edit) const {
  return Edit->text().toStdString();
}

void TFmMain::Guarded(const std::function<void()>& Handler) {
  try {
    Handler();
  } catch (const std::exception& error) {
    ErrorBox(QString::fromStdString(WindowErrorText(error)));
  }
}

double TFmMain::HostSampleRate() const {
  const double rate = FHost.SampleRate();
  return rate > 0 ? rate : kFallbackSampleRate;
}

// --- showing, closing, destroying ----------------------------------------------

void TFmMain::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  // A restore from the task bar is spontaneous; only showing the window loads.
  if (!Event->spontaneous()) FormShow();
}

void TFmMain::closeEvent(QCloseEvent* Event) {
  FormClose();
  Event->accept();
}

void TFmMain::FormShow() {
  // Each control runs its change handler, as a user edit would; the spin
  // edits clamp to their ranges.
  SEMaxLength->setValue(
      FSettings.ReadInteger(kProgram, "Maximum Measurement Length", SEMaxLength->value()));
  SENoiseFloor->setValue(
      FSettings.ReadInteger(kProgram, "Noise Floor Measurement Length", SENoiseFloor->value()));
  CBUseDeConv->setChecked(
      FSettings.ReadBool(kProgram, "Use Deconvolver", CBUseDeConv->isChecked()));
  CBNormalize->setChecked(FSettings.ReadBool(kProgram, "Normalize", CBNormalize->isChecked()));
  CPMinimumPhase->setChecked(
      FSettings.ReadBool(kProgram, "Minimum Phase Transform", CPMinimumPhase->isChecked()));
  SEReps->setValue(FSettings.ReadInteger(kProgram, "Repetitions", 1));
  SEHarmonics->setValue(FSettings.ReadInteger(kProgram, "Harmonics", 0));
  FE_Result->setText(
      QString::fromStdString(FSettings.ReadString(kProgram, "Last File", Text(FE_Result))));
  FE_Gear->setText(QString::fromStdString(FSettings.ReadString(kProgram, "Gear", Text(FE_Gear))));

  TResultTarget result;
  result.FileName = Text(FE_Result);
  result.SampleRate = HostSampleRate();
  ApplyFileType(result, FSettings.ReadInteger(kProgram, "File Type", 1));
  FResultFile = result;

  int32_t sweepSize = FSettings.ReadInteger(kProgram, "Sweep Size", 0);
  if (FFirstStart) {
    // Nothing to read yet: a size and a result name, so that the first
    // click measures.
    FFirstStart = false;
    sweepSize = kFirstStartSweepSize;
    if (FE_Result->text().isEmpty())
      FE_Result->setText(
          QString::fromStdString((FirstResultFolder() / kFirstStartResultName).string()));
  }
  // A typed size is restored as typed.
  if (sweepSize > 0) ShowSize(QString::number(sweepSize));
  BtSweepRange->ReadSettings();
  Guarded([this] { CBSizeChange(); });
  UpdateResultFile();
  FollowSampleRate();
  SEReps->setFocus();
  FPollTimer->start();
}

void TFmMain::FormClose() {
  FHost.SetActive(false);
}

void TFmMain::FormDestroy() {
  // No buffer call may reach the engine or the containers once they go.
  FHost.SetActive(false);
  FSettings.WriteInteger(kProgram, "Maximum Measurement Length", SEMaxLength->value());
  FSettings.WriteInteger(kProgram, "Noise Floor Measurement Length", SENoiseFloor->value());
  FSettings.WriteBool(kProgram, "Use Deconvolver", CBUseDeConv->isChecked());
  FSettings.WriteBool(kProgram, "Normalize", CBNormalize->isChecked());
  FSettings.WriteBool(kProgram, "Minimum Phase Transform", CPMinimumPhase->isChecked());
  FTimeDomain.SetMaximumTime(0);
  FResultFile.reset();
  // The controls outlive the engine and the containers by a moment; nothing
  // they signal while they go may reach the handlers.
  for (QObject* child : findChildren<QObject*>())
    child->blockSignals(true);
  // Nor may their events reach the filter once its list is gone.
  for (QWidget* area : FDragAreas)
    area->removeEventFilter(this);
  FDragAreas.clear();
}

// --- excitation ----------------------------------------------------------------

int TFmMain::CBSizeIndex() const {
  return CBSize->findText(CBSize->currentText(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
}

void TFmMain::SelectSize(int Index) {
  const QSignalBlocker blocker(CBSize);
  CBSize->setCurrentIndex(Index);
  if (Index < 0) CBSize->setEditText(QString());
  UpdateGoButton();
}

void TFmMain::ShowSize(const QString& Size) {
  const int index = CBSize->findText(Size, Qt::MatchFixedString | Qt::MatchCaseSensitive);
  SelectSize(index);
  if (index < 0) {
    const QSignalBlocker blocker(CBSize);
    CBSize->setEditText(Size);
  }
  UpdateGoButton();
}

std::optional<uint32_t> TFmMain::UsableSize(const QString& Text) {
  bool valid = false;
  const uint32_t size = Text.toUInt(&valid, 10);
  if (!valid || size == 0 || size > kLargestExcitationSize) return std::nullopt;
  return size;
}

void TFmMain::CBSizeChange() {
  const QString text = CBSize->currentText();
  if (text.isEmpty()) {
    FAppliedSize = text;
    UpdateGoButton();
    return;
  }
  const std::optional<uint32_t> usable = UsableSize(text);
  if (!usable) {
    // Refused at once: the box shows again the size the excitation has.
    ShowSize(FAppliedSize);
    throw std::invalid_argument("'" + text.toStdString() +
                                "' is not a usable excitation size: type a number of samples "
                                "from 1 to 16777216.");
  }
  FAppliedSize = text;
  const uint32_t size = *usable;
  update();
  FSweepTime.SetMaximumTime(size);
  // The chart takes the container's new length first, so the range may
  // reach it.
  FACSweep->Refresh();
  FACSweep->SetTimeRange(0, size);
  GenerateExcitation();

  const bool file = CBType->currentIndex() == static_cast<int>(TExcitationType::etFile);
  // Harmonic responses come only from exponential sweeps.
  SEHarmonics->setEnabled(CBType->currentIndex() == static_cast<int>(TExcitationType::etLogSweep) ||
                          CBType->currentIndex() == static_cast<int>(TExcitationType::etSyncSweep));
  CBSize->setVisible(!file);
  LbSweep->setVisible(!file);
  LbSamples->setVisible(!file);
  LbExFile->setVisible(file);
  EdExFile->setVisible(file);
  BtExFile->setVisible(file);
  SetStatus(std::string());

  FSettings.WriteInteger(kProgram, "Sweep Size", static_cast<int32_t>(size));
  FACSweep->Invalidate();
  UpdateGoButton();
  // Long excitations allow fewer repetitions: size index + repetitions stays
  // within the item count. A typed size that is no item is not coupled.
  const int count = CBSize->count();
  const int index = CBSizeIndex();
  if (index >= 0 && index > count - SEReps->value()) {
    const int was = SEReps->value();
    SEReps->setValue(count - index);
    NoteCoupling(QStringLiteral("Repetitions lowered from %1 to %2: a sweep of %3 samples allows "
                                "at most %2 (long sweeps allow fewer).")
                     .arg(was)
                     .arg(count - index)
                     .arg(text));
  }
}

void TFmMain::NoteCoupling(const QString& Text) {
  FCouplingNote = Text;
  SetStatus(Text.toStdString());
}

void TFmMain::GenerateExcitation() {
  const int type = CBType->currentIndex();
  if (type == static_cast<int>(TExcitationType::etFile))
    EdExFileChange();
  else if (type >= 0 && type < kExcitationTypeCount) {
    const auto played = static_cast<TExcitationType>(type);
    // A range that does not suit (a rate changed since) plays the default;
    // the start says why it is refused.
    const bool suits =
        BtSweepRange->Problem(played, HostSampleRate(), FSweepTime.MaximumTime()).empty();
    ::GenerateExcitation(FSweepTime, played,
                         IsStipa() ? StipaLength(HostSampleRate()) : FSweepTime.MaximumTime(), {},
                         HostSampleRate(), suits ? BtSweepRange->RangeFor(played) : TSweepRange{});
  }
  FSweepRate = HostSampleRate();
}

void TFmMain::SERepsChange() {
  FSettings.WriteInteger(kProgram, "Repetitions", SEReps->value());
  const int count = CBSize->count();
  const int index = CBSizeIndex();
  const int reps = SEReps->value();
  if (index >= 0 && index > count - reps) {
    const QString was = CBSize->currentText();
    SelectSize(count - reps);
    CBSizeChange();
    if (count - reps >= 0)
      NoteCoupling(QStringLiteral("Size lowered from %1 to %2 samples: %3 repetitions allow at "
                                  "most %2 (more repetitions allow shorter sweeps).")
                       .arg(was, CBSize->currentText())
                       .arg(reps));
    else
      NoteCoupling(QStringLiteral("No size in the list allows %1 repetitions (at most %2, with "
                                  "%3 samples): lower \"Repititions:\" or type a size.")
                       .arg(reps)
                       .arg(count)
                       .arg(CBSize->itemText(0)));
  }
}

void TFmMain::EdExFileChange() {
  try {
    // No file (or one being typed) gives a unit impulse.
    if (::GenerateExcitation(FSweepTime, TExcitationType::etFile, 0, Text(EdExFile),
                             HostSampleRate())) {
      FACSweep->Refresh();
      FACSweep->ResetRange();
    }
  } catch (const std::exception& failure) {
    // Reported; the excitation stays as it was.
    ErrorBox(QString::fromStdString(failure.what()));
  }
  FACSweep->Invalidate();
}

TFileDialogRequest TFmMain::FileRequest(bool Save) const {
  return {Save, QString::fromStdString(FSettings.ReadString(kProgram, "Initial Directory", "")),
          FSettings.ReadInteger(kProgram, "File Type", 1)};
}

void TFmMain::RememberFolder(const QString& Path) {
  FSettings.WriteString(kProgram, "Initial Directory",
                        QFileInfo(Path).absolutePath().toStdString());
}

void TFmMain::BtExFileClick() {
  const auto choice = FileDialog(FileRequest(false));
  if (!choice) return;
  {
    const QSignalBlocker blocker(EdExFile);
    EdExFile->setText(choice->Path);
  }
  EdExFileChange();
  RememberFolder(choice->Path);
}

void TFmMain::ACSweepDblClick() {
  FACSweep->ResetAxes();
}

void TFmMain::FollowSampleRate() {
  const double rate = HostSampleRate();
  if (FResultFile) FResultFile->SampleRate = rate;
  for (TFrequencyDomain* domain : {&FSweepFreq, &FNoiseFloorFreq})
    domain->SetSamplerate(rate);
  // A dropped response keeps its own rate.
  FIRFreq.SetSamplerate(FResponseRate > 0 ? FResponseRate : rate);
  const auto type = static_cast<TExcitationType>(CBType->currentIndex());
  const bool sweep = type == TExcitationType::etLogSweep ||
                     type == TExcitationType::etLinearSweep || type == TExcitationType::etSyncSweep;
  if (sweep && FSweepRate != 0.0 && FSweepRate != rate) Guarded([this] { CBSizeChange(); });
}

void TFmMain::ASIOHostSampleRateChanged() {
  QMetaObject::invokeMethod(
      this, [this] { FollowSampleRate(); }, Qt::QueuedConnection);
}

// --- result, gear, device --------------------------------------------------------

QString TFmMain::StartBlockedReason() const {
  if (!FDevice || !FDevice->DeviceSelected()) {
    const std::string problem = FDevice ? FDevice->DeviceProblem() : std::string();
    return problem.empty() ? QStringLiteral("No audio device to measure with: choose a driver, an "
                                            "input and an output in \"ASIO Setup\".")
                           : QString::fromStdString(problem);
  }
  // A file excitation has its own length; the size box is hidden then.
  const bool file = CBType->currentIndex() == static_cast<int>(TExcitationType::etFile);
  if (!file && !UsableSize(CBSize->currentText()))
    return QStringLiteral("No excitation size: choose one in \"Size:\" or type one.");
  if (FE_Result->text().isEmpty())
    return QStringLiteral("No result file: type a name in \"Save to:\" or choose one with "
                          "\"...\".");
  return {};
}

void TFmMain::UpdateGoButton() {
  const QString reason = FMeasuring ? QString() : StartBlockedReason();
  BtGo->setEnabled(FMeasuring || reason.isEmpty());
  // A grey start button is never left without a word: the status line says
  // why (unless it says already what the coupling did), and forgets it once
  // it no longer holds.
  const QString shown = LbProgress->text();
  if (!reason.isEmpty()) {
    if (shown != reason && (shown.isEmpty() || shown != FCouplingNote))
      SetStatus(reason.toStdString());
  } else if (!shown.isEmpty() && shown == FStartBlockedBy) {
    SetStatus(std::string());
  }
  FStartBlockedBy = reason;
}

void TFmMain::UpdateResultFile() {
  UpdateGoButton();
  if (FResultFile) FResultFile->FileName = ResolveResultFileName(Text(FE_Result));
}

void TFmMain::FE_ResultChange() {
  UpdateResultFile();
  FSettings.WriteString(kProgram, "Last File", Text(FE_Result));
}

void TFmMain::FE_GearChange() {
  FSettings.WriteString(kProgram, "Gear", Text(FE_Gear));
}

void TFmMain::BtSelectClick() {
  const auto choice = FileDialog(FileRequest(true));
  if (!choice) return;
  if (FResultFile) ApplyFileType(*FResultFile, choice->FilterIndex);
  FE_Result->setText(choice->Path);
  RememberFolder(choice->Path);
  FSettings.WriteInteger(kProgram, "File Type", choice->FilterIndex);
}

void TFmMain::BtGearClick() {
  const auto choice = FileDialog(FileRequest(false));
  if (!choice) return;
  FE_Gear->setText(choice->Path);
  RememberFolder(choice->Path);
}

void TFmMain::BtASIOClick() {
  if (!FDevice) return;
  FDevice->ShowModal();
  UpdateGoButton();
  FollowSampleRate();
}

void TFmMain::BtHelpClick() {
  if (!FAboutBox) return;
  FAboutBox->move(frameGeometry().center() - FAboutBox->rect().center());
  FAboutBox->exec();
}

void TFmMain::BtMinimizeClick() {
  showMinimized();
}

void TFmMain::BtExitClick() {
  close();
}

// --- dragging ----------------------------------------------------------------------

Qt::Edges TFmMain::ResizeEdges(const QPoint& Position) const {
  Qt::Edges edges;
  if (isMaximized()) return edges;
  if (Position.x() < kResizeBorder) edges |= Qt::LeftEdge;
  if (Position.x() >= width() - kResizeBorder) edges |= Qt::RightEdge;
  if (Position.y() < kResizeBorder) edges |= Qt::TopEdge;
  if (Position.y() >= height() - kResizeBorder) edges |= Qt::BottomEdge;
  return edges;
}

void TFmMain::ToggleMaximized() {
  if (isMaximized())
    showNormal();
  else
    showMaximized();
}

bool TFmMain::eventFilter(QObject* Watched, QEvent* Event) {
  const QEvent::Type type = Event->type();
  if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress &&
      type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
    return QWidget::eventFilter(Watched, Event);
  if (type == QEvent::MouseButtonRelease) {
    FDragging = false;
    return QWidget::eventFilter(Watched, Event);
  }
  auto* widget = qobject_cast<QWidget*>(Watched);
  if (!FDragAreas.contains(widget)) return QWidget::eventFilter(Watched, Event);
  const auto* mouse = static_cast<QMouseEvent*>(Event);
  if (mouse && Event->type() == QEvent::MouseButtonDblClick && widget &&
      (widget == PC || widget == PC->tabBar())) {
    // The page control's strip beside the tabs maximises, as a title bar does.
    const QPoint at = mouse->position().toPoint();
    const bool strip = widget == PC ? at.y() < PC->tabBar()->height() : PC->tabBar()->tabAt(at) < 0;
    if (strip) {
      ToggleMaximized();
      return true;
    }
  }
  if (mouse && (Event->type() == QEvent::MouseMove || Event->type() == QEvent::MouseButtonPress)) {
    // Near the window's edges a press resizes it; the cursor says so.
    const Qt::Edges edges = ResizeEdges(mapFromGlobal(mouse->globalPosition().toPoint()));
    if (Event->type() == QEvent::MouseMove && !(mouse->buttons() & Qt::LeftButton)) {
      const bool diagonal =
          (edges & (Qt::LeftEdge | Qt::RightEdge)) && (edges & (Qt::TopEdge | Qt::BottomEdge));
      const bool falling =
          edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge);
      if (!edges)
        widget->unsetCursor();
      else if (diagonal)
        widget->setCursor(falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
      else
        widget->setCursor(edges & (Qt::LeftEdge | Qt::RightEdge) ? Qt::SizeHorCursor
                                                                 : Qt::SizeVerCursor);
    }
    if (Event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && edges &&
        windowHandle() && windowHandle()->startSystemResize(edges)) {
      // The window manager resizes and takes the release: moves that still
      // report the button held must not drag the window by the distance
      // the edge went.
      FDragging = false;
      return true;
    }
  }
  if (Event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
    FDragging = true;
  if (Event->type() == QEvent::MouseMove && !(mouse->buttons() & Qt::LeftButton)) FDragging = false;
  if (Event->type() == QEvent::MouseMove || Event->type() == QEvent::MouseButtonPress) {
    // A press only takes the position, so the drag starts where it is.
    PCMouseMove(mouse->globalPosition().toPoint(), Event->type() == QEvent::MouseMove &&
                                                       (mouse->buttons() & Qt::LeftButton) &&
                                                       FDragging);
  }
  return QWidget::eventFilter(Watched, Event);
}

void TFmMain::PCMouseMove(const QPoint& GlobalPosition, bool LeftButtonDown) {
  // An event that reaches several of the areas moves the window only once:
  // after the first, the position is the last one. A maximised window stays.
  if (LeftButtonDown && !isMaximized()) move(pos() + (GlobalPosition - FLastMouse));
  FLastMouse = GlobalPosition;
}

// --- views -------------------------------------------------------------------------

void TFmMain::ShowSpectrumView(TSpectrumPage& Page, TChartView View) {
  Page.Chart->ShowView(View);
  RefreshSpectrum(Page);
  FitNewSpectrum(Page);
}

void TFmMain::FitNewSpectrum(TSpectrumPage& Page) {
  // A new spectrum's levels set the Magnitude view's range when it is next
  // shown (a fixed range cuts a response saved without normalisation, or
  // buries a quiet noise floor); a zoom then stays until the next one.
  if (!Page.FitPending || Page.Chart->View() != TChartView::cvMagnitude) return;
  Page.FitPending = false;
  Page.Chart->FitMagnitude();
}

void TFmMain::SpectrumStale(TSpectrumPage& Page) {
  Page.Stale = true;
  // Until it is computed again no curve is better than the old one.
  Page.Frequency.Channels().Items(0).SetVisible(false);
  RefreshSpectrum(Page);
}

void TFmMain::RefreshSpectrum(TSpectrumPage& Page) {
  const TChartView view = Page.Chart->View();
  if (!Page.Stale || (view != TChartView::cvMagnitude && view != TChartView::cvPhase)) return;
  // The noise floor is complete once its phase is over.
  if (&Page == &FNoiseSpectrum && FRun->Engine().State() == TMeasurementState::msNoiseFloor) return;
  ComputeMagnitudeSpectrum(*FFFTRealSD, Page.Time, Page.Frequency, Page.ScaleByLength);
  Page.Stale = false;
  // Silence has no spectrum to show: neither a magnitude of minus infinity
  // nor a phase of 0 degrees that would look like a result.
  const TSingleArray& samples = Page.Time.Channels().Items(0).ChannelData;
  const auto end = samples.begin() +
                   std::min<TFrame>(Page.Time.MaximumTime(), static_cast<TFrame>(samples.size()));
  Page.Frequency.Channels().Items(0).SetVisible(
      std::any_of(samples.begin(), end, [](float Sample) { return Sample != 0.0f; }));
  Page.Chart->Refresh();
  Page.FitPending = true;
  FitNewSpectrum(Page);
  Page.Chart->Invalidate();
}

// --- measurement -------------------------------------------------------------------

void TFmMain::CheckFiles() {
  std::error_code error;
  const std::string gear = GearFileName();
  FGear.reset();
  if (!gear.empty()) {
    if (!std::filesystem::is_regular_file(gear, error))
      throw EMeasurementError(TMeasurementErrorCode::meFile,
                              "The gear file \"" + gear +
                                  "\" does not exist: choose it again or clear \"Gear:\".");
    try {
      FGear = ReadGearResponse(gear);
    } catch (const std::exception& failure) {
      throw EMeasurementError(TMeasurementErrorCode::meFile,
                              "The gear file \"" + gear + "\" cannot be read (" + failure.what() +
                                  "): choose another or clear \"Gear:\".");
    }
  }
  if (FResultFile && !FResultFile->FileName.empty()) {
    const std::filesystem::path folder = std::filesystem::path(FResultFile->FileName).parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, error))
      throw EMeasurementError(TMeasurementErrorCode::meFile,
                              "The folder \"" + folder.string() +
                                  "\" of the result file does not exist: create it or choose "
                                  "another name in \"Save to:\".");
  }
}

void TFmMain::BtGoClick() {
  // During a take the button is the stop button.
  if (FMeasuring) {
    StopClick();
    return;
  }
  UpdateResultFile();
  FollowSampleRate();
  if (FSweepTime.MaximumTime() == 0)
    throw EMeasurementError(TMeasurementErrorCode::meEmptyExcitation,
                            "The excitation holds no samples: choose a size or another file.");
  CheckFiles();
  if (const int type = CBType->currentIndex(); type >= 0 && type < kExcitationTypeCount)
    if (const std::string problem = BtSweepRange->Problem(
            static_cast<TExcitationType>(type), HostSampleRate(), FSweepTime.MaximumTime());
        !problem.empty())
      throw EMeasurementError(TMeasurementErrorCode::meSweepRange, problem);
  // The number behind "?" is claimed for this measurement, so that another
  // program measuring into the same folder takes the next one.
  TMeasurementRequest request = MeasurementRequest();
  // One calibration for every input but the reference, its file readable.
  std::vector<int32_t> measured =
      request.Take.Inputs.empty() ? std::vector{FHost.InputChannelOffset()} : request.Take.Inputs;
  std::erase(measured, request.Take.ReferenceInput);
  FCalibration =
      FDevice ? MeasurementCalibration(
                    [this](int32_t Input) { return FDevice->InputCalibration(Input); }, measured)
              : TInputCalibration{};
  request.Finish.MicCalFileName = FCalibration.MicCalFile;
  request.Finish.InputFullScaleDbSpl = FCalibration.FullScaleDbSpl;
  if (BeginOutputsRun(request)) {
    try {
      FRun->Engine().StartMeasurement();
    } catch (...) {
      EndOutputsRun();
      throw;
    }
  } else {
    FRun->Start(request);
  }
  FNoiseLevels->Show(std::nullopt, {});
  // The live charts show the new recording from its start, whatever part
  // of the last one was zoomed into, and follow it as it grows.
  for (IWindowChart* chart : {FACTime.get(), FACNF.get()}) {
    chart->Refresh();
    chart->ResetRange();
  }
  if (FRun->Engine().State() == TMeasurementState::msNoiseFloor) SpectrumStale(FNoiseSpectrum);
  // Each step (the noise phase, each repetition) spans this much of the bar.
  FStepWidth = 100 / (std::max(FRun->Request().Take.Repetitions, 0) + 2);
  if (FRun->Engine().State() == TMeasurementState::msNoiseFloor)
    FStep = {0, std::chrono::steady_clock::now()};
  FPollTimer->start();
}

void TFmMain::StopClick() {
  FOutputsFailed = true;
  FRun->Engine().Stop();
}

void TFmMain::PollEngine() {
  // A driver's reset or latency notice is carried out here, on the window
  // thread, never inside its callback.
  if (FASIOHost) FASIOHost->ServiceDriverRequests();
  FRun->Poll();
  ShowProgressWithinStep();
  for (IWindowChart* chart : {FACSweep.get(), FACNF.get(), FACTime.get(), FACIR.get()})
    chart->Refresh();
  RefreshSpectrum(FNoiseSpectrum);
  // The engine may want the next poll sooner (the end of a measurement).
  const auto interval = FRun->Engine().PollInterval();
  if (FPollTimer->intervalAsDuration() != interval) FPollTimer->setInterval(interval);
}

void TFmMain::ASIOHostBufferSwitch(TArrayOfSingleArray& InBuffer, TArrayOfSingleArray& OutBuffer) {
  FRun->Engine().ASIOHostBufferSwitch(this, InBuffer, OutBuffer);
}

TFinishOptions TFmMain::FinishOptions() const {
  const int type = CBType->currentIndex();
  const std::string excitation = type >= 0 && type < kExcitationTypeCount
                                     ? ExcitationTypeCaption(static_cast<TExcitationType>(type))
                                     : std::string();
  TMeasurementSetup setup;
  if (FASIOHost)
    setup = HostMeasurementSetup(*FASIOHost, excitation);
  else
    setup.Excitation = excitation;
  std::optional<TExcitationType> played;
  if (type >= 0 && type < kExcitationTypeCount) played = static_cast<TExcitationType>(type);
  // The gear read at the start, while the box still names it.
  const std::string gear = GearFileName();
  TFinishOptions options{gear,
                         Normalize(),
                         FResultFile,
                         std::move(setup),
                         SEHarmonics->isEnabled() ? SEHarmonics->value() : 0,
                         played,
                         FGear && FGear->FileName == gear ? FGear : nullptr};
  if (played) options.Sweep = BtSweepRange->RangeFor(*played);
  return options;
}

TMeasurementRequest TFmMain::MeasurementRequest() const {
  TMeasurementRequest request;
  TTakeSettings& take = request.Take;
  take.NoiseFloorSeconds = SENoiseFloor->value();
  take.MaximumLengthSeconds = SEMaxLength->value();
  take.Repetitions = SEReps->value();
  // STIPA's modulation is read from the recording itself.
  take.UseDeconvolution = CBUseDeConv->isChecked() && !IsStipa();
  take.AdditionalLatency = FDevice ? FDevice->AdditionalLatency() : 0;
  // The input list's channel first, then the further ones; none further
  // records the host's channel alone, as ever.
  if (FDevice && !FDevice->ExtraInputs().empty()) {
    take.Inputs.push_back(FHost.InputChannelOffset());
    for (int32_t input : FDevice->ExtraInputs())
      if (input != take.Inputs.front()) take.Inputs.push_back(input);
  }
  take.ReferenceInput = FDevice ? FDevice->ReferenceInput() : -1;
  take.KeepReference = FDevice && FDevice->KeepReference();
  take.InputGainFactor = FDevice ? FDevice->InputGainFactor() : 1.0f;
  take.OutputAttenuationFactor = FDevice ? FDevice->OutputAttenuationFactor() : 1.0f;
  // A file that is not there (or is being typed) plays a unit impulse.
  std::error_code error;
  const std::string excitation = Text(EdExFile);
  if (CBType->currentIndex() == static_cast<int>(TExcitationType::etFile) &&
      std::filesystem::is_regular_file(excitation, error))
    request.ExcitationFile = excitation;
  request.Finish = FinishOptions();
  if (request.Finish.Result) request.Finish.Result->FileName = Text(FE_Result);
  return request;
}

void TFmMain::TKeepingFinishStep::SaveResult(const TFinishInput& Input) {
  FDeconvolved = Input.Deconvolved;
  FTake = Input.Take;
  FSaveFailed = false;
  try {
    FStep.SaveResult(Input);
    if (FSaved) FSaved(Input);
  } catch (const ESaveError&) {
    FSaveFailed = true;
    throw;
  }
}

void TFmMain::TKeepingFinishStep::SaveAgain(const TSingleArray& Excitation,
                                            const TTimeDomain& Recording) {
  SaveResult(TFinishInput{Excitation, Recording, 100, FDeconvolved, FTake});
}

void TFmMain::SetStatus(const std::string& Text) {
  const QString text = QString::fromStdString(Text);
  LbProgress->setText(text);
  // The finish step may hold the window thread: show the text now.
  LbProgress->repaint();
  emit StatusChanged(text);
}

void TFmMain::SetProgress(int32_t Percent) {
  PB->setValue(Percent);
  // A step begins: the bar moves on through it as time passes.
  FStep = {Percent, std::chrono::steady_clock::now()};
}

void TFmMain::ShowProgressWithinStep() {
  if (!FMeasuring || FRun->Engine().Finishing() || FStepWidth <= 0) return;
  const TMeasurementState state = FRun->Engine().State();
  if (state == TMeasurementState::msIdle) return;
  // The step's expected length: the noise time, or the excitation's with the
  // latency; the decay after it is open, so the bar stops short of the next
  // step until that comes.
  const double rate = HostSampleRate();
  const double expected =
      state == TMeasurementState::msNoiseFloor
          ? FRun->Request().Take.NoiseFloorSeconds
          : (static_cast<double>(FSweepTime.MaximumTime()) +
             static_cast<double>(std::max<TFrame>(FRun->Engine().TotalLatency(), 0))) /
                rate;
  if (!(expected > 0)) return;
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - FStep.Start).count();
  const double fraction = std::min(elapsed / expected, kStepFractionShown);
  const int value = FStep.Percent + static_cast<int>(fraction * FStepWidth);
  if (value > PB->value()) PB->setValue(value);
}

void TFmMain::RunStateChanged(bool Running) {
  // A take of a run of outputs has ended: the run goes on once the engine
  // has returned.
  if (!Running && FOutputsRun) {
    QMetaObject::invokeMethod(
        this, [this] { Guarded([this] { ContinueOutputsRun(); }); }, Qt::QueuedConnection);
    return;
  }
  // Over: a name claimed but not saved under is given back.
  if (!Running) FRun->ReleaseResultName();
  FMeasuring = Running;
  // While a take runs the start button stops it, as Escape does.
  BtGo->setText(FMeasuring ? QStringLiteral("Stop") : QStringLiteral("Start >>"));
  Hint(BtGo, FMeasuring ? QStringLiteral("Stop the measurement at once; nothing is saved (Escape)")
                        : QStringLiteral("Start Impulse Response Measurement"));
  UpdateGoButton();
}

void TFmMain::RecordingChanged() {
  FACTime->Refresh();
  FACTime->Invalidate();
}

void TFmMain::RepetitionEnded(TFrame RecordingLength) {
  FACTime->Refresh();
  if (RecordingLength > FACTime->TimeUpper())
    FACTime->SetTimeUpper(RecordingLength);
  else
    FACTime->Invalidate();
}

void TFmMain::ReportFailure(const EMeasurementError& Error) {
  ReportError(WindowErrorText(Error), {});
}

void TFmMain::ReportError(const std::string& Message, const std::string& Reason) {
  // The status line would keep the step that failed ("Saving... "): it
  // says what ended the take, while the box says the rest.
  QString failure = QString::fromStdString(Message);
  if (!Reason.empty()) failure += QStringLiteral(" ") + QString::fromStdString(Reason);
  SetStatus(QStringLiteral("Failed: %1").arg(failure.simplified()).toStdString());
  FOutputsFailed = true;
  if (FKeepingFinishStep->SaveFailed()) {
    // The result is still in memory: say where it could not go and why,
    // and offer another name.
    const QString problem =
        QString::fromStdString(Message) +
        QStringLiteral("\nThe impulse response could not be saved as "
                       "\"%1\": %2")
            .arg(QString::fromStdString(FRun->ResultFileName()), QString::fromStdString(Reason));
    QMetaObject::invokeMethod(
        this, [this, problem] { OfferToSaveElsewhere(problem); }, Qt::QueuedConnection);
    return;
  }
  QString text = QString::fromStdString(Message);
  if (!Reason.empty()) text += QStringLiteral("\n") + QString::fromStdString(Reason);
  // Shown once the engine's poll has returned, so the box's own event loop
  // never runs inside it.
  QMetaObject::invokeMethod(
      this, [this, text] { ErrorBox(text); }, Qt::QueuedConnection);
}

void TFmMain::OfferToSaveElsewhere(const QString& Problem) {
  QString problem = Problem;
  while (SaveElsewhereBox(problem + QStringLiteral("\n\nSave it under another name?"))) {
    const auto choice = FileDialog(FileRequest(true));
    if (!choice) return;
    TResultTarget target = FResultFile.value_or(TResultTarget{});
    target.FileName = ResolveResultFileName(choice->Path.toStdString());
    target.SampleRate = HostSampleRate();
    ApplyFileType(target, choice->FilterIndex);
    // The take's own result goes back once this save is over.
    std::optional<TResultTarget>& result = FRun->FinishStep().Options().Result;
    const std::optional<TResultTarget> taken = result;
    result = target;
    try {
      FKeepingFinishStep->SaveAgain(FRun->Engine().PlayedExcitation(), FTimeDomain);
      result = taken;
      RememberFolder(choice->Path);
      return;
    } catch (const ESaveError& error) {
      result = taken;
      problem =
          QStringLiteral("%1\nThe impulse response could not be saved as \"%2\": %3")
              .arg(QString::fromStdString(error.what()), QString::fromStdString(target.FileName),
                   QString::fromStdString(error.Reason()));
    }
  }
}

void TFmMain::ResponseChanged() {
  // The take's noise floor, as the result's record has it.
  FNoiseLevels->Show(NoiseFloorLevels(FRun->Engine().Take(), FCalibration.FullScaleDbSpl),
                     FCalibration.FullScaleDbSpl ? "dB SPL" : "dBFS");
  FACIR->Refresh();
  FACIR->Invalidate();
  SpectrumStale(FIRSpectrum);
  // The measured response, at the host's rate.
  FResponseRate = 0.0;
  FIRFreq.SetSamplerate(HostSampleRate());
  // Each result channel is the response of one input, named as the
  // messages name it.
  QStringList channels;
  const TTake& take = FRun->Engine().Take();
  const std::vector<std::string>& names = FRun->Request().Finish.Setup.InputNames;
  for (const int32_t recorded : take.Results)
    if (recorded >= 0 && static_cast<std::size_t>(recorded) < take.Channels.size())
      channels << QStringLiteral("input ") +
                      QString::fromStdString(InputLabel(
                          take.Channels[static_cast<std::size_t>(recorded)].Input, names));
  FillResponseChannels(channels);
  FShownResponse = {FRun->ResultFileName(), HostSampleRate(), 1, std::nullopt};
  ShowCurrentResponse();
}

void TFmMain::FillResponseChannels(const QStringList& Channels) {
  const QSignalBlocker blocker(CBIRChannel);
  CBIRChannel->clear();
  CBIRChannel->addItems(Channels);
  CBIRChannel->setCurrentIndex(0);
  // As wide as the longest input's name needs, its right edge kept; never
  // wider than the page at its first size.
  CBIRChannel->resize(150, CBIRChannel->height());
  const int width = std::min(ComboWidthFor(CBIRChannel), FIRChannelRight - 4);
  if (FAnchors)
    FAnchors->SetDesignGeometry(CBIRChannel,
                                QRect(FIRChannelRight - width, 1, width, CBIRChannel->height()));
  // One channel needs no choice.
  CBIRChannel->setVisible(Channels.size() > 1);
  CBIRChannel->raise();
}

void TFmMain::ShowCurrentResponse() {
  const int32_t count = FIRTime.Channels().Count();
  const int32_t channel = std::clamp(CBIRChannel->currentIndex(), 0, std::max(count - 1, 0));
  const TSingleArray& data = FIRTime.Channels().Items(channel).ChannelData;
  const auto length = std::min<TFrame>(FIRTime.MaximumTime(), static_cast<TFrame>(data.size()));
  TSingleArray samples(data.begin(), data.begin() + length);
  const std::string label =
      CBIRChannel->count() > 1 ? CBIRChannel->itemText(channel).toStdString() : std::string();
  const std::string& name = FShownResponse.Name;
  FResponseTools->SetResponse({samples, FShownResponse.Rate, name, FShownResponse.Channels, label});
  // The legends name the file, not its folder.
  const QString file = QFileInfo(QString::fromStdString(name)).fileName();
  // A dropped file's record may hold its noise floor.
  TSAnalysis->ShowResponse(
      std::move(samples), FShownResponse.Rate,
      label.empty() ? file : file + QStringLiteral(", ") + QString::fromStdString(label),
      FResponseRate != 0.0 ? name : std::string());
  // The plain views name each channel as the figures name the one shown.
  std::vector<std::string> legend;
  for (int32_t c = 0; c < count; ++c)
    legend.push_back(CBIRChannel->count() > 1
                         ? (file + QStringLiteral(", ") + CBIRChannel->itemText(c)).toStdString()
                         : file.toStdString());
  FACIR->SetLegend(file.isEmpty() ? std::vector<std::string>() : legend);
  // The harmonics belong to the first channel: shown with it (showing a
  // response cleared the last ones).
  if (channel == 0) {
    if (FShownResponse.Harmonics)
      ShowHarmonics(*FShownResponse.Harmonics);
    else if (FResponseRate == 0.0 && FRun->FinishStep().Harmonics())
      ShowHarmonics(*FRun->FinishStep().Harmonics());
  }
}

void TFmMain::LoadResponseFile(const std::string& FileName) {
  TSignalFile file = ReadSignalFile(FileName, kLongestAnalysedResponse, kMostDroppedChannels);
  // The harmonics first: a file among them that cannot be read leaves the
  // response shown as it was.
  std::optional<THarmonicResponses> harmonics;
  if (HasHarmonicFiles(FileName))
    harmonics = ReadHarmonicResponses(FileName, kLongestAnalysedResponse);
  // The file's channels, whatever the last measurement left, each a
  // response to choose as a measured input's is.
  std::vector<TSingleArray> channels{std::move(file.Samples)};
  std::move(file.MoreChannels.begin(), file.MoreChannels.end(), std::back_inserter(channels));
  QStringList names;
  for (std::size_t c = 0; c < channels.size(); ++c)
    names << QStringLiteral("channel %1").arg(c + 1);
  if (channels.size() < 2) names.clear();
  const double rate = file.Rate;
  ShowResponseChannels(std::move(channels), names, rate,
                       {FileName, file.Rate, file.Channels, std::move(harmonics)});
}

void TFmMain::ShowResponseChannels(std::vector<TSingleArray> Channels, const QStringList& Names,
                                   double Rate, TShownResponseFile Shown) {
  std::size_t longest = 0;
  for (const TSingleArray& channel : Channels)
    longest = std::max(longest, channel.size());
  MatchChannelCount(FIRTime, static_cast<int32_t>(Channels.size()));
  FIRTime.SetMaximumTime(static_cast<TFrame>(longest));
  for (std::size_t c = 0; c < Channels.size(); ++c) {
    auto& channel = FIRTime.Channels().Items(static_cast<int32_t>(c));
    std::fill(channel.ChannelData.begin(), channel.ChannelData.end(), 0.0f);
    std::copy(Channels[c].begin(), Channels[c].end(), channel.ChannelData.begin());
    // Visible before any measurement made it so: the Time and Power views
    // show what was dropped.
    channel.SetVisible(true);
  }
  FACIR->Refresh();
  FACIR->ResetRange();
  FACIR->Invalidate();
  SpectrumStale(FIRSpectrum);
  FResponseRate = Rate;
  FIRFreq.SetSamplerate(Rate);
  FillResponseChannels(Names);
  FShownResponse = std::move(Shown);
  ShowCurrentResponse();
}

void TFmMain::LoadAveragedResponseFiles(const std::vector<std::string>& FileNames) {
  std::vector<TSingleArray> channels;
  QStringList names;
  double rate = 0;
  for (const std::string& name : FileNames) {
    TSignalFile file = ReadSignalFile(name, kLongestAnalysedResponse);
    if (rate == 0) rate = file.Rate;
    if (file.Rate != rate)
      throw std::runtime_error("\"" + name + "\" runs at " + FloatToStrGeneral(file.Rate, 6) +
                               " Hz, \"" + FileNames.front() + "\" at " +
                               FloatToStrGeneral(rate, 6) +
                               " Hz: files averaged together need one rate; drop files of one "
                               "rate, or convert them (sox FILE -r RATE OUT).");
    channels.push_back(std::move(file.Samples));
    names << QString::fromStdString(std::filesystem::path(name).filename().string());
  }
  const std::vector<std::span<const float>> spans(channels.begin(), channels.end());
  std::vector<TFrame> shifts;
  TSingleArray average = OnsetAlignedMean(spans, shifts);
  channels.push_back(std::move(average));
  names << QStringLiteral("average (aligned at onsets)");
  ShowResponseChannels(std::move(channels), names, rate,
                       {FileNames.front(), rate, 1, std::nullopt});
  // The average, the last of the list, is what is shown (the list's
  // change shows it).
  CBIRChannel->setCurrentIndex(CBIRChannel->count() - 1);
}

void TFmMain::ShowHarmonics(const THarmonicResponses& Responses) {
  TSAnalysis->ShowHarmonics(Responses);
}

void TFmMain::ReportQualityWarnings(const std::vector<TQualityWarning>& Warnings) {
  ReportWarnings(WindowWarningTexts(Warnings));
}

void TFmMain::ReportWarnings(const std::vector<std::string>& Warnings) {
  if (Warnings.empty()) return;
  QString text = QStringLiteral("The result was saved, but:");
  for (const std::string& warning : Warnings)
    text += QStringLiteral("\n- ") + QString::fromStdString(warning);
  // After "Done!", once the engine's poll has returned.
  QMetaObject::invokeMethod(
      this, [this, text] { WarningBox(text); }, Qt::QueuedConnection);
}
