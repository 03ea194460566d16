#pragma once
// The flat look of the windows: colours, fonts, the style sheet and the hint
// timing. Window thread only.
#include <QColor>
#include <QFont>
#include <QString>

#include "signal/Color.h"

// The main window's background, 15718855 (RGB 199, 217, 239); also the colour
// that turns see-through where the platform can show translucent windows.
inline constexpr TColor kMainWindowColor = 15718855;
// The progress bar's fill, #5F8FD0: 3.3:1 against the bar's white and 6.3:1
// under the black status text, so both the fill and the text read.
inline constexpr TColor kProgressColor = 0xD08F5F;

// Hints appear after this long and stay this long, in milliseconds.
inline constexpr int kHintDelay = 1000;
inline constexpr int kHintDuration = 2500;

QColor ToQColor(TColor Color);

// "Verdana" at the given pixel height where it is installed, otherwise the
// platform's nearest sans face.
QFont InterfaceFont(int PixelSize, bool Bold = false);

// The style sheet of the main window and its controls.
QString FlatStyleSheet();

// Installs the application-wide style that times the hints; idempotent.
void InstallHintTiming();

// True where a window with a see-through background shows what lies behind
// it (a compositing window system), false where it would show black.
bool SupportsSeeThroughWindows();
