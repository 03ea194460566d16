#include "app/DeviceDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>

#include <algorithm>
#include <cstring>

#include "app/FirstStart.h"
#include "app/FormControls.h"
#include "app/InputChannelsButton.h"
#include "app/InterfaceStyle.h"
#include "app/NumberEdits.h"
#include "app/OutputChannelsButton.h"
#include "asio/AsioHost.h"
#include "asio/Diagnostics.h"
#include "asio/drivers/SimulatedLoopback.h"
#include "asio/drivers/SimulatedLoopbackSettings.h"
#include "signal/LevelConversions.h"

namespace {
const std::string kSetup = "Setup";
const std::string kLayout = "Layout";

// Where the dialog opens when no position is stored.
constexpr int kDefaultLeft = 625, kDefaultTop = 214;
constexpr int kLatencyLimit = 1 << 30;

// A driver's channel name holds up to 32 characters and need not end in a
// zero byte.
QString ChannelName(const ASIOChannelInfo& Info) {
  return QString::fromUtf8(Info.name, static_cast<qsizetype>(strnlen(Info.name, kAsioNameSize)));
}

QStringList ChannelNames(const std::vector<ASIOChannelInfo>& Channels) {
  QStringList names;
  for (const ASIOChannelInfo& channel : Channels)
    names << ChannelName(channel);
  return names;
}

void Select(QComboBox* Box, int Index) {
  const QSignalBlocker blocker(Box);
  Box->setCurrentIndex(Index >= 0 && Index < Box->count() ? Index : -1);
}

// Why the driver Name did not load, as the host recorded it, and what to do.
QString DriverProblem(const std::string& Name) {
  const std::vector<TDiagnostic> diagnostics = RecentDiagnostics();
  std::string why;
  for (auto it = diagnostics.rbegin(); it != diagnostics.rend(); ++it)
    if (it->Where.rfind("ASIO host: loading", 0) == 0) {
      why = it->What;
      break;
    }
  // The host's own words when the driver gave none say nothing to do.
  if (why.empty() || why == "the driver did not start")
    why = "it did not start: check the device, or choose another driver.";
  return QStringLiteral("The driver \"%1\" could not be loaded: %2")
      .arg(QString::fromStdString(Name), QString::fromStdString(why));
}
// A button of further channels shows its whole caption ("+2 R"): it widens
// to the left, and its list beside it gives up the room.
void WidenLeftward(QToolButton* Button, QWidget* List) {
  constexpr int kRight = 220, kLeast = 30, kGap = 2;
  const int width = std::max(kLeast, Button->sizeHint().width());
  Button->setGeometry(kRight - width, Button->y(), width, Button->height());
  List->resize(kRight - width - kGap - List->x(), List->height());
}
} // namespace

TFmASIO::TFmASIO(TASIOHost& Host, std::filesystem::path SettingsPath, QWidget* Parent)
    : QDialog(Parent), FHost(Host), FSettings(std::move(SettingsPath)) {
  ErrorBox = [this](const QString& Message) { QMessageBox::warning(this, windowTitle(), Message); };
  QuestionBox = [this](const QString& Message) {
    return QMessageBox::question(this, windowTitle(), Message, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
  };
  CreateControls();
  FormCreate();
  FHost.OnReset = [this](TASIOHost*) { HostReloaded(); };
  FHost.OnLatencyChanged = [this](TASIOHost*) { ShowTotalLatency(); };
}

TFmASIO::~TFmASIO() {
  FHost.OnReset = nullptr;
  FHost.OnLatencyChanged = nullptr;
  BtInputs->OnCaptionChanged = nullptr;
  BtOutputs->OnCaptionChanged = nullptr;
  FormDestroy();
  for (QObject* child : findChildren<QObject*>())
    child->blockSignals(true);
}

void TFmASIO::CreateControls() {
  setObjectName(QStringLiteral("FmASIO"));
  setWindowTitle(QStringLiteral("ASIO Settings"));
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                 Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(true);
  // The rows of the input's calibration below the device's.
  setFixedSize(336, 130 + 74);
  setFont(InterfaceFont(11));
  InstallHintTiming();
  setStyleSheet(FlatStyleSheet());

  // In tab order.
  QLabel* deviceCaption = Caption(this, QStringLiteral("Device"), 4, 5, true);
  CBDrivers = Make<QComboBox>(this, "CBDrivers", 77, 2, 143, 21);
  QLabel* inputCaption = Caption(this, QStringLiteral("Input:"), 4, 37, true);
  // Narrower than its 164 pixels, for the button of more inputs beside it.
  CBInput = Make<QComboBox>(this, "CBInput", 56, 34, 132, 21);
  Hint(CBInput, QStringLiteral("Input channel for measurement"));
  BtInputs = new TInputChannelsButton(this);
  BtInputs->setObjectName(QStringLiteral("BtInputs"));
  BtInputs->setGeometry(190, 34, 30, 21);
  BtInputs->OnCaptionChanged = [this] { WidenLeftward(BtInputs, CBInput); };
  BtInputs->OnCaptionChanged();
  QLabel* outputCaption = Caption(this, QStringLiteral("Output:"), 4, 61, true);
  CBOutput = Make<QComboBox>(this, "CBOutput", 56, 58, 132, 21);
  Hint(CBOutput, QStringLiteral("Input channel for excitation signal"));
  BtOutputs = new TOutputChannelsButton(this);
  BtOutputs->setObjectName(QStringLiteral("BtOutputs"));
  BtOutputs->setGeometry(190, 58, 30, 21);
  BtOutputs->OnCaptionChanged = [this] { WidenLeftward(BtOutputs, CBOutput); };
  BtOutputs->OnCaptionChanged();
  BtControlPanel = Make<QPushButton>(this, "BtControlPanel", 227, 2, 102, 20);
  BtControlPanel->setText(QStringLiteral("Control Panel"));
  Hint(BtControlPanel, QStringLiteral("Control Panel"));

  QLabel* gainCaption = Caption(this, QStringLiteral("Gain:"), 227, 37, true);
  SEGain = Make<TDecimalEdit>(this, "SEGain", 259, 34, 51, 20);
  SEGain->setRange(-40.0, 40.0);
  SEGain->setSingleStep(0.5);
  SEGain->setDecimals(2);
  SEGain->setValue(0.0);
  Hint(SEGain, QStringLiteral("Digital Gain\n(avoid using this, if possible!)"));
  QLabel* attenuationCaption = Caption(this, QStringLiteral("Attn.:"), 227, 61, true);
  SEAttn = Make<TDecimalEdit>(this, "SEAttn", 259, 58, 51, 20);
  SEAttn->setRange(-96.0, 0.0);
  SEAttn->setSingleStep(0.5);
  SEAttn->setDecimals(1);
  SEAttn->setValue(0.0);
  Hint(SEAttn, QStringLiteral("Digital Attenuation\n(avoid using this, if possible!)"));

  QLabel* latencyCaption = Caption(this, QStringLiteral("Add. Latency:"), 4, 85, true);
  SEAddLatency = Make<TIntegerEdit>(this, "SEAddLatency", 98, 82, 62, 20);
  // Negative values take off what a driver over-reports. The limits lie far
  // beyond any real delay (hours of samples) and keep the sum with the
  // driver's latencies within 32 bits.
  SEAddLatency->setRange(-kLatencyLimit, kLatencyLimit);
  SEAddLatency->setValue(0);
  // The units beside the fields: decibels, and samples for the latencies.
  Caption(this, QStringLiteral("dB"), SEGain->geometry().right() + 3, 37)
      ->setObjectName(QStringLiteral("LbGainUnit"));
  Caption(this, QStringLiteral("dB"), SEAttn->geometry().right() + 3, 61)
      ->setObjectName(QStringLiteral("LbAttnUnit"));
  Caption(this, QStringLiteral("samples"), SEAddLatency->geometry().right() + 3, 86)
      ->setObjectName(QStringLiteral("LbAddLatencyUnit"));
  QLabel* totalCaption = Caption(this, QStringLiteral("Total Latency:"), 208, 86, true);
  LbLatencySamples = Make<QLabel>(this, "LbLatencySamples", 298, 86, 36, 14);
  Hint(LbLatencySamples, QStringLiteral("Automatic Offset\nInput + Output + add. Latency"));

  QLabel* rateCaption = Caption(this, QStringLiteral("Samplerate:"), 4, 109, true);
  // Handed to the driver when the typing is done, not at every keystroke
  // ("48000" would otherwise try 4, 48, 480 and 4800 Hz on the way), and
  // clamped into the range first.
  SESampleRate = Make<TIntegerEdit>(this, "SESampleRate", 88, 106, 72, 20);
  SESampleRate->setRange(1, 384000);
  SESampleRate->setValue(44100);
  Hint(SESampleRate,
       QStringLiteral("Samplerate used for measurement\n(only 44100 is validated for sure)"));

  BtMeasure = Make<QPushButton>(this, "BtMeasure", 227, 106, 102, 20);
  BtMeasure->setText(QStringLiteral("Measure"));
  Hint(BtMeasure, QStringLiteral("Measure the round trip through the selected channels\n"
                                 "and use what the driver does not report as add. Latency"));
  BtMeasure->hide();

  for (QPushButton* button : {BtControlPanel, BtMeasure})
    button->setAutoDefault(false);

  FCalibration = new TInputCalibrationPanel(this, FSettings, 0, 130);
  FCalibration->ErrorBox = [this](const QString& Message) { ErrorBox(Message); };
  FCalibration->InfoBox = [this](const QString& Message) {
    QMessageBox::information(this, windowTitle(), Message);
  };

  // Captions clear of their fields in whatever face stands in for Verdana.
  FitCaption(deviceCaption, CBDrivers, 0);
  FitCaption(inputCaption, CBInput, 0);
  FitCaption(outputCaption, CBOutput, 0);
  FitCaption(gainCaption, SEGain, BtInputs->geometry().right() + 3);
  FitCaption(attenuationCaption, SEAttn, BtOutputs->geometry().right() + 3);
  FitCaption(latencyCaption, SEAddLatency, 0);
  FitCaption(totalCaption, LbLatencySamples, SEAddLatency->geometry().right() + 3);
  FitCaption(rateCaption, SESampleRate, 0);

  connect(CBDrivers, &QComboBox::currentIndexChanged, this, [this] { UserChangedDriver(); });
  connect(CBInput, &QComboBox::currentIndexChanged, this, [this] { CBChange(); });
  connect(CBOutput, &QComboBox::currentIndexChanged, this, [this] { CBChange(); });
  connect(BtControlPanel, &QPushButton::clicked, this, [this] { BtControlPanelClick(); });
  connect(BtMeasure, &QPushButton::clicked, this, [this] { BtMeasureClick(); });
  connect(SEGain, &QDoubleSpinBox::valueChanged, this, [this] { SEGainChange(); });
  connect(SEAttn, &QDoubleSpinBox::valueChanged, this, [this] { SEAttnChange(); });
  connect(SEAddLatency, &QSpinBox::valueChanged, this, [this] { SEAddLatencyChange(); });
  connect(SESampleRate, &QSpinBox::valueChanged, this, [this] { SESampleRateChange(); });
}

void TFmASIO::FormCreate() {
  {
    const QSignalBlocker blocker(CBDrivers);
    for (const std::string& name : FHost.DriverList())
      CBDrivers->addItem(QString::fromStdString(name));
    CBDrivers->setCurrentIndex(-1);
  }
  PlaceAt(FSettings.ReadInteger(kLayout, "Setup Left", kDefaultLeft),
          FSettings.ReadInteger(kLayout, "Setup Top", kDefaultTop));

  // Each value runs its control's handler; out-of-range values are clamped.
  SEAddLatency->setValue(FSettings.ReadInteger(kSetup, "Additionl Latency", 0));
  SEAttn->setValue(FSettings.ReadFloat(kSetup, "Output Attenuation", 0.0));
  SEGain->setValue(FSettings.ReadFloat(kSetup, "Input Gain", 0.0));

  // A first start takes the first driver, the simulated device, so that a
  // new user can measure at once; otherwise the stored one, if any.
  const bool firstStart = IsFirstStart(FSettings.Path());
  Select(CBDrivers, FSettings.ReadInteger(kSetup, "ASIO Driver", firstStart ? 0 : -1));
  CBDriversChange();
  // Told when the dialog is first shown: nothing is on the screen yet.
  FStartProblem = FDriverProblem;
  FDriverProblem.clear();
  Select(CBInput, FSettings.ReadInteger(kSetup, "Input Channel", CBInput->currentIndex()));
  Select(CBOutput, FSettings.ReadInteger(kSetup, "Output Channel", CBOutput->currentIndex()));
  BtInputs->SetChannels(ChannelNames(FHost.InputChannelDetails()), CBInput->currentIndex());
  BtInputs->SetExtra(TInputChannelsButton::ParseList(
      QString::fromStdString(FSettings.ReadString(kSetup, "Further Inputs", ""))));
  BtInputs->SetReference(FSettings.ReadInteger(kSetup, "Reference Input", -1));
  BtInputs->SetKeepReference(FSettings.ReadBool(kSetup, "Keep Reference", false));
  BtOutputs->SetChannels(ChannelNames(FHost.OutputChannelDetails()), CBOutput->currentIndex());
  BtOutputs->SetExtra(TInputChannelsButton::ParseList(
      QString::fromStdString(FSettings.ReadString(kSetup, "Further Outputs", ""))));
  // A list left without a selection hands no channel, and the host keeps the
  // one the driver change chose.
  CBChange();
  SEGainChange();
  SEAttnChange();
}

void TFmASIO::FormDestroy() {
  FSettings.WriteInteger(kLayout, "Setup Top", pos().y());
  FSettings.WriteInteger(kLayout, "Setup Left", pos().x());
  FSettings.WriteInteger(kSetup, "ASIO Driver", CBDrivers->currentIndex());
  FSettings.WriteInteger(kSetup, "Additionl Latency", SEAddLatency->value());
  FSettings.WriteFloat(kSetup, "Output Attenuation", SEAttn->value());
  FSettings.WriteFloat(kSetup, "Input Gain", SEGain->value());
  FSettings.WriteInteger(kSetup, "Input Channel", CBInput->currentIndex());
  FSettings.WriteInteger(kSetup, "Output Channel", CBOutput->currentIndex());
  FSettings.WriteString(kSetup, "Further Inputs",
                        TInputChannelsButton::ListText(BtInputs->Extra()).toStdString());
  FSettings.WriteInteger(kSetup, "Reference Input", BtInputs->Reference());
  FSettings.WriteBool(kSetup, "Keep Reference", BtInputs->KeepReference());
  FSettings.WriteString(kSetup, "Further Outputs",
                        TInputChannelsButton::ListText(BtOutputs->Extra()).toStdString());
}

void TFmASIO::PlaceAt(int Left, int Top) {
  const QRect wanted(Left, Top, width(), height());
  for (const QScreen* screen : QGuiApplication::screens())
    if (screen->availableGeometry().intersects(wanted)) {
      move(Left, Top);
      return;
    }
  // A modal dialog that no screen shows would hold the program.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

bool TFmASIO::DeviceSelected() const {
  return CBDrivers->currentIndex() >= 0 && CBInput->currentIndex() >= 0 &&
         CBOutput->currentIndex() >= 0;
}

std::string TFmASIO::DeviceProblem() const {
  if (DeviceSelected()) return {};
  if (!FLoadProblem.isEmpty() && CBDrivers->currentIndex() >= 0)
    return FLoadProblem.toStdString() + " Or choose another driver in \"ASIO Setup\".";
  if (CBDrivers->currentIndex() >= 0)
    return "The driver \"" + CBDrivers->currentText().toStdString() +
           "\" offers no input or no output: choose one in \"ASIO Setup\", or another driver.";
  return {};
}

void TFmASIO::ShowModal() {
  if (!FStartProblem.isEmpty())
    QMetaObject::invokeMethod(
        this,
        [this, problem = FStartProblem] {
          if (isVisible()) ErrorBox(problem);
        },
        Qt::QueuedConnection);
  FStartProblem.clear();
  exec();
}

std::vector<int32_t> TFmASIO::ExtraInputs() const {
  return BtInputs->Extra();
}

std::vector<int32_t> TFmASIO::ExtraOutputs() const {
  return BtOutputs->Extra();
}

int32_t TFmASIO::ReferenceInput() const {
  return BtInputs->Reference();
}

bool TFmASIO::KeepReference() const {
  return BtInputs->KeepReference();
}

void TFmASIO::SetRoundTripMeasurement(TRoundTripMeasurement Measurement) {
  FRoundTripMeasurement = std::move(Measurement);
  BtMeasure->setVisible(static_cast<bool>(FRoundTripMeasurement));
}

void TFmASIO::SetCalibratorRecorder(TCalibratorRecorder Recorder) {
  FCalibration->SetRecorder(std::move(Recorder));
}

TInputCalibration TFmASIO::InputCalibration(int32_t Input) const {
  if (CBDrivers->currentIndex() < 0) return {};
  return ReadInputCalibration(FSettings, CBDrivers->currentText().toStdString(), Input);
}

void TFmASIO::CBDriversChange() {
  if (CBDrivers->currentIndex() >= 0) {
    FHost.SetActive(false);
    FHost.SetDriverIndex(CBDrivers->currentIndex());
    // A driver that would not load leaves empty lists: say why.
    FDriverProblem = FHost.DriverLoaded() ? QString() : DriverProblem(FHost.DriverName());
    FLoadProblem = FDriverProblem;
    FillChannelLists();
    Select(CBInput, 0);
    Select(CBOutput, 0);
    // Another driver's inputs are others: the choice starts afresh.
    BtInputs->SetExtra({});
    BtInputs->SetReference(-1);
    BtOutputs->SetExtra({});
    if (FHost.OnReset) FHost.OnReset(&FHost);
  }
  CBChange();
}

void TFmASIO::UserChangedDriver() {
  CBDriversChange();
  if (!FDriverProblem.isEmpty()) ErrorBox(FDriverProblem);
  FDriverProblem.clear();
}

void TFmASIO::FillChannelLists() {
  struct TList {
    QComboBox* Box;
    const std::vector<ASIOChannelInfo>& Channels;
  };
  for (const TList& list : {TList{CBInput, FHost.InputChannelDetails()},
                            TList{CBOutput, FHost.OutputChannelDetails()}}) {
    const QSignalBlocker blocker(list.Box);
    list.Box->clear();
    for (const ASIOChannelInfo& channel : list.Channels)
      list.Box->addItem(ChannelName(channel));
  }
}

void TFmASIO::OfferReferences() {
  const int32_t inputs = CBInput->count();
  if (FHost.DriverName() != kSimulatedLoopbackName) {
    // Which input is wired from the output only the user knows.
    BtInputs->SetReferenceChoices({}, QStringLiteral("A reference needs a loop-back: an input "
                                                     "wired straight from the output"));
    return;
  }
  // The simulated device tells: an input is a reference when it hears the
  // chosen output (through its own channel of a room file of several).
  const TSimulatedLoopbackSettings& settings = SimulatedLoopbackSettings();
  const auto roomChannels = static_cast<int32_t>(settings.FurtherRoomChannels.size()) + 1;
  const int32_t output = CBOutput->currentIndex();
  std::vector<bool> possible(static_cast<std::size_t>(std::max(inputs, 0)), false);
  // The first output plays into one input per room channel; outputs past
  // the room's channels each into their own input; the others into none.
  for (int32_t i = 0; i < inputs; ++i)
    possible[static_cast<std::size_t>(i)] =
        output == 0 ? i < roomChannels : output >= roomChannels && i == output;
  BtInputs->SetReferenceChoices(possible,
                                QStringLiteral("A reference needs a loop-back; here, a room file "
                                               "of several channels (\"Control Panel\")"));
}

void TFmASIO::HostReloaded() {
  const int input = CBInput->currentIndex();
  const int output = CBOutput->currentIndex();
  FillChannelLists();
  Select(CBInput, input < CBInput->count() ? input : 0);
  Select(CBOutput, output < CBOutput->count() ? output : 0);
  CBChange();
}

void TFmASIO::CBChange() {
  // The host ignores a channel it does not have, and "none" (-1) is one.
  FHost.SetInputChannelOffset(static_cast<uint16_t>(CBInput->currentIndex()));
  BtInputs->SetChannels(ChannelNames(FHost.InputChannelDetails()), CBInput->currentIndex());
  FHost.SetOutputChannelOffset(static_cast<uint16_t>(CBOutput->currentIndex()));
  BtOutputs->SetChannels(ChannelNames(FHost.OutputChannelDetails()), CBOutput->currentIndex());
  FCalibration->SetInput(CBDrivers->currentIndex() >= 0 ? CBDrivers->currentText().toStdString()
                                                        : std::string(),
                         CBInput->currentIndex(), CBInput->currentText());
  OfferReferences();
  ShowTotalLatency();
}

void TFmASIO::ShowTotalLatency() {
  const int64_t total =
      int64_t{FHost.InputLatency()} + FHost.OutputLatency() + int64_t{FAdditionalLatency};
  // A negative reported latency counts as 0; the mark and its tip say so
  // and point to Measure.
  const QString warning = QString::fromStdString(FHost.LatencyWarning());
  LbLatencySamples->setText(QString::number(total) + (warning.isEmpty() ? "" : " (!)"));
  LbLatencySamples->setToolTip(warning);
}

void TFmASIO::BtControlPanelClick() {
  FHost.OpenControlPanel();
}

void TFmASIO::BtMeasureClick() {
  if (!FRoundTripMeasurement) return;
  int32_t extra = 0;
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  try {
    extra = FRoundTripMeasurement();
  } catch (const std::exception& error) {
    QApplication::restoreOverrideCursor();
    ErrorBox(QString::fromStdString(error.what()));
    return;
  }
  QApplication::restoreOverrideCursor();
  // The answer replaces what the user may have set on purpose: shown first,
  // and taken only when asked.
  const int64_t reported = int64_t{FHost.InputLatency()} + FHost.OutputLatency();
  const QString question =
      QStringLiteral("The round trip measures %1 samples; the driver reports %2 (input %3, output "
                     "%4).\n\nSet \"Add. Latency:\" to %5 samples (now %6)?")
          .arg(reported + extra)
          .arg(reported)
          .arg(FHost.InputLatency())
          .arg(FHost.OutputLatency())
          .arg(extra)
          .arg(SEAddLatency->value());
  if (QuestionBox(question)) SEAddLatency->setValue(extra);
}

void TFmASIO::SEGainChange() {
  FInputGainFactor = DecibelToAmplitude(static_cast<float>(SEGain->value()));
  FCalibration->SetInputGainFactor(FInputGainFactor);
}

void TFmASIO::SEAttnChange() {
  FOutputAttenuationFactor = DecibelToAmplitude(static_cast<float>(SEAttn->value()));
}

void TFmASIO::SEAddLatencyChange() {
  FAdditionalLatency = SEAddLatency->value();
  ShowTotalLatency();
}

void TFmASIO::SESampleRateChange() {
  FHost.SetSampleRate(SESampleRate->value());
}
