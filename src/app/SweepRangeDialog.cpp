#include "app/SweepRangeDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>

#include "app/FormControls.h"
#include "app/NumberEdits.h"

namespace {
// Wide enough that what is typed reaches the check, which says what suits.
constexpr double kHighestHz = 1e6, kLongestFadeMs = 1e6;
} // namespace

const TSweepRangeNames& SweepRangeFieldNames() {
  static const TSweepRangeNames names{"\"From:\"", "\"To:\"", "\"Fade-in:\"", "\"Fade-out:\""};
  return names;
}

TSweepRangeDialog::TSweepRangeDialog(const TSweepRange& Range, double SampleRate, TFrame Length,
                                     QWidget* Parent)
    : QDialog(Parent), FSampleRate(SampleRate), FLength(Length) {
  SetUpFixedDialog(this, "FmSweepRange", QStringLiteral("Sweep Range"), 220, 130);
  ErrorBox = [this](const QString& Message) { QMessageBox::warning(this, windowTitle(), Message); };
  struct TRow {
    const char* Caption;
    const char* Name;
    const char* Unit;
    double Highest;
    const char* Hint;
    QDoubleSpinBox** Field;
  };
  const TRow rows[] = {
      {"From:", "SESweepFrom", "Hz", kHighestHz, "Where the sweep starts (20 Hz by default)",
       &SEFrom},
      {"To:", "SESweepTo", "Hz", kHighestHz,
       "Where the sweep ends; 0 for half the rate (the default)", &SETo},
      {"Fade-in:", "SEFadeIn", "ms", kLongestFadeMs,
       "A half-cosine fade over the sweep's first milliseconds; 0 for none", &SEFadeIn},
      {"Fade-out:", "SEFadeOut", "ms", kLongestFadeMs,
       "A half-cosine fade over the sweep's last milliseconds; 0 for none", &SEFadeOut},
  };
  int y = 4;
  for (const TRow& row : rows) {
    QLabel* caption = Caption(this, QString::fromUtf8(row.Caption), 4, y + 3, true);
    auto* field = Make<TDecimalEdit>(this, row.Name, 80, y, 90, 20);
    field->setRange(0, row.Highest);
    field->setDecimals(1);
    Hint(field, QString::fromUtf8(row.Hint));
    Caption(this, QString::fromUtf8(row.Unit), field->geometry().right() + 4, y + 3);
    FitCaption(caption, field, 0);
    *row.Field = field;
    y += 24;
  }
  SETo->setSpecialValueText(QStringLiteral("half the rate"));
  SEFrom->setValue(Range.FromHz);
  SETo->setValue(Range.ToHz.value_or(0));
  SEFadeIn->setValue(Range.FadeInMs);
  SEFadeOut->setValue(Range.FadeOutMs);
  OkCancelButtons(this, 52, 101);
}

TSweepRange TSweepRangeDialog::Range() const {
  TSweepRange range;
  range.FromHz = SEFrom->value();
  if (SETo->value() > 0) range.ToHz = SETo->value();
  range.FadeInMs = SEFadeIn->value();
  range.FadeOutMs = SEFadeOut->value();
  return range;
}

void TSweepRangeDialog::accept() {
  const std::string problem =
      SweepRangeProblem(Range(), FSampleRate, FLength, SweepRangeFieldNames());
  if (!problem.empty()) {
    ErrorBox(QString::fromStdString(problem));
    return;
  }
  QDialog::accept();
}

QString SweepRangeText(const TSweepRange& Range) {
  const QString to = Range.ToHz ? QString::number(*Range.ToHz) + QStringLiteral(" Hz")
                                : QStringLiteral("half the rate");
  const QString fades =
      Range.FadeInMs > 0 || Range.FadeOutMs > 0
          ? QStringLiteral("fades %1 ms in, %2 ms out").arg(Range.FadeInMs).arg(Range.FadeOutMs)
          : QStringLiteral("no fades");
  return QStringLiteral("%1 Hz to %2, %3").arg(Range.FromHz).arg(to, fades);
}
