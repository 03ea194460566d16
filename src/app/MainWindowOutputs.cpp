// The main window's run of several outputs: the output list's output, then
// the device dialog's further ones, a take each (measurement/OutputsRun.h),
// their results scaled by one factor and saved as NAME-o<output>; the
// Impulse Response page then shows the last output's response, and the list
// beside the channel list chooses the output shown.
#include <QComboBox>
#include <QLineEdit>

#include "app/Anchors.h"
#include "app/ComboWidth.h"
#include "app/FormControls.h"
#include "app/MainWindow.h"
#include "measurement/ContainerChannels.h"
#include "measurement/HostSetup.h"

void TFmMain::CreateOutputChooser() {
  // Over the chart's top right, left of the channel list (PlaceOutputChooser).
  CBIROutput = new QComboBox(CBIRChannel->parentWidget());
  CBIROutput->setObjectName(QStringLiteral("CBIROutput"));
  CBIROutput->setGeometry(FIRChannelRight - 152 - 4 - 110, 1, 110, CBIRChannel->height());
  CBIROutput->setFont(CBIRChannel->font());
  CBIROutput->hide();
  Hint(CBIROutput, QStringLiteral("The output whose response the charts and the Analysis\n"
                                  "page show, of a run of several outputs"));
  connect(CBIROutput, &QComboBox::currentIndexChanged, this,
          [this](int Index) { Guarded([this, Index] { ShowOutputResult(Index); }); });
}

bool TFmMain::BeginOutputsRun(const TMeasurementRequest& Request) {
  FOutputsRun.reset();
  FOutputsFailed = false;
  const std::vector<int32_t> further = FDevice ? FDevice->ExtraOutputs() : std::vector<int32_t>();
  if (further.empty() || !FASIOHost) return false;
  TOutputsRequest request;
  request.Outputs.push_back(FHost.OutputChannelOffset());
  for (int32_t output : further)
    if (output != request.Outputs.front()) request.Outputs.push_back(output);
  for (const ASIOChannelInfo& channel : FASIOHost->OutputChannelDetails())
    request.OutputNames.push_back(ChannelName(channel));
  // The results are NAME-o<output>, one number behind "?" for all.
  if (Request.Finish.Result && !Request.Finish.Result->FileName.empty())
    FOutputNames =
        std::make_unique<TOutputNamesReservation>(Request.Finish.Result->FileName, request.Outputs);
  FOutputsOptions = Request.Finish;
  FRun->Configure(Request);
  FOutputsRun = std::make_unique<TOutputsRun>(FRun->Engine(), FTimeDomain, request);
  FOutputsTake = 0;
  // The takes only record; the run deconvolves and saves once all are in.
  FRun->Engine().SetFinishStep(nullptr);
  FOutputsRun->PrepareTake(0);
  return true;
}

void TFmMain::EndOutputsRun() {
  FOutputsRun.reset();
  FOutputNames.reset();
  FRun->SetFinishStep(FKeepingFinishStep.get());
}

void TFmMain::ContinueOutputsRun() {
  if (!FOutputsRun) return;
  if (FOutputsFailed) {
    EndOutputsRun();
    RunStateChanged(false);
    return;
  }
  FOutputsRun->KeepTake(FOutputsTake);
  const std::vector<int32_t> outputs = FOutputsRun->Request().Outputs;
  if (++FOutputsTake < FOutputsRun->Takes()) {
    FOutputsRun->PrepareTake(FOutputsTake);
    try {
      FRun->Engine().StartMeasurement();
    } catch (const std::exception& failure) {
      EndOutputsRun();
      RunStateChanged(false);
      ReportError(failure.what(), {});
    }
    return;
  }
  const std::vector<std::string> names =
      FOutputNames ? FOutputNames->FileNames() : std::vector<std::string>(outputs.size());
  const TFinishOptions& options = FOutputsOptions;
  FOutputResults.clear();
  try {
    FOutputResults = FOutputsRun->Finish(options, names, FIRTime, *this);
  } catch (const std::exception& failure) {
    ReportError(failure.what(), {});
  }
  EndOutputsRun();
  {
    const QSignalBlocker blocker(CBIROutput);
    CBIROutput->clear();
    for (const TOutputResult& result : FOutputResults)
      CBIROutput->addItem(QStringLiteral("output %1").arg(result.Output));
    CBIROutput->setCurrentIndex(CBIROutput->count() - 1);
  }
  PlaceOutputChooser();
  RunStateChanged(false);
}

void TFmMain::PlaceOutputChooser() {
  // Left of the channel list, as wide as its longest entry.
  int right = FIRChannelRight;
  if (!CBIRChannel->isHidden())
    right -= std::min(ComboWidthFor(CBIRChannel), FIRChannelRight - 4) + 4;
  const int width = ComboWidthFor(CBIROutput);
  if (FAnchors)
    FAnchors->SetDesignGeometry(CBIROutput, QRect(right - width, 1, width, CBIROutput->height()));
  CBIROutput->setVisible(CBIROutput->count() > 1);
  CBIROutput->raise();
}

void TFmMain::ShowOutputResult(int Index) {
  if (Index < 0 || static_cast<std::size_t>(Index) >= FOutputResults.size()) return;
  const std::vector<TSingleArray>& response =
      FOutputResults[static_cast<std::size_t>(Index)].Response;
  MatchChannelCount(FIRTime, static_cast<int32_t>(response.size()));
  FIRTime.SetMaximumTime(response.empty() ? 0 : Length(response.front()));
  for (std::size_t c = 0; c < response.size(); ++c)
    std::copy(response[c].begin(), response[c].end(),
              FIRTime.Channels().Items(static_cast<int32_t>(c)).ChannelData.begin());
  ResponseChanged();
  PlaceOutputChooser();
}
