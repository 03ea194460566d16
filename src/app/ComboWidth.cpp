#include "app/ComboWidth.h"

#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

namespace {
// The label is drawn a pixel or two inside the edit field.
constexpr int kTextInset = 4;
} // namespace

int ComboTextRoom(const QComboBox* Box) {
  QStyleOptionComboBox option;
  option.initFrom(Box);
  option.rect = Box->rect();
  option.editable = Box->isEditable();
  const QRect field =
      Box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, Box);
  return field.width() - kTextInset;
}

int ComboWidthFor(const QComboBox* Box, const QStringList& Texts) {
  const QFontMetrics metrics = Box->fontMetrics();
  int widest = 0;
  for (int i = 0; i < Box->count(); ++i)
    widest = std::max(widest, metrics.horizontalAdvance(Box->itemText(i)));
  for (const QString& text : Texts)
    widest = std::max(widest, metrics.horizontalAdvance(text));
  const int frame = Box->width() - ComboTextRoom(Box);
  return std::max(Box->width(), widest + frame);
}

void WidenComboForItems(QComboBox* Box, const QStringList& Texts) {
  Box->resize(ComboWidthFor(Box, Texts), Box->height());
}
