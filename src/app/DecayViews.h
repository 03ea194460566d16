#pragma once
// The Impulse Response page's time-frequency pictures of the response: the
// waterfall (cumulative spectral decay) and the spectrogram, with the
// defaults of "zezavo-cli waterfall" and "spectrogram", painted by the chart
// layer as "zezavo-cli plot --view waterfall|spectrogram" paints them, at
// the widget's size in the figure charts' text height.
//
// A room's response of seconds takes a while, so the analysis and the
// painting run on a worker thread (LatestJobWorker.h), asked for when the
// widget is visible and its response, view or size differ from the picture
// it holds. Until that picture arrives the widget shows the last one of the
// same response, or a blank plot with what it is drawing; a response that
// has none (silence) shows why.
//
// Threads: the window thread, but for the worker's job, which owns a chart
// of its own.
#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "app/LatestJobWorker.h"
#include "signal/SampleArrays.h"

enum class TDecayView : uint8_t { dvWaterfall, dvSpectrogram };

class TDecayViews : public QWidget {
public:
  explicit TDecayViews(QWidget* Parent = nullptr);
  ~TDecayViews() override;

  // A new response; Name goes into the legend.
  void SetResponse(TSingleArray Samples, double Rate, std::string Name);
  void ShowView(TDecayView View);
  TDecayView View() const { return FWanted.View; }

  // The picture shown is the one of the response, view and size asked for
  // (or there is no response to draw).
  bool Current() const;
  // A picture is being computed.
  bool Busy() const { return FWorker.Busy(); }
  // The picture shown (null while there is none) and the thread that
  // painted it.
  const QImage& Picture() const { return FShown.Image; }
  std::thread::id PaintedOn() const { return FShown.PaintedOn; }
  // Why no picture is shown (drawing, or the response's error); empty while
  // one is.
  QString Message() const;

protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void showEvent(QShowEvent* Event) override;

private:
  // What a picture shows: the response (by its number), the view, the size.
  struct TKey {
    uint64_t Response = 0;
    TDecayView View = TDecayView::dvWaterfall;
    QSize Size;
    bool operator==(const TKey&) const = default;
  };
  struct TJob {
    TKey Key;
    std::shared_ptr<const TSingleArray> Samples;
    double Rate = 0;
    std::string Name;
  };
  struct TPicture {
    TKey Key;
    QImage Image;
    std::string Error; // set when the response has no picture
    std::thread::id PaintedOn;
  };
  static TPicture Paint(const TJob& Job);
  // Asks for the wanted picture when it is visible and not yet shown.
  void Request();

  TKey FWanted, FAsked;
  std::shared_ptr<const TSingleArray> FSamples;
  double FRate = 0;
  std::string FName;
  TPicture FShown;
  TLatestJobWorker<TPicture> FWorker;
};
