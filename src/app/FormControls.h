#pragma once
// Placing the controls of the windows at their fixed positions, with their
// names, captions and hints. Window thread only.
#include <QLabel>
#include <QString>
#include <QWidget>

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

// A hint shown after kHintDelay for kHintDuration.
inline void Hint(QWidget* Widget, const QString& Text) {
  Widget->setToolTip(Text);
  Widget->setToolTipDuration(kHintDuration);
}
