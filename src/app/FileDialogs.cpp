#include "app/FileDialogs.h"

#include <QFileDialog>

QStringList FileDialogFilters() {
  return {QStringLiteral("Microsoft Wave 16bit (*.wav)"),
          QStringLiteral("Microsoft Wave 24bit (*.wav)"),
          QStringLiteral("Microsoft Wave 32bit (*.wav)")};
}

std::optional<TFileChoice> RunFileDialog(QWidget* Parent, const TFileDialogRequest& Request) {
  const QStringList filters = FileDialogFilters();
  QFileDialog dialog(Parent);
  dialog.setObjectName(QStringLiteral("OD"));
  dialog.setAcceptMode(Request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(Request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(QStringLiteral("wav"));
  dialog.setNameFilters(filters);
  if (Request.FilterIndex >= 1 && Request.FilterIndex <= filters.size())
    dialog.selectNameFilter(filters[Request.FilterIndex - 1]);
  if (!Request.Directory.isEmpty()) dialog.setDirectory(Request.Directory);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const int chosen = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
  return TFileChoice{dialog.selectedFiles().front(), chosen > 0 ? chosen : Request.FilterIndex};
}
