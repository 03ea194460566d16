// The main window's STIPA take (the signal at its own length, recorded
// rather than deconvolved, the recording handed to the Analysis page) and
// the saved result's record for the page's STI.
#include <QComboBox>
#include <QFileInfo>

#include <algorithm>

#include "app/AnalysisPage.h"
#include "app/MainWindow.h"
#include "measurement/Excitation.h"

bool TFmMain::IsStipa() const {
  return CBType->currentIndex() == static_cast<int>(TExcitationType::etStipa);
}

void TFmMain::RecordingSaved(const TFinishInput& Input) {
  const std::string file = FResultFile ? FResultFile->FileName : std::string();
  // The response was shown before it was saved: its record (the noise
  // floor) is there now. The first channel's, whose noise floor it holds.
  if (Input.Deconvolved) {
    if (!file.empty() && CBIRChannel->currentIndex() <= 0) TSAnalysis->UseRecordOf(file);
    return;
  }
  if (!IsStipa() || Input.Recording.Channels().Count() < 1) return;
  const TSingleArray& data = Input.Recording.Channels().Items(0).ChannelData;
  const auto length =
      std::min<TFrame>(Input.Recording.MaximumTime(), static_cast<TFrame>(data.size()));
  const double rate = Input.Take ? Input.Take->SampleRate : HostSampleRate();
  TSAnalysis->ShowResponse(TSingleArray(data.begin(), data.begin() + length), rate,
                           QFileInfo(QString::fromStdString(file)).fileName(), file,
                           FSweepTime.MaximumTime());
}
