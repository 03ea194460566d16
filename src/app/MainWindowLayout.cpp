// The controls of the main window: kinds, places, captions, hints, ranges and
// defaults, and the handlers they are bound to.
#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QIntValidator>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include "app/AnalysisPage.h"
#include "app/Anchors.h"
#include "app/FigureChart.h"
#include "app/FormControls.h"
#include "app/InterfaceStyle.h"
#include "app/MainWindow.h"
#include "app/NoiseLevelsTable.h"
#include "app/NumberEdits.h"
#include "app/ResponseTools.h"
#include "app/SweepRangeButton.h"
#include "measurement/Excitation.h"

namespace {
// The main window's client area.
constexpr int kWidth = 454, kHeight = 273;
// The largest excitation that may be typed into the size box, in samples.
constexpr int kMaximumTypedSize = 1 << 24;

QLabel* Label(QWidget* Parent, const char* Name, const QString& Text, int X, int Y) {
  QLabel* label = Caption(Parent, Text, X, Y - 1);
  label->setObjectName(QLatin1String(Name));
  return label;
}

QSpinBox* SpinEdit(QWidget* Parent, const char* Name, int X, int Y, int W, int Minimum, int Maximum,
                   int Value, const QString& HintText) {
  auto* edit = Make<TIntegerEdit>(Parent, Name, X, Y, W, 19);
  edit->setRange(Minimum, Maximum);
  edit->setValue(Value);
  Hint(edit, HintText);
  return edit;
}

QPushButton* Button(QWidget* Parent, const char* Name, const QString& Caption, int X, int Y, int W,
                    int H) {
  auto* button = Make<QPushButton>(Parent, Name, X, Y, W, H);
  button->setText(Caption);
  button->setFocusPolicy(Qt::TabFocus);
  return button;
}

const QString kFileButtonHint =
    QStringLiteral("Dialog for file operations\nyou can also select the resolution here...");
} // namespace

void TFmMain::FormCreate() {
  setObjectName(QStringLiteral("FmMain"));
  setWindowTitle(QStringLiteral("Zezavo"));
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint);
  // The specified size is the smallest; the charts and the text fields
  // grow with the window, the rest keeps its place (CreateAnchors).
  setMinimumSize(kWidth, kHeight);
  resize(kWidth, kHeight);
  setFont(InterfaceFont(11));
  InstallHintTiming();
  if (SupportsSeeThroughWindows()) {
    // The uncovered background shows what lies behind the window.
    setAttribute(Qt::WA_TranslucentBackground);
  } else {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ToQColor(kMainWindowColor));
    setPalette(palette);
    setAutoFillBackground(true);
  }
  setStyleSheet(FlatStyleSheet());

  CreateContainers();
  CreateOuterControls();
  CreateSettingsPage();
  CreateChartPages();
  CreateAnchors();

  // The engine's poll; it ends a measurement, so it also runs sooner when
  // the engine asks (PollEngine).
  FPollTimer = new QTimer(this);
  FPollTimer->setInterval(TMeasurementEngine::kPollInterval);
  connect(FPollTimer, &QTimer::timeout, this, [this] { PollEngine(); });

  FDragAreas = {PC,         PC->tabBar(), PC->findChild<QStackedWidget*>(),
                TSSettings, TSNoise,      TSTime,
                TSIR,       TSAnalysis,   GBExcitation,
                LbProgress};
  for (QWidget* area : FDragAreas) {
    area->setMouseTracking(true);
    area->installEventFilter(this);
  }
}

void TFmMain::CreateAnchors() {
  auto* anchors = new TAnchoredLayout(this, QSize(kWidth, kHeight));
  FAnchors = anchors;
  auto anchor = [anchors](uint8_t Anchors, std::initializer_list<QWidget*> Widgets) {
    for (QWidget* widget : Widgets)
      anchors->Anchor(widget, Anchors);
  };
  // Measured in the window's font before their places are taken as designed.
  FResponseTools->FitControls();
  TSAnalysis->FitBandLists();
  anchor(kAnchorAll,
         {PC, GBExcitation, FACSweep->Widget(), FACNF->Widget(), FACTime->Widget(), FACIR->Widget(),
          &FResponseTools->Figure(), &FResponseTools->DecayViews(), FNoiseLevels});
  for (QWidget* content : TSAnalysis->Contents())
    anchor(kAnchorAll, {content});
  for (QWidget* control : TSAnalysis->ButtonRow() + FResponseTools->Controls())
    anchor(akLeft | akBottom, {control});
  anchor(akLeft | akRight | akBottom, {PB, LbProgress, FE_Gear, FE_Result});
  anchor(akRight | akTop, {BtHelp, BtMinimize, BtExit, BtExFile});
  anchor(akLeft | akRight | akTop, {EdExFile});
  anchor(akRight | akBottom, {BtGear, BtASIO, BtSelect, BtGo});
  anchor(akRight | akTop, {CBIRChannel, CBIROutput});
  // Below the excitation: the rows keep their place at the bottom.
  for (QWidget* child : TSSettings->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child != GBExcitation && child != FE_Gear && child != FE_Result && child != BtGear &&
        child != BtASIO && child != BtSelect && child != BtGo)
      anchor(akLeft | akBottom, {child});
  for (QWidget* page : {TSNoise, TSTime, TSIR})
    for (QRadioButton* button : page->findChildren<QRadioButton*>())
      anchor(akLeft | akBottom, {button});
}

void TFmMain::CreateContainers() {
  struct TTimeSetup {
    TTimeDomain& Domain;
    const char* Name;
    TColor Color;
    bool Visible;
  };
  const TTimeSetup times[] = {{FSweepTime, "Sweep", 0x0000FF, true},
                              {FTimeDomain, "Time", 0xFF0000, false},
                              {FNoiseFloorTime, "Noisefloor", 0x0000FF, false},
                              {FIRTime, "IR", 0xFF00FF, false}};
  for (const TTimeSetup& t : times) {
    t.Domain.SetMaximumTime(8192);
    TTimeDomainChannel& channel = t.Domain.Channels().Add();
    channel.SetDisplayName(t.Name);
    channel.SetColor(t.Color);
    channel.SetVisible(t.Visible);
  }
  struct TFrequencySetup {
    TFrequencyDomain& Domain;
    const char* Name;
    uint32_t FFTSize;
  };
  const TFrequencySetup frequencies[] = {{FNoiseFloorFreq, "NoiseFloor", 0}, {FIRFreq, "IR", 8192}};
  for (const TFrequencySetup& f : frequencies) {
    f.Domain.SetFFTSize(f.FFTSize);
    TFrequencyDomainChannel& channel = f.Domain.Channels().Add();
    channel.SetDisplayName(f.Name);
    channel.SetColor(0x0000FF);
  }
}

void TFmMain::CreateOuterControls() {
  PC = Make<QTabWidget>(this, "PC", 0, 0, 453, 254);
  PC->setFocusPolicy(Qt::NoFocus);
  PC->tabBar()->setExpanding(false);

  PB = Make<QProgressBar>(this, "PB", 0, 257, 453, 16);
  PB->setRange(0, 100);
  PB->setValue(0);
  PB->setTextVisible(false);
  LbProgress = Make<QLabel>(this, "LbProgress", 1, 258, 451, 14);
  LbProgress->setAlignment(Qt::AlignCenter);
  Hint(LbProgress, QStringLiteral("Process- and statusbar"));

  const QFont bold = InterfaceFont(11, true);
  BtHelp = Button(this, "BtHelp", QStringLiteral("?"), 404, 3, 15, 15);
  BtMinimize = Button(this, "BtMinimize", QStringLiteral("_"), 421, 3, 15, 15);
  BtExit = Button(this, "BtExit", QStringLiteral("X"), 438, 3, 15, 15);
  for (QPushButton* button : {BtHelp, BtMinimize, BtExit}) {
    button->setFont(bold);
    button->raise();
  }
  connect(BtHelp, &QPushButton::clicked, this, [this] { BtHelpClick(); });
  connect(BtMinimize, &QPushButton::clicked, this, [this] { BtMinimizeClick(); });
  connect(BtExit, &QPushButton::clicked, this, [this] { BtExitClick(); });
}

void TFmMain::CreateSettingsPage() {
  TSSettings = new QWidget;
  TSSettings->setObjectName(QStringLiteral("TSSettings"));
  TSSettings->setAttribute(Qt::WA_StyledBackground);
  PC->addTab(TSSettings, QStringLiteral("Settings"));

  GBExcitation = Make<QGroupBox>(TSSettings, "GBExcitation", 3, 3, 439, 118);
  GBExcitation->setTitle(QStringLiteral("Excitation Signal"));
  LbType = Label(GBExcitation, "LbType", QStringLiteral("Type:"), 20, 19);
  CBType = Make<QComboBox>(GBExcitation, "CBType", 56, 15, 105, 21);
  for (int type = 0; type < kExcitationTypeCount; ++type)
    CBType->addItem(QString::fromUtf8(ExcitationTypeCaption(static_cast<TExcitationType>(type))));
  CBType->setCurrentIndex(0);
  BtSweepRange = new TSweepRangeButton(GBExcitation, CBType, FSettings);
  BtSweepRange->setGeometry(CBType->geometry().right() + 4, 15, 62, 21);
  BtSweepRange->SampleRate = [this] { return HostSampleRate(); };
  BtSweepRange->Length = [this] { return FSweepTime.MaximumTime(); };
  BtSweepRange->OnChanged = [this] { Guarded([this] { CBSizeChange(); }); };
  LbSweep = Label(GBExcitation, "LbSweep", QStringLiteral("Size:"), 242, 19);
  CBSize = Make<QComboBox>(GBExcitation, "CBSize", 279, 15, 71, 21);
  CBSize->setEditable(true);
  CBSize->setInsertPolicy(QComboBox::NoInsert);
  for (int size = 512; size <= 524288; size *= 2)
    CBSize->addItem(QString::number(size));
  CBSize->setCurrentIndex(-1);
  CBSize->lineEdit()->setValidator(new TWholeNumberValidator(
      CBSize, QStringLiteral("a whole number of samples from 1 to %1").arg(kMaximumTypedSize)));
  Hint(CBSize, QStringLiteral("Select the size in samples of the excitation signal"));
  LbSamples = Label(GBExcitation, "LbSamples", QStringLiteral("samples"), 354, 19);
  LbExFile = Label(GBExcitation, "LbExFile", QStringLiteral("File:"), 204, 19);
  EdExFile = Make<QLineEdit>(GBExcitation, "EdExFile", 234, 16, 201, 19);
  EdExFile->setTextMargins(0, 0, 16, 0);
  Hint(EdExFile, QStringLiteral("Excitation Signal"));
  BtExFile = Button(GBExcitation, "BtExFile", QStringLiteral("..."), 417, 18, 16, 15);
  Hint(BtExFile, kFileButtonHint);
  for (QWidget* hidden : {static_cast<QWidget*>(LbExFile), static_cast<QWidget*>(EdExFile),
                          static_cast<QWidget*>(BtExFile)})
    hidden->hide();

  TWindowChartSetup sweepChart;
  sweepChart.YStep = 0.5;
  sweepChart.AutoYStep = false;
  sweepChart.ShadowColors = true;
  FACSweep = CreateWindowChart(sweepChart, GBExcitation);
  FACSweep->Widget()->setObjectName(QStringLiteral("ACSweep"));
  FACSweep->Widget()->setGeometry(3, 38, 430, 78);
  FACSweep->SetTimeDomain(&FSweepTime);
  FACSweep->SetFrequencyDomain(&FSweepFreq);
  FACSweep->OnDblClick = [this] { ACSweepDblClick(); };

  QLabel* noiseCaption =
      Label(TSSettings, "LbNoiseFloor", QStringLiteral("Noise Floor Check:"), 2, 128);
  SENoiseFloor = SpinEdit(TSSettings, "SENoiseFloor", 112, 125, 25, 0, 9, 2,
                          QStringLiteral("noise floor measurement time\n"
                                         "select 0 to skip noise floor measurement"));
  QLabel* noiseUnit = Label(TSSettings, "Lb_s2", QStringLiteral("s"), 138, 128);
  QLabel* lengthCaption =
      Label(TSSettings, "LbMaxLength", QStringLiteral("Max. Length:"), 182, 128);
  SEMaxLength = SpinEdit(TSSettings, "SEMaxLength", 258, 125, 35, 0, 99, 20,
                         QStringLiteral("Measurement will stop if level is below noisefloor or "
                                        "the maximum size is exceeded"));
  QLabel* lengthUnit = Label(TSSettings, "Lb_s1", QStringLiteral("s"), 296, 128);
  QLabel* repetitionsCaption =
      Label(TSSettings, "LbRepititions", QStringLiteral("Repititions:"), 333, 128);
  SEReps = SpinEdit(TSSettings, "SEReps", 398, 125, 41, 1, 99, 1,
                    QStringLiteral("number of repetitions\nthis feature reduces measurement noise "
                                   "by 6dB/repetition. But it only work with good soundcards. "
                                   "Internal samplerate conversion will fail!"));

  CBUseDeConv = Make<QCheckBox>(TSSettings, "CBUseDeConv", 0, 148, 163, 17);
  CBUseDeConv->setText(QStringLiteral("Use Build-In Deconvolver"));
  CBUseDeConv->setChecked(true);
  CBNormalize = Make<QCheckBox>(TSSettings, "CBNormalize", 169, 148, 148, 17);
  CBNormalize->setText(QStringLiteral("Normalize to -0.1 dbFS"));
  CBNormalize->setChecked(true);
  CPMinimumPhase = Make<QCheckBox>(TSSettings, "CPMinimumPhase", 321, 148, 120, 17);
  CPMinimumPhase->setText(QStringLiteral("Minimum Phase Transform"));
  CPMinimumPhase->setChecked(false);
  CPMinimumPhase->setEnabled(false);
  CPMinimumPhase->hide();
  // Where the face in use is wider than Verdana, the boxes grow to show
  // their whole caption.
  for (QCheckBox* box : {CBUseDeConv, CBNormalize})
    box->resize(std::max(box->width(), box->sizeHint().width()), box->height());
  // Beside the check boxes, where the hidden minimum-phase box would be: the
  // harmonic responses a log or sync sweep keeps (the finish step's).
  LbHarmonics = Label(TSSettings, "LbHarmonics", QStringLiteral("Harmonics:"), 333, 150);
  SEHarmonics = SpinEdit(TSSettings, "SEHarmonics", 413, 147, 28, 0, 9, 0,
                         QStringLiteral("harmonic responses H2 ... H9 to keep besides the "
                                        "impulse response\nlog and sync sweeps only; select 0 "
                                        "to keep none"));

  QLabel* gearCaption = Label(TSSettings, "LbGear", QStringLiteral("Gear:"), 2, 170);
  FE_Gear = Make<QLineEdit>(TSSettings, "FE_Gear", 37, 168, 308, 19);
  FE_Gear->setTextMargins(0, 0, 18, 0);
  Hint(FE_Gear, QStringLiteral("Select an IR of the measurement gear\nthis might be buggy"));
  BtGear = Button(TSSettings, "BtGear", QStringLiteral("..."), 328, 170, 15, 15);
  Hint(BtGear, kFileButtonHint);
  BtASIO = Button(TSSettings, "BtASIO", QStringLiteral("ASIO Setup"), 352, 168, 89, 19);
  BtASIO->setFont(InterfaceFont(13, true));
  Hint(BtASIO, QStringLiteral("Start Impulse Response Measurement"));

  QLabel* resultCaption = Label(TSSettings, "LbResult", QStringLiteral("Save to:"), 2, 203);
  FE_Result = Make<QLineEdit>(TSSettings, "FE_Result", 56, 200, 289, 19);
  FE_Result->setTextMargins(0, 0, 18, 0);
  Hint(FE_Result, QStringLiteral("Impulse Response Filename\n"
                                 "you can use the wildcard '?' for autoincrement"));
  BtSelect = Button(TSSettings, "BtSelect", QStringLiteral("..."), 328, 202, 15, 15);
  Hint(BtSelect, kFileButtonHint);
  BtGo = Button(TSSettings, "BtGo", QStringLiteral("Start >>"), 352, 197, 89, 24);
  BtGo->setFont(InterfaceFont(13, true));
  BtGo->setEnabled(false);
  Hint(BtGo, QStringLiteral("Start Impulse Response Measurement"));

  // Captions clear of their fields in whatever face stands in for Verdana.
  FitCaption(LbType, CBType, 2);
  FitCaption(LbSweep, CBSize, BtSweepRange->geometry().right() + 4);
  FitCaption(LbExFile, EdExFile, CBType->geometry().right() + 4);
  FitCaption(noiseCaption, SENoiseFloor, 0);
  FitCaption(lengthCaption, SEMaxLength, noiseUnit->geometry().right() + 4);
  FitCaption(repetitionsCaption, SEReps, lengthUnit->geometry().right() + 4);
  FitCaption(LbHarmonics, SEHarmonics, CBNormalize->geometry().right() + 4);
  FitCaption(gearCaption, FE_Gear, 0);
  FitCaption(resultCaption, FE_Result, 0);

  connect(CBType, &QComboBox::currentIndexChanged, this,
          [this] { Guarded([this] { CBSizeChange(); }); });
  // A size picked from the list applies at once; a typed one when the
  // typing ends (Enter or leaving the field), not at every keystroke.
  connect(CBSize, &QComboBox::currentIndexChanged, this,
          [this] { Guarded([this] { CBSizeChange(); }); });
  connect(CBSize->lineEdit(), &QLineEdit::editingFinished, this, [this] {
    if (CBSize->currentText() != FAppliedSize) Guarded([this] { CBSizeChange(); });
  });
  connect(EdExFile, &QLineEdit::textChanged, this, [this] { EdExFileChange(); });
  connect(BtExFile, &QPushButton::clicked, this, [this] { Guarded([this] { BtExFileClick(); }); });
  connect(SEReps, &QSpinBox::valueChanged, this, [this] { Guarded([this] { SERepsChange(); }); });
  connect(SEHarmonics, &QSpinBox::valueChanged, this,
          [this](int Value) { FSettings.WriteInteger("Program", "Harmonics", Value); });
  connect(FE_Gear, &QLineEdit::textChanged, this, [this] { FE_GearChange(); });
  connect(BtGear, &QPushButton::clicked, this, [this] { Guarded([this] { BtGearClick(); }); });
  connect(BtASIO, &QPushButton::clicked, this, [this] { Guarded([this] { BtASIOClick(); }); });
  connect(FE_Result, &QLineEdit::textChanged, this, [this] { FE_ResultChange(); });
  connect(BtSelect, &QPushButton::clicked, this, [this] { Guarded([this] { BtSelectClick(); }); });
  connect(BtGo, &QPushButton::clicked, this, [this] { Guarded([this] { BtGoClick(); }); });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setObjectName(QStringLiteral("StopShortcut"));
  // A key held since before the take (its repeats) does not stop it.
  escape->setAutoRepeat(false);
  connect(escape, &QShortcut::activated, this, [this] {
    if (FMeasuring) Guarded([this] { StopClick(); });
  });
}

QWidget*
TFmMain::CreateChartPage(const QString& Caption, const char* Name, const TWindowChartSetup& Setup,
                         std::unique_ptr<IWindowChart>& Chart,
                         std::initializer_list<std::pair<const char*, const char*>> Buttons) {
  auto* page = new QWidget;
  page->setObjectName(QLatin1String(Name));
  page->setAttribute(Qt::WA_StyledBackground);
  PC->addTab(page, Caption);
  Chart = CreateWindowChart(Setup, page);
  // The page's whole width (inside the page control's border), down to the
  // view buttons.
  Chart->Widget()->setGeometry(0, 0, PC->width() - 2, 208);
  int x = 4;
  for (const auto& [name, caption] : Buttons) {
    auto* button = new QRadioButton(QLatin1String(caption), page);
    button->setObjectName(QLatin1String(name));
    button->adjustSize();
    button->move(x, 210);
    x += button->width() + 12;
  }
  page->findChild<QRadioButton*>(QLatin1String(Buttons.begin()->first))->setChecked(true);
  return page;
}

void TFmMain::CreateChartPages() {
  TWindowChartSetup noiseChart;
  noiseChart.ShadowColors = true;
  TWindowChartSetup irChart;
  irChart.LowestFrequency = 0.01;
  TSNoise = CreateChartPage(QStringLiteral("Noisefloor"), "TSNoise", noiseChart, FACNF,
                            {{"RbNFTime", "Time"},
                             {"RbNFPower", "Power"},
                             {"RbNFMagnitude", "Magnitude"},
                             {"RbNFPhase", "Phase"},
                             {"RbNFLevels", "Levels"}});
  FACNF->Widget()->setObjectName(QStringLiteral("ACNF"));
  FNoiseLevels = new TNoiseLevelsTable(TSNoise, FACNF->Widget(),
                                       TSNoise->findChild<QRadioButton*>("RbNFLevels"));
  FACNF->SetTimeDomain(&FNoiseFloorTime);
  FACNF->SetFrequencyDomain(&FNoiseFloorFreq);

  TSTime = CreateChartPage(QStringLiteral("Time Signal"), "TSTime", TWindowChartSetup{}, FACTime,
                           {{"RBTime", "Time"}, {"RBPower", "Power"}});
  FACTime->Widget()->setObjectName(QStringLiteral("ACTime"));
  // The live charts follow the recording and the noise floor as they grow.
  FACTime->SetFollowsGrowth(true);
  FACNF->SetFollowsGrowth(true);
  FACTime->SetTimeDomain(&FTimeDomain);

  TSIR = CreateChartPage(QStringLiteral("Impulse Response"), "TSIR", irChart, FACIR,
                         {{"RBIRTime", "Time"},
                          {"RBIRPower", "Power"},
                          {"RBIRMagnitude", "Magnitude"},
                          {"RBPhase", "Phase"}});
  FACIR->Widget()->setObjectName(QStringLiteral("ACIR"));
  FACIR->SetTimeDomain(&FIRTime);
  FACIR->SetFrequencyDomain(&FIRFreq);
  // Files dropped together show with their average.
  FACIR->AcceptFileDrops([this](const std::vector<std::string>& FileNames) {
    Guarded([&] {
      if (FileNames.size() > 1)
        LoadAveragedResponseFiles(FileNames);
      else
        LoadResponseFile(FileNames.front());
    });
  });
  // The smoothing, phase and export tools after the view buttons.
  int toolsX = 0;
  for (QRadioButton* button : TSIR->findChildren<QRadioButton*>())
    toolsX = std::max(toolsX, button->geometry().right() + 10);
  FResponseTools = new TResponseTools(TSIR, FACIR->Widget(), toolsX);
  FResponseTools->ErrorBox = [this](const QString& Message) { ErrorBox(Message); };
  // Over the chart's top right corner (the row below is full with the
  // tools), shown for a response of several channels only.
  CBIRChannel = Make<QComboBox>(TSIR, "CBIRChannel", PC->width() - 2 - 152, 1, 150, 19);
  FIRChannelRight = CBIRChannel->geometry().right() + 1;
  CBIRChannel->hide();
  Hint(CBIRChannel, QStringLiteral("The input whose response the smoothed and phase views\n"
                                   "and the Analysis page show"));
  connect(CBIRChannel, &QComboBox::currentIndexChanged, this,
          [this] { Guarded([this] { ShowCurrentResponse(); }); });
  CreateOutputChooser();

  TSAnalysis = new TAnalysisPage(PC->width() - 2);
  PC->addTab(TSAnalysis, QStringLiteral("Analysis"));

  // The view buttons; the magnitude views compute their spectrum first.
  struct TViewButton {
    const char* Name;
    IWindowChart* Chart;
    TChartView View;
  };
  const TViewButton views[] = {
      {"RbNFTime", FACNF.get(), TChartView::cvTime},
      {"RbNFPower", FACNF.get(), TChartView::cvPower},
      {"RBTime", FACTime.get(), TChartView::cvTime},
      {"RBPower", FACTime.get(), TChartView::cvPower},
      {"RBIRTime", FACIR.get(), TChartView::cvTime},
      {"RBIRPower", FACIR.get(), TChartView::cvPower},
  };
  for (const TViewButton& view : views)
    connect(findChild<QRadioButton*>(QLatin1String(view.Name)), &QRadioButton::clicked, this,
            [chart = view.Chart, v = view.View] { chart->ShowView(v); });
  // The Impulse Response page's tools follow its view.
  for (const auto& [name, view] :
       {std::pair{"RBIRTime", TChartView::cvTime}, std::pair{"RBIRPower", TChartView::cvPower},
        std::pair{"RBIRMagnitude", TChartView::cvMagnitude},
        std::pair{"RBPhase", TChartView::cvPhase}})
    connect(findChild<QRadioButton*>(QLatin1String(name)), &QRadioButton::clicked, this,
            [this, v = view] { FResponseTools->ShowView(v); });
  // The spectrum views compute their spectrum when it is stale.
  const struct {
    const char* Name;
    TSpectrumPage& Page;
    TChartView View;
  } spectra[] = {{"RbNFMagnitude", FNoiseSpectrum, TChartView::cvMagnitude},
                 {"RbNFPhase", FNoiseSpectrum, TChartView::cvPhase},
                 {"RBIRMagnitude", FIRSpectrum, TChartView::cvMagnitude},
                 {"RBPhase", FIRSpectrum, TChartView::cvPhase}};
  for (const auto& spectrum : spectra)
    connect(findChild<QRadioButton*>(QLatin1String(spectrum.Name)), &QRadioButton::clicked, this,
            [this, page = &spectrum.Page, view = spectrum.View] {
              Guarded([this, page, view] { ShowSpectrumView(*page, view); });
            });
}
