#pragma once
// Controls that keep their distances to the window's edges, as anchors do:
// each control is placed at its specified geometry for the window's
// specified size, and when the window grows by (dW, dH) a control anchored
// left and right widens by dW, one anchored right only moves by dW, one
// anchored left only stays; the same vertically. Every container on the
// way (page control, pages, group box) grows with the window, so the one
// offset serves all levels.
//
// Window thread only.
#include <QObject>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <vector>

class QWidget;

enum TAnchor : uint8_t { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
inline constexpr uint8_t kAnchorAll = akLeft | akTop | akRight | akBottom;

class TAnchoredLayout : public QObject {
public:
  // Follows Window's size; DesignSize is the size the geometries are for.
  TAnchoredLayout(QWidget* Window, QSize DesignSize);

  // Widget keeps Anchors; its present geometry is the one for the design
  // size.
  void Anchor(QWidget* Widget, uint8_t Anchors);
  // Changes the design geometry of an anchored widget (a control placed
  // after its caption was measured).
  void SetDesignGeometry(QWidget* Widget, const QRect& Geometry);
  // Places every anchored widget for the window's present size.
  void Apply();

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  struct TItem {
    QWidget* Widget;
    QRect Design;
    uint8_t Anchors;
  };
  QWidget* FWindow;
  QSize FDesignSize;
  std::vector<TItem> FItems;
};

// The geometry of a control with Anchors, specified as Design for the design
// size, when the window is Grown larger than that.
QRect AnchoredGeometry(const QRect& Design, uint8_t Anchors, QSize Grown);
