#include "app/InterfaceStyle.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QProxyStyle>
#include <QToolTip>

#ifdef ZEZAVO_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <string>
#endif

namespace {
class THintTimingStyle : public QProxyStyle {
public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                QStyleHintReturn* Return) const override {
    if (Hint == SH_ToolTip_WakeUpDelay) return kHintDelay;
    return QProxyStyle::styleHint(Hint, Option, Widget, Return);
  }
};

QString Rgb(TColor Color) {
  return ToQColor(Color).name(QColor::HexRgb);
}

#ifdef ZEZAVO_HAVE_XCB
// A compositing manager owns the selection _NET_WM_CM_S<screen>.
bool X11HasCompositor() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return false;
  xcb_connection_t* connection = x11->connection();
  int screen = 0;
  if (const char* display = std::getenv("DISPLAY")) {
    const std::string text = display;
    const auto dot = text.rfind('.');
    if (dot != std::string::npos && dot > text.rfind(':'))
      screen = std::atoi(text.c_str() + dot + 1);
  }
  const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.c_str()),
      nullptr);
  if (!atom) return false;
  bool owned = false;
  if (atom->atom != XCB_ATOM_NONE) {
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    owned = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
  }
  std::free(atom);
  return owned;
}
#endif
} // namespace

QColor ToQColor(TColor Color) {
  const auto rgb = static_cast<uint32_t>(ColorToRGB(Color));
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

QFont InterfaceFont(int PixelSize, bool Bold) {
  QFont font(QStringLiteral("Verdana"));
  // Without Verdana the font matcher takes the nearest sans face.
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(PixelSize);
  font.setBold(Bold);
  return font;
}

QString FlatStyleSheet() {
  const QString face = Rgb(kMainWindowColor);
  const QString shadow = Rgb(SystemColor::clBtnShadow);
  const QString text = Rgb(SystemColor::clBtnText);
  const QString window = Rgb(SystemColor::clWindow);
  const QString focus = Rgb(SystemColor::clHighlight);
  return QStringLiteral(R"(
QWidget#TSSettings, QWidget#TSNoise, QWidget#TSTime, QWidget#TSIR { background: %1; }
QTabWidget::pane { border: 1px solid %2; background: %1; top: -1px; }
QTabBar::tab { background: %1; color: %3; border: 1px solid %2; padding: 1px 7px; height: 16px;
  margin-right: -1px; }
QTabBar::tab:selected { background: %4; }
QGroupBox { border: 1px solid %2; margin-top: 6px; color: %3; }
QGroupBox::title { subcontrol-origin: margin; left: 7px; padding: 0 2px; }
QPushButton { background: %1; color: %3; border: 1px solid %2; padding: 0; }
QPushButton:hover { background: %4; }
QPushButton:pressed { background: %2; }
QPushButton:disabled { color: %2; }
QPushButton#BtHelp, QPushButton#BtMinimize, QPushButton#BtExit { background: %2; color: %4;
  border: none; }
QPushButton#BtHelp:hover, QPushButton#BtMinimize:hover, QPushButton#BtExit:hover { color: %3; }
QLineEdit, QComboBox, QSpinBox { background: %4; color: %3; border: 1px solid %2; padding: 0 1px; }
QComboBox QAbstractItemView { background: %4; color: %3; border: 1px solid %2;
  selection-background-color: %2; }
QAbstractSpinBox::up-button, QAbstractSpinBox::down-button { width: 9px; }
QAbstractSpinBox::up-arrow { width: 0; height: 0; border-left: 3px solid transparent;
  border-right: 3px solid transparent; border-bottom: 4px solid %3; }
QAbstractSpinBox::down-arrow { width: 0; height: 0; border-left: 3px solid transparent;
  border-right: 3px solid transparent; border-top: 4px solid %3; }
QAbstractSpinBox::up-arrow:disabled, QAbstractSpinBox::down-arrow:disabled { border-top-color: %2;
  border-bottom-color: %2; }
QLineEdit:disabled, QComboBox:disabled, QSpinBox:disabled { background: %1; color: %2; }
QCheckBox, QRadioButton { spacing: 3px; color: %3; }
QProgressBar { background: %4; border: 1px solid %2; }
QProgressBar::chunk { background: %6; }
QLabel#LbProgress { background: transparent; color: %3; }
QToolTip { background: %4; color: %3; border: 1px solid %2; }
QLineEdit:focus, QComboBox:focus, QAbstractSpinBox:focus, QPushButton:focus {
  border: 1px solid %5; }
QPushButton#BtHelp:focus, QPushButton#BtMinimize:focus, QPushButton#BtExit:focus {
  border: 1px solid %5; background: %4; color: %3; }
QCheckBox:focus, QRadioButton:focus { color: %5; text-decoration: underline; }
*[refused="true"] { border: 1px solid #d00000; }
)")
      .arg(face, shadow, text, window, focus, Rgb(kProgressColor));
}

void InstallHintTiming() {
  if (dynamic_cast<THintTimingStyle*>(QApplication::style())) return;
  QApplication::setStyle(new THintTimingStyle(QApplication::style()->name()));
  QToolTip::setFont(InterfaceFont(11));
}

bool SupportsSeeThroughWindows() {
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("wayland")) return true;
#ifdef ZEZAVO_HAVE_XCB
  if (platform == QLatin1String("xcb")) return X11HasCompositor();
#endif
  return false;
}
