// The main window's STIPA take: the signal at its own length, recorded
// rather than deconvolved, the recording handed to the Analysis page.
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
  if (Input.Deconvolved || !IsStipa() || Input.Recording.Channels().Count() < 1) return;
  const TSingleArray& data = Input.Recording.Channels().Items(0).ChannelData;
  const auto length =
      std::min<TFrame>(Input.Recording.MaximumTime(), static_cast<TFrame>(data.size()));
  const std::string file = FResultFile ? FResultFile->FileName : std::string();
  const double rate = Input.Take ? Input.Take->SampleRate : HostSampleRate();
  TSAnalysis->ShowResponse(TSingleArray(data.begin(), data.begin() + length), rate,
                           QFileInfo(QString::fromStdString(file)).fileName(), file,
                           FSweepTime.MaximumTime());
}
