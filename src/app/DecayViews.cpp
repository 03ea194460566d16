#include "app/DecayViews.h"

#include <QPainter>

#include <algorithm>
#include <exception>
#include <utility>

#include "analysis/SpectralDecay.h"
#include "analysis/Spectrogram.h"
#include "app/FigureChart.h"
#include "chart/AudioChart.h"
#include "chart/figures/FigureRendering.h"
#include "figures/SpectrogramFigure.h"
#include "figures/WaterfallFigure.h"

namespace {
// The axes' arithmetic needs a plot of a few pixels at least.
constexpr int kSmallestSide = 16;
} // namespace

TDecayViews::TDecayViews(QWidget* Parent) : QWidget(Parent) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  FWorker.Finished = [this](const TPicture& Picture) {
    FShown = Picture;
    update();
  };
}

TDecayViews::~TDecayViews() = default;

void TDecayViews::SetResponse(TSingleArray Samples, double Rate, std::string Name) {
  FSamples = std::make_shared<const TSingleArray>(std::move(Samples));
  FRate = Rate;
  FName = std::move(Name);
  ++FWanted.Response;
  Request();
  update();
}

void TDecayViews::ShowView(TDecayView View) {
  FWanted.View = View;
  Request();
  update();
}

bool TDecayViews::Current() const {
  return !FSamples || (FShown.Key == FWanted && !FWorker.Busy());
}

QString TDecayViews::Message() const {
  if (!FSamples)
    return QStringLiteral("No impulse response yet: measure one, or drop a file onto the chart.");
  if (FShown.Key == FWanted && !FShown.Error.empty()) return QString::fromStdString(FShown.Error);
  if (Current()) return {};
  return FWanted.View == TDecayView::dvWaterfall ? QStringLiteral("Drawing the waterfall…")
                                                 : QStringLiteral("Drawing the spectrogram…");
}

void TDecayViews::Request() {
  FWanted.Size = QSize(std::max(width(), kSmallestSide), std::max(height(), kSmallestSide));
  if (!isVisible() || !FSamples || FAsked == FWanted) return;
  FAsked = FWanted;
  FWorker.Start([Job = TJob{FWanted, FSamples, FRate, FName}] { return Paint(Job); });
}

TDecayViews::TPicture TDecayViews::Paint(const TJob& Job) {
  TPicture picture{Job.Key, {}, {}, std::this_thread::get_id()};
  try {
    const TPlotFigure figure =
        Job.Key.View == TDecayView::dvWaterfall
            ? WaterfallFigure(ComputeSpectralDecay(*Job.Samples, Job.Rate, {}), Job.Name)
            : SpectrogramFigure(ComputeSpectrogram(*Job.Samples, Job.Rate, {}), Job.Name);
    const TPaintedFigure painted = PaintFigurePicture(
        figure, {Job.Key.Size.width(), Job.Key.Size.height()}, kFigureChartFontHeight);
    picture.Image = painted.Chart->Buffer().Image().copy();
  } catch (const std::exception& error) {
    picture.Error = error.what();
  }
  return picture;
}

void TDecayViews::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // A picture of the response shown, stretched while one of this size comes.
  if (FSamples && FShown.Key.Response == FWanted.Response && FShown.Key.View == FWanted.View &&
      !FShown.Image.isNull()) {
    if (FShown.Key.Size == size())
      painter.drawImage(0, 0, FShown.Image);
    else
      painter.drawImage(rect(), FShown.Image);
    return;
  }
  painter.fillRect(rect(), Qt::white);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, Message());
}

void TDecayViews::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  Request();
}

void TDecayViews::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  Request();
}
