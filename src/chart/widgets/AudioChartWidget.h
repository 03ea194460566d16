#pragma once
// The chart control on the screen: a TAudioChart shown in a widget, driven
// by the mouse through TChartInteraction, with a drop-files object for
// files dragged onto it.
//
// The widget repaints the chart's display buffer when the chart asks for
// it (OnInvalidate) and shows Buffer(). Changes that the containers report
// from the audio thread are applied by Refresh, which a ~30 Hz timer runs
// while the widget is visible, and before every repaint.
//
// Files: with AcceptFiles the widget takes drops of local files and folders
// (Qt's drag and drop). The drop-files object collects them; with
// PassThrough the drop is then handed to the owner window, if that
// implements IDroppedFilesReceiver, as a direct call. Senders of the mouse,
// marker and drop events are the chart (&Chart()).
//
// Errors: Qt cannot carry an exception out of an event handler. One that a
// range setter raises during a gesture or a drop handler raises is passed
// to OnError instead, once per gesture or drop; the chart's range stays as
// it was.
//
// Window thread only.
#include <QTimer>

#include <functional>
#include <string>

#include "chart/AudioChart.h"
#include "chart/ChartInteraction.h"
#include "chart/DropFiles.h"
#include "chart/widgets/PaintBox32.h"

class TAudioChartWidget : public TCustomPaintBox32 {
public:
  explicit TAudioChartWidget(QWidget* Parent = nullptr);
  ~TAudioChartWidget() override;

  TAudioChart& Chart() { return FChart; }
  const TAudioChart& Chart() const { return FChart; }
  // Mouse events go here; its OnMouseDown, OnMouseMove, OnMouseUp and
  // OnDblClick are the chart's.
  TChartInteraction& Interaction() { return FInteraction; }
  // OnBeforeDrop, OnFileFilter and OnDropFiles are set here; the accepted
  // paths of the last drop are its DroppedFiles().
  TQZDropFilesHelper& DropFiles() { return FDropFiles; }

  // Whether drops are taken; takes effect at once.
  bool AcceptFiles() const { return FAcceptFiles; }
  void SetAcceptFiles(bool Value);
  // Whether a drop is handed to the owner window as well.
  bool PassThrough() const { return FPassThrough; }
  void SetPassThrough(bool Value) { FPassThrough = Value; }
  TQZDropFilesOptions DropFilesOptions() const { return FDropFiles.Options(); }
  void SetDropFilesOptions(TQZDropFilesOptions Value) { FDropFiles.SetOptions(Value); }
  bool ForegroundOnDrop() const { return FDropFiles.ForegroundOnDrop(); }
  void SetForegroundOnDrop(bool Value) { FDropFiles.SetForegroundOnDrop(Value); }

  std::function<void(const std::string& Message)> OnError;

  // Applies what the containers reported since the last call; true when
  // the chart asked for a repaint.
  bool Refresh();

protected:
  TBitmap32& DisplayBuffer() override { return FChart.Buffer(); }
  void PaintBuffer() override { FChart.PaintBuffer(); }
  void ResizeBuffer(int32_t Width, int32_t Height) override { FChart.Resize(Width, Height); }

  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dragMoveEvent(QDragMoveEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;

private:
  // The chart hands a drop to its owner window (AfterCollect).
  void ForwardDrop();
  void BringToForeground();
  void ShowCursor();
  // Runs Action; an error it raises goes to OnError unless one was already
  // reported for this gesture.
  template <typename Action>
  void Guarded(Action&& Do);

  TAudioChart FChart;
  TChartInteraction FInteraction{FChart};
  TQZDropFilesHelper FDropFiles{&FChart};
  bool FAcceptFiles = false;
  bool FPassThrough = false;
  bool FErrorReported = false;
  TChartCursor FShownCursor = TChartCursor::crDefault;
  QTimer FRefreshTimer;
};
