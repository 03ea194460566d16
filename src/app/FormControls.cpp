#include "app/FormControls.h"

#include <QDialog>
#include <QDialogButtonBox>

void SetUpFixedDialog(QDialog* Dialog, const char* Name, const QString& Title, int W, int H) {
  Dialog->setObjectName(QLatin1String(Name));
  Dialog->setWindowTitle(Title);
  Dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint);
  Dialog->setFixedSize(W, H);
  Dialog->setFont(InterfaceFont(11));
  Dialog->setStyleSheet(FlatStyleSheet());
}

QDialogButtonBox* OkCancelButtons(QDialog* Dialog, int X, int Y) {
  auto* buttons =
      new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, Dialog);
  buttons->setObjectName(QStringLiteral("Buttons"));
  buttons->setGeometry(X, Y, 164, 24);
  QObject::connect(buttons, &QDialogButtonBox::accepted, Dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, Dialog, &QDialog::reject);
  return buttons;
}
