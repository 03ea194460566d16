#pragma once
// TFmAbout, the About box: a borderless 372 x 63 panel with the product
// name, the author line and the version, anti-aliased labels. Clicking either text
// closes it; clicking the panel beside them does nothing. It centres itself
// over its parent's window each time it is shown. The main window shows it
// modally from its "?" button (TFmMain::SetAboutBox).
//
// Window thread only.
#include <QDialog>

class QFrame;
class TLabel32;

class TFmAbout : public QDialog {
public:
  // Parent: the main window, over which the box is centred.
  explicit TFmAbout(QWidget* Parent = nullptr);

  // Closes the box (bound to both texts and to the box's own click).
  void ClickIt();

  QFrame* Panel() const { return FPanel; }
  TLabel32* Title() const { return FTitle; }
  TLabel32* LbWrittenBy() const { return FLbWrittenBy; }
  TLabel32* LbVersion() const { return FLbVersion; }

protected:
  void showEvent(QShowEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

private:
  QFrame* FPanel = nullptr;
  TLabel32* FTitle = nullptr;
  TLabel32* FLbWrittenBy = nullptr;
  TLabel32* FLbVersion = nullptr;
};
