#pragma once
// Placing the controls of the windows at their fixed positions, with their
// names, captions and hints. Window thread only.
#include <QLabel>
#include <QString>
#include <QWidget>

class QDialog;
class QDialogButtonBox;

#include "app/InterfaceStyle.h"

// A control of kind Widget named Name at X, Y of W x H pixels.
template <typename Widget>
Widget* Make(QWidget* Parent, const char* Name, int X, int Y, int W, int H) {
  auto* widget = new Widget(Parent);
  widget->setObjectName(QLatin1String(Name));
  widget->setGeometry(X, Y, W, H);
  return widget;
}

// A label sized to its caption, in bold when asked.
inline QLabel* Caption(QWidget* Parent, const QString& Text, int X, int Y, bool Bold = false) {
  auto* label = new QLabel(Text, Parent);
  if (Bold) label->setFont(InterfaceFont(11, true));
  label->move(X, Y);
  label->adjustSize();
  return label;
}

// Keeps a caption's text clear of the field it names (3 pixels apart): where
// the face in use is wider than the specified one, the caption moves left
// of its place, as far as LeftLimit, and where even that is too narrow its
// font shrinks until it fits. A caption that fits stays where it is.
void FitCaption(QLabel* Caption, const QWidget* Field, int LeftLimit);

// A hint shown after kHintDelay for kHintDuration.
inline void Hint(QWidget* Widget, const QString& Text) {
  Widget->setToolTip(Text);
  Widget->setToolTipDuration(kHintDuration);
}

// A dialog of the flat look with a fixed client area of W x H pixels.
void SetUpFixedDialog(QDialog* Dialog, const char* Name, const QString& Title, int W, int H);

// "OK" and "Cancel" at X, Y (164 x 24 pixels), bound to the dialog's accept
// and reject; named "Buttons".
QDialogButtonBox* OkCancelButtons(QDialog* Dialog, int X, int Y);
