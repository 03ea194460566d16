#include "app/AboutBox.h"

#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>

#include "app/InterfaceStyle.h"
#include "chart/widgets/Label32.h"
#include "measurement/MeasurementRecord.h"

namespace {
constexpr int kWidth = 372, kHeight = 63;

TLabel32* Text(QWidget* Parent, const char* Name, const std::string& Caption, int X, int Y, int W,
               int H, int32_t FontHeight) {
  auto* label = new TLabel32(Parent);
  label->setObjectName(QLatin1String(Name));
  label->setGeometry(X, Y, W, H);
  TFont font;
  font.Name = "Verdana";
  font.Height = FontHeight;
  font.Bold = true;
  font.Color = SystemColor::clWindowText;
  label->SetFont(font);
  label->SetText(Caption);
  label->SetAlignment(TAlignment::taCenter);
  label->SetAntiAliasQuality(2);
  // Opaque, in the box's own colour.
  label->SetColor(SystemColor::clBtnFace);
  return label;
}
} // namespace

TFmAbout::TFmAbout(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("FmAbout"));
  setWindowTitle(QStringLiteral("About"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFixedSize(kWidth, kHeight);
  setFont(InterfaceFont(11));
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, ToQColor(SystemColor::clBtnFace));
  palette.setColor(QPalette::WindowText, ToQColor(SystemColor::clWindowText));
  setPalette(palette);
  setAutoFillBackground(true);

  FPanel = new QFrame(this);
  FPanel->setObjectName(QStringLiteral("Panel"));
  FPanel->setGeometry(0, 0, kWidth, kHeight);
  FPanel->setFrameStyle(QFrame::Box | QFrame::Plain);
  FPanel->setLineWidth(1);
  QPalette frame = FPanel->palette();
  frame.setColor(QPalette::WindowText, Qt::black);
  FPanel->setPalette(frame);
  // The panel has no click of its own, and its clicks do not reach the
  // box's: only the two texts close it.
  FPanel->setAttribute(Qt::WA_NoMousePropagation);

  FTitle = Text(FPanel, "LbTitle", "Zezavo", 9, 2, 357, 38, 32);
  FLbWrittenBy = Text(FPanel, "LbWrittenBy", "written by: Revevezu", 88, 43, 201, 13, 11);
  // Which build this is: the name and version the saved results carry.
  FLbVersion = Text(FPanel, "LbVersion", ProgramName().substr(ProgramName().find(' ') + 1), 296, 43,
                    72, 13, 11);
  FLbVersion->SetAlignment(TAlignment::taRightJustify);
  FTitle->OnClick = [this](const void*) { ClickIt(); };
  FLbWrittenBy->OnClick = [this](const void*) { ClickIt(); };
}

void TFmAbout::ClickIt() {
  close();
}

void TFmAbout::showEvent(QShowEvent* Event) {
  if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr)
    move(owner->frameGeometry().center() - rect().center());
  QDialog::showEvent(Event);
}

void TFmAbout::keyPressEvent(QKeyEvent* Event) {
  // Return closes it as a click does (Escape, as in any dialog).
  if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
    ClickIt();
    return;
  }
  QDialog::keyPressEvent(Event);
}

void TFmAbout::mouseReleaseEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint())) {
    ClickIt();
    return;
  }
  QDialog::mouseReleaseEvent(Event);
}
