#include "app/FormControls.h"

#include <QDialog>
#include <QDialogButtonBox>

#include <algorithm>

void FitCaption(QLabel* Caption, const QWidget* Field, int LeftLimit) {
  constexpr int kGap = 3;
  // The smallest face that stays readable.
  constexpr int kSmallestPixels = 8;
  auto width = [Caption] { return Caption->fontMetrics().horizontalAdvance(Caption->text()); };
  if (Caption->x() + width() + kGap <= Field->x()) return;
  QFont font = Caption->font();
  while (LeftLimit + width() + kGap > Field->x() && font.pixelSize() > kSmallestPixels) {
    font.setPixelSize(font.pixelSize() - 1);
    Caption->setFont(font);
  }
  Caption->move(std::max(LeftLimit, Field->x() - kGap - width()), Caption->y());
  Caption->adjustSize();
}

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
