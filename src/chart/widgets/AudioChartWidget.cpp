#include "chart/widgets/AudioChartWidget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <exception>
#include <optional>
#include <vector>

#include "chart/widgets/ChartCursors.h"

namespace {
// Refresh interval while visible, milliseconds (about 30 a second).
constexpr int kRefreshInterval = 33;

std::optional<TMouseButton> ButtonOf(Qt::MouseButton Button) {
  switch (Button) {
  case Qt::LeftButton:
    return TMouseButton::mbLeft;
  case Qt::RightButton:
    return TMouseButton::mbRight;
  case Qt::MiddleButton:
    return TMouseButton::mbMiddle;
  default:
    return std::nullopt;
  }
}

TShiftState ShiftOf(const QMouseEvent& Event) {
  TShiftState shift;
  const Qt::KeyboardModifiers keys = Event.modifiers();
  const Qt::MouseButtons buttons = Event.buttons();
  if (keys & Qt::ShiftModifier) shift.Include(TShiftStateItem::ssShift);
  if (keys & Qt::AltModifier) shift.Include(TShiftStateItem::ssAlt);
  if (keys & Qt::ControlModifier) shift.Include(TShiftStateItem::ssCtrl);
  if (buttons & Qt::LeftButton) shift.Include(TShiftStateItem::ssLeft);
  if (buttons & Qt::RightButton) shift.Include(TShiftStateItem::ssRight);
  if (buttons & Qt::MiddleButton) shift.Include(TShiftStateItem::ssMiddle);
  return shift;
}

QPoint PointOf(const QMouseEvent& Event) {
  return Event.position().toPoint();
}

// The local files and folders of a drag, in the encoding of the file
// system; empty when it carries none.
std::vector<std::string> LocalPaths(const QMimeData* Data) {
  std::vector<std::string> paths;
  if (!Data || !Data->hasUrls()) return paths;
  for (const QUrl& url : Data->urls())
    if (url.isLocalFile()) paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
  return paths;
}
} // namespace

TAudioChartWidget::TAudioChartWidget(QWidget* Parent) : TCustomPaintBox32(Parent) {
  RegisterChartCursors();
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  FChart.OnInvalidate = [this] { Invalidate(); };
  FChart.OnPaintParent = [this](TBitmap32& Image) { PaintParentBackground(Image); };
  FDropFiles.AfterCollect = [this] { ForwardDrop(); };
  FDropFiles.BringToForeground = [this] { BringToForeground(); };
  FRefreshTimer.setInterval(kRefreshInterval);
  QObject::connect(&FRefreshTimer, &QTimer::timeout, this, [this] { Refresh(); });
}

TAudioChartWidget::~TAudioChartWidget() {
  FChart.OnInvalidate = nullptr;
  FChart.OnPaintParent = nullptr;
}

void TAudioChartWidget::SetAcceptFiles(bool Value) {
  FAcceptFiles = Value;
  setAcceptDrops(Value);
}

bool TAudioChartWidget::Refresh() {
  SyncBufferSize();
  return FChart.ApplyDomainChanges();
}

template <typename Action>
void TAudioChartWidget::Guarded(Action&& Do) {
  try {
    Do();
  } catch (const std::exception& error) {
    if (FErrorReported) return;
    FErrorReported = true;
    if (OnError) OnError(error.what());
  }
}

void TAudioChartWidget::ShowCursor() {
  const TChartCursor wanted = FInteraction.Cursor();
  if (wanted == FShownCursor) return;
  FShownCursor = wanted;
  switch (wanted) {
  case TChartCursor::crDefault:
    unsetCursor();
    break;
  case TChartCursor::crSizeWE:
    setCursor(Qt::SizeHorCursor);
    break;
  case TChartCursor::crSizeNS:
    setCursor(Qt::SizeVerCursor);
    break;
  }
}

// --- Mouse ------------------------------------------------------------------------

void TAudioChartWidget::mousePressEvent(QMouseEvent* Event) {
  const std::optional<TMouseButton> button = ButtonOf(Event->button());
  if (!button) return QWidget::mousePressEvent(Event);
  SyncBufferSize();
  FErrorReported = false;
  const QPoint p = PointOf(*Event);
  Guarded([&] { FInteraction.MouseDown(*button, ShiftOf(*Event), p.x(), p.y()); });
  Event->accept();
}

void TAudioChartWidget::mouseMoveEvent(QMouseEvent* Event) {
  SyncBufferSize();
  const QPoint p = PointOf(*Event);
  Guarded([&] { FInteraction.MouseMove(ShiftOf(*Event), p.x(), p.y()); });
  ShowCursor();
  Event->accept();
}

void TAudioChartWidget::mouseReleaseEvent(QMouseEvent* Event) {
  const std::optional<TMouseButton> button = ButtonOf(Event->button());
  if (!button) return QWidget::mouseReleaseEvent(Event);
  SyncBufferSize();
  const QPoint p = PointOf(*Event);
  Guarded([&] { FInteraction.MouseUp(*button, ShiftOf(*Event), p.x(), p.y()); });
  Event->accept();
}

void TAudioChartWidget::mouseDoubleClickEvent(QMouseEvent* Event) {
  const std::optional<TMouseButton> button = ButtonOf(Event->button());
  if (!button) return QWidget::mouseDoubleClickEvent(Event);
  SyncBufferSize();
  FErrorReported = false;
  // Qt reports the second press of a double click as this event alone: the
  // double click, then that press, which the double click has told the
  // chart to ignore.
  const QPoint p = PointOf(*Event);
  TShiftState shift = ShiftOf(*Event);
  shift.Include(TShiftStateItem::ssDouble);
  Guarded([&] {
    FInteraction.DblClick();
    FInteraction.MouseDown(*button, shift, p.x(), p.y());
  });
  Event->accept();
}

// --- Files ------------------------------------------------------------------------

void TAudioChartWidget::dragEnterEvent(QDragEnterEvent* Event) {
  if (FAcceptFiles && !LocalPaths(Event->mimeData()).empty())
    Event->acceptProposedAction();
  else
    Event->ignore();
}

void TAudioChartWidget::dragMoveEvent(QDragMoveEvent* Event) {
  if (FAcceptFiles)
    Event->acceptProposedAction();
  else
    Event->ignore();
}

void TAudioChartWidget::dropEvent(QDropEvent* Event) {
  const std::vector<std::string> paths = LocalPaths(Event->mimeData());
  if (!FAcceptFiles || paths.empty()) {
    Event->ignore();
    return;
  }
  Event->acceptProposedAction();
  FErrorReported = false;
  const QPoint p = Event->position().toPoint();
  Guarded([&] { FDropFiles.Drop(paths, {p.x(), p.y()}); });
}

void TAudioChartWidget::ForwardDrop() {
  if (!FPassThrough) return;
  QWidget* owner = window();
  auto* receiver = dynamic_cast<IDroppedFilesReceiver*>(owner);
  if (!receiver || owner == this) return;
  const TPoint drop = FDropFiles.DropPoint();
  const QPoint point = owner->mapFromGlobal(mapToGlobal(QPoint(drop.X, drop.Y)));
  receiver->FilesDropped(FDropFiles, {point.x(), point.y()});
}

void TAudioChartWidget::BringToForeground() {
  QWidget* owner = window();
  owner->raise();
  owner->activateWindow();
}

// --- Visibility -------------------------------------------------------------------

void TAudioChartWidget::showEvent(QShowEvent* Event) {
  TCustomPaintBox32::showEvent(Event);
  Refresh();
  FRefreshTimer.start();
}

void TAudioChartWidget::hideEvent(QHideEvent* Event) {
  FRefreshTimer.stop();
  TCustomPaintBox32::hideEvent(Event);
}
