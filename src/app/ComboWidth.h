#pragma once
// Combo boxes wide enough for their longest item: a box keeps its place's
// width where that suffices and grows where the face or the items (device
// and band names) need more, so no item is cut by the arrow. Window thread
// only.
#include <QStringList>

class QComboBox;

// The width Box needs to show each of its items and each of Texts whole,
// beside its arrow, in its font and style; never less than its width now.
int ComboWidthFor(const QComboBox* Box, const QStringList& Texts = {});

// The room Box's edit field leaves for text at its present width.
int ComboTextRoom(const QComboBox* Box);

// Widens Box to ComboWidthFor(Box, Texts), its left edge kept.
void WidenComboForItems(QComboBox* Box, const QStringList& Texts = {});
