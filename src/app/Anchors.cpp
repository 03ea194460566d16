#include "app/Anchors.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

QRect AnchoredGeometry(const QRect& Design, uint8_t Anchors, QSize Grown) {
  // One axis: an anchor at both ends stretches, at the far end only moves.
  auto axis = [](int Position, int Length, bool Near, bool Far, int Delta) {
    if (Near && Far) return std::pair{Position, std::max(Length + Delta, 0)};
    if (Far) return std::pair{Position + Delta, Length};
    return std::pair{Position, Length};
  };
  const auto [x, w] =
      axis(Design.x(), Design.width(), Anchors & akLeft, Anchors & akRight, Grown.width());
  const auto [y, h] =
      axis(Design.y(), Design.height(), Anchors & akTop, Anchors & akBottom, Grown.height());
  return {x, y, w, h};
}

TAnchoredLayout::TAnchoredLayout(QWidget* Window, QSize DesignSize)
    : QObject(Window), FWindow(Window), FDesignSize(DesignSize) {
  Window->installEventFilter(this);
}

void TAnchoredLayout::Anchor(QWidget* Widget, uint8_t Anchors) {
  FItems.push_back({Widget, Widget->geometry(), Anchors});
}

void TAnchoredLayout::SetDesignGeometry(QWidget* Widget, const QRect& Geometry) {
  for (TItem& item : FItems)
    if (item.Widget == Widget) item.Design = Geometry;
  Apply();
}

void TAnchoredLayout::Apply() {
  // Never smaller than designed: the window's minimum size is the design
  // size, so this only matters before the window has its first size.
  const QSize grown(std::max(FWindow->width() - FDesignSize.width(), 0),
                    std::max(FWindow->height() - FDesignSize.height(), 0));
  for (const TItem& item : FItems)
    item.Widget->setGeometry(AnchoredGeometry(item.Design, item.Anchors, grown));
}

bool TAnchoredLayout::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FWindow && Event->type() == QEvent::Resize) Apply();
  return QObject::eventFilter(Watched, Event);
}
