#pragma once
// The file dialogs of the main window, behind a function so that tests can
// answer them. Window thread only.
#include <QString>

#include <functional>
#include <optional>

class QWidget;

struct TFileDialogRequest {
  bool Save = false;
  QString Directory;
  // 1-based index into the three filters of FileDialogFilters().
  int FilterIndex = 1;
};

struct TFileChoice {
  QString Path;
  int FilterIndex = 1;
};

using TFileDialog = std::function<std::optional<TFileChoice>(const TFileDialogRequest&)>;

// "Microsoft Wave 16bit (*.wav)", "... 24bit ...", "... 32bit ...".
QStringList FileDialogFilters();

// The platform's open or save dialog (named "OD", default extension "wav");
// nothing when the user cancels.
std::optional<TFileChoice> RunFileDialog(QWidget* Parent, const TFileDialogRequest& Request);
