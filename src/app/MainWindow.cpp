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
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <cstdio>

#include "asio/AsioHost.h"
#include "fft/FFTRealSD.h"
#include "fft/MagnitudeSpectrum.h"
#include "measurement/AsioMeasurementHost.h"
#include "measurement/Excitation.h"
#include "measurement/HostSetup.h"
#include "measurement/ResultFileName.h"

namespace {
const std::string kProgram = "Program";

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

void Scale(TSingleArray& Samples, float Factor) {
  if (Factor == 1.0f) return;
  for (float& sample : Samples)
    sample *= Factor;
}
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
      FEngine(
          std::make_unique<TMeasurementEngine>(FHost, FSweepTime, FTimeDomain, FNoiseFloorTime)),
      FFFTRealSD(std::make_unique<TFFTRealSD>()),
      FFinishStep(
          std::make_unique<TFinishStep>(FIRTime, View(), [this] { return FinishOptions(); })) {
  FileDialog = [this](const TFileDialogRequest& Request) { return RunFileDialog(this, Request); };
  ErrorBox = [this](const QString& Message) {
    QMessageBox::critical(this, QStringLiteral("Zezavo"), Message);
  };
  WarningBox = [this](const QString& Message) {
    QMessageBox::warning(this, QStringLiteral("Zezavo"), Message);
  };
  FEngine->SetView(this);
  FEngine->SetFinishStep(FFinishStep.get());
  if (FASIOHost) {
    FASIOHost->OnBufferSwitch = [this](TASIOHost*, TArrayOfSingleArray& In,
                                       TArrayOfSingleArray& Out) { ASIOHostBufferSwitch(In, Out); };
    FASIOHost->OnSampleRateChanged = [this](TASIOHost*) { ASIOHostSampleRateChanged(); };
  }
  FormCreate();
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
    ErrorBox(QString::fromStdString(error.what()));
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
  FE_Result->setText(
      QString::fromStdString(FSettings.ReadString(kProgram, "Last File", Text(FE_Result))));
  FE_Gear->setText(QString::fromStdString(FSettings.ReadString(kProgram, "Gear", Text(FE_Gear))));

  TResultTarget result;
  result.FileName = Text(FE_Result);
  result.SampleRate = HostSampleRate();
  ApplyFileType(result, FSettings.ReadInteger(kProgram, "File Type", 1));
  FResultFile = result;

  const int32_t sweepSize = FSettings.ReadInteger(kProgram, "Sweep Size", 0);
  if (sweepSize > 0) SelectSize(CBSize->findText(QString::number(sweepSize)));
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

void TFmMain::CBSizeChange() {
  const QString text = CBSize->currentText();
  if (text.isEmpty()) return;
  bool valid = false;
  const uint32_t size = text.toUInt(&valid, 10);
  if (!valid || size == 0 || size > (1u << 24))
    throw std::invalid_argument("'" + text.toStdString() +
                                "' is not a usable excitation size: type a number of samples "
                                "from 1 to 16777216.");
  update();
  FSweepTime.SetMaximumTime(size);
  // The chart takes the container's new length first, so the range may
  // reach it.
  FACSweep->Refresh();
  FACSweep->SetTimeRange(0, size);
  GenerateExcitation();

  const bool file = CBType->currentIndex() == static_cast<int>(TExcitationType::etFile);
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
  if (index >= 0 && index > count - SEReps->value()) SEReps->setValue(count - index);
}

void TFmMain::GenerateExcitation() {
  const int type = CBType->currentIndex();
  if (type == static_cast<int>(TExcitationType::etFile))
    EdExFileChange();
  else if (type >= 0 && type < kExcitationTypeCount)
    ::GenerateExcitation(FSweepTime, static_cast<TExcitationType>(type), FSweepTime.MaximumTime(),
                         {}, HostSampleRate());
  FSweepRate = HostSampleRate();
}

void TFmMain::SERepsChange() {
  FEngine->Settings().Repetitions = SEReps->value();
  FSettings.WriteInteger(kProgram, "Repetitions", SEReps->value());
  const int count = CBSize->count();
  const int index = CBSizeIndex();
  if (index >= 0 && index > count - SEReps->value()) {
    SelectSize(count - SEReps->value());
    CBSizeChange();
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
  for (TFrequencyDomain* domain : {&FSweepFreq, &FNoiseFloorFreq, &FIRFreq})
    domain->SetSamplerate(rate);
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

void TFmMain::UpdateGoButton() {
  BtGo->setEnabled(!FMeasuring && !FE_Result->text().isEmpty() && CBSizeIndex() >= 0 && FDevice &&
                   FDevice->DeviceSelected());
}

void TFmMain::UpdateResultFile() {
  UpdateGoButton();
  if (FResultFile) FResultFile->FileName = ResolveResultFileName(Text(FE_Result));
}

void TFmMain::FE_ResultChange() {
  FEngine->Settings().ResultFileName = Text(FE_Result);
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

bool TFmMain::eventFilter(QObject* Watched, QEvent* Event) {
  if ((Event->type() == QEvent::MouseMove || Event->type() == QEvent::MouseButtonPress) &&
      FDragAreas.contains(qobject_cast<QWidget*>(Watched))) {
    const auto* mouse = static_cast<QMouseEvent*>(Event);
    // A press only takes the position, so the drag starts where it is.
    PCMouseMove(mouse->globalPosition().toPoint(),
                Event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton));
  }
  return QWidget::eventFilter(Watched, Event);
}

void TFmMain::PCMouseMove(const QPoint& GlobalPosition, bool LeftButtonDown) {
  // An event that reaches several of the areas moves the window only once:
  // after the first, the position is the last one.
  if (LeftButtonDown) move(pos() + (GlobalPosition - FLastMouse));
  FLastMouse = GlobalPosition;
}

// --- views -------------------------------------------------------------------------

void TFmMain::MagnitudeView(TTimeDomain& Time, TFrequencyDomain& Frequency, IWindowChart& Chart,
                            bool ScaleByLength) {
  ComputeMagnitudeSpectrum(*FFFTRealSD, Time, Frequency, ScaleByLength);
  Chart.ShowView(TChartView::cvMagnitude);
}

// --- measurement -------------------------------------------------------------------

void TFmMain::BtGoClick() {
  UpdateResultFile();
  FollowSampleRate();
  if (FSweepTime.MaximumTime() == 0)
    throw EMeasurementError("The excitation holds no samples: choose a size or another file.");
  FEngine->Settings().AdditionalLatency = FDevice ? FDevice->AdditionalLatency() : 0;
  // The input list's channel first, then the further ones; none further
  // records the host's channel alone, as ever.
  std::vector<int32_t> inputs;
  if (FDevice && !FDevice->ExtraInputs().empty()) {
    inputs.push_back(FHost.InputChannelOffset());
    for (int32_t input : FDevice->ExtraInputs())
      if (input != inputs.front()) inputs.push_back(input);
  }
  FEngine->Settings().Inputs = inputs;
  FEngine->Settings().ReferenceInput = FDevice ? FDevice->ReferenceInput() : -1;
  FEngine->Settings().KeepReference = FDevice && FDevice->KeepReference();
  // Set before the host starts; the audio thread only reads them.
  FInputGain.store(FDevice ? FDevice->InputGainFactor() : 1.0f, std::memory_order_relaxed);
  FOutputAttenuation.store(FDevice ? FDevice->OutputAttenuationFactor() : 1.0f,
                           std::memory_order_relaxed);
  FEngine->StartMeasurement();
  FPollTimer->start();
}

void TFmMain::PollEngine() {
  // A driver's reset or latency notice is carried out here, on the window
  // thread, never inside its callback.
  if (FASIOHost) FASIOHost->ServiceDriverRequests();
  FEngine->Poll();
  for (IWindowChart* chart : {FACSweep.get(), FACNF.get(), FACTime.get(), FACIR.get()})
    chart->Refresh();
  // The engine may want the next poll sooner (the end of a measurement).
  const auto interval = FEngine->PollInterval();
  if (FPollTimer->intervalAsDuration() != interval) FPollTimer->setInterval(interval);
}

void TFmMain::ASIOHostBufferSwitch(TArrayOfSingleArray& InBuffer, TArrayOfSingleArray& OutBuffer) {
  const auto out = static_cast<std::size_t>(FHost.OutputChannelOffset());
  // The engine's inputs are set before the host starts.
  const float gain = FInputGain.load(std::memory_order_relaxed);
  for (const int32_t input : FEngine->RecordedInputs())
    if (static_cast<std::size_t>(input) < InBuffer.size())
      Scale(InBuffer[static_cast<std::size_t>(input)], gain);
  FEngine->ASIOHostBufferSwitch(this, InBuffer, OutBuffer);
  if (out < OutBuffer.size())
    Scale(OutBuffer[out], FOutputAttenuation.load(std::memory_order_relaxed));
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
  return {GearFileName(), Normalize(), FResultFile, std::move(setup)};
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
}

void TFmMain::SetGoEnabled(bool Enabled) {
  FMeasuring = !Enabled;
  UpdateGoButton();
}

void TFmMain::RedrawRecordingChart() {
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

void TFmMain::ReportWarnings(const std::vector<std::string>& Warnings) {
  QStringList lines;
  for (const std::string& warning : Warnings)
    lines << QString::fromStdString(warning);
  // After the poll that said "Done!", as errors are.
  QMetaObject::invokeMethod(
      this, [this, text = lines.join(QLatin1Char('\n'))] { WarningBox(text); },
      Qt::QueuedConnection);
}

void TFmMain::ReportError(const std::string& Message, const std::string& Reason) {
  // The user is shown the message; what went wrong underneath goes to the
  // log.
  if (!Reason.empty())
    std::fprintf(stderr, "Zezavo: saving %s failed: %s\n",
                 FResultFile ? FResultFile->FileName.c_str() : "", Reason.c_str());
  // Shown once the engine's poll has returned, so the box's own event loop
  // never runs inside it.
  QMetaObject::invokeMethod(
      this, [this, text = QString::fromStdString(Message)] { ErrorBox(text); },
      Qt::QueuedConnection);
}
