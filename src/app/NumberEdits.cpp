#include "app/NumberEdits.h"

#include <QApplication>
#include <QRegularExpression>
#include <QStyle>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/InterfaceStyle.h"

namespace {
void Repolish(QWidget* Field) {
  Field->style()->unpolish(Field);
  Field->style()->polish(Field);
  Field->update();
}

// Signs and digits, and for decimals one separator: what may stand in a
// number field while it is typed, whatever its value.
bool NumberShaped(const QString& Text, bool Decimal, QChar Separator) {
  const QString pattern = Decimal ? QStringLiteral("^[+-]?\\d*(%1\\d*)?$")
                                        .arg(QRegularExpression::escape(QString(Separator)))
                                  : QStringLiteral("^[+-]?\\d*$");
  return QRegularExpression(pattern).match(Text).hasMatch();
}

// The typed number clamped into Minimum ... Maximum; a number too long to
// read is beyond either end, by its sign.
double Clamped(const QString& Text, const QLocale& Locale, double Minimum, double Maximum) {
  bool ok = false;
  double value = Locale.toDouble(Text, &ok);
  if (!ok) value = QString(Text).replace(Locale.decimalPoint(), QStringLiteral(".")).toDouble(&ok);
  if (!ok || !std::isfinite(value))
    value = Text.startsWith(QLatin1Char('-')) ? -std::numeric_limits<double>::infinity()
                                              : std::numeric_limits<double>::infinity();
  return std::clamp(value, Minimum, Maximum);
}

QString Range(const QLocale& Locale, double Minimum, double Maximum) {
  return QStringLiteral("from %1 to %2").arg(Locale.toString(Minimum), Locale.toString(Maximum));
}
} // namespace

void ShowRefusal(QWidget* Field, const QString& Takes) {
  if (!Field->property("refused").toBool()) {
    Field->setProperty("refused", true);
    Repolish(Field);
  }
  QToolTip::showText(Field->mapToGlobal(QPoint(0, Field->height())),
                     QStringLiteral("This field takes %1.").arg(Takes), Field, {}, kHintDuration);
  QApplication::beep();
}

void ClearRefusal(QWidget* Field) {
  if (!Field->property("refused").toBool()) return;
  Field->setProperty("refused", false);
  Repolish(Field);
}

// --- integers ----------------------------------------------------------------------

TIntegerEdit::TIntegerEdit(QWidget* Parent) : QSpinBox(Parent) {
  setKeyboardTracking(false);
  setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

QString TIntegerEdit::Takes() const {
  return QStringLiteral("a whole number ") + Range(locale(), minimum(), maximum());
}

QValidator::State TIntegerEdit::validate(QString& Input, int& Position) const {
  auto* self = const_cast<TIntegerEdit*>(this);
  const QValidator::State state = QSpinBox::validate(Input, Position);
  if (state != QValidator::Invalid || NumberShaped(Input.trimmed(), false, {})) {
    ClearRefusal(self);
    // A number past the range waits for the end of typing.
    return state == QValidator::Invalid ? QValidator::Intermediate : state;
  }
  ShowRefusal(self, Takes());
  return QValidator::Invalid;
}

void TIntegerEdit::fixup(QString& Input) const {
  const QString text = Input.trimmed();
  if (text.isEmpty() || !NumberShaped(text, false, {}) || text == QLatin1String("-") ||
      text == QLatin1String("+"))
    return QSpinBox::fixup(Input);
  Input = textFromValue(static_cast<int>(Clamped(text, locale(), minimum(), maximum())));
}

// --- decimals ----------------------------------------------------------------------

TDecimalEdit::TDecimalEdit(QWidget* Parent) : QDoubleSpinBox(Parent) {
  setKeyboardTracking(false);
  setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

QString TDecimalEdit::Takes() const {
  return QStringLiteral("a number ") + Range(locale(), minimum(), maximum());
}

QValidator::State TDecimalEdit::validate(QString& Input, int& Position) const {
  auto* self = const_cast<TDecimalEdit*>(this);
  const QValidator::State state = QDoubleSpinBox::validate(Input, Position);
  if (state != QValidator::Invalid ||
      NumberShaped(Input.trimmed(), true, locale().decimalPoint().front())) {
    ClearRefusal(self);
    return state == QValidator::Invalid ? QValidator::Intermediate : state;
  }
  ShowRefusal(self, Takes());
  return QValidator::Invalid;
}

void TDecimalEdit::fixup(QString& Input) const {
  const QString text = Input.trimmed();
  const QString bare = QString(text).remove(QLatin1Char('+')).remove(QLatin1Char('-'));
  if (bare.isEmpty() || bare == locale().decimalPoint() ||
      !NumberShaped(text, true, locale().decimalPoint().front()))
    return QDoubleSpinBox::fixup(Input);
  Input = textFromValue(Clamped(text, locale(), minimum(), maximum()));
}

// --- whole numbers in a list's edit ------------------------------------------------

TWholeNumberValidator::TWholeNumberValidator(QWidget* Field, QString Takes)
    : QValidator(Field), FField(Field), FTakes(std::move(Takes)) {}

QValidator::State TWholeNumberValidator::validate(QString& Input, int& /*Position*/) const {
  if (QRegularExpression(QStringLiteral("^\\d*$")).match(Input).hasMatch()) {
    ClearRefusal(FField);
    return Acceptable;
  }
  ShowRefusal(FField, FTakes);
  return QValidator::Invalid;
}
