#pragma once
// The base of the widgets that paint themselves into a 32-bit ARGB display
// buffer (the chart, the anti-aliased label). The buffer is repainted only
// after Invalidate or a change of size, not at every exposure, so that a
// picture that blends over its previous frame changes only when it is
// redrawn. The widget paints its whole area itself (no erase).
//
// Window thread only.
#include <QWidget>

#include <cstdint>

class TBitmap32;

class TCustomPaintBox32 : public QWidget {
public:
  explicit TCustomPaintBox32(QWidget* Parent = nullptr);

  // Repaints the buffer before it is next shown.
  void Invalidate();
  bool BufferValid() const { return FBufferValid; }
  // Brings the buffer to the client size and repaints it if it is not
  // valid: what a paint event does before showing it.
  void ValidateBuffer();

protected:
  virtual TBitmap32& DisplayBuffer() = 0;
  virtual void PaintBuffer() = 0;
  // The client size changed; the buffer takes it.
  virtual void ResizeBuffer(int32_t Width, int32_t Height) = 0;
  // The buffer takes the client size if it does not have it yet. A hidden
  // widget gets no resize events, but its geometry is already current.
  void SyncBufferSize();
  // Paints what the parent shows under this widget (its background and its
  // own painting, not its other children) into Image. Nothing without a
  // parent.
  void PaintParentBackground(TBitmap32& Image);

  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

private:
  bool FBufferValid = false;
};
