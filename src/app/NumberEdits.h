#pragma once
// Number fields that take what is typed. While the user types, any number
// stays in the field as typed, even past the range; when typing ends (Enter
// or leaving the field) it is clamped to the nearer end of the range and
// becomes the value, so "500000" in a field of 1 ... 384000 gives 384000,
// never 50000. A character that cannot be part of a number is refused, and
// the refusal shows: the field turns its border red (property "refused")
// and a hint says what it takes. The value changes, and valueChanged is
// emitted, only when typing ends or an arrow steps it.
//
// Window thread only.
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QString>
#include <QValidator>

class QLineEdit;
class QWidget;

// What Field takes, shown beside it, and the red border until the next
// accepted keystroke.
void ShowRefusal(QWidget* Field, const QString& Takes);
void ClearRefusal(QWidget* Field);

class TIntegerEdit : public QSpinBox {
public:
  explicit TIntegerEdit(QWidget* Parent = nullptr);
  // "a whole number from 1 to 384000"
  QString Takes() const;

protected:
  QValidator::State validate(QString& Input, int& Position) const override;
  void fixup(QString& Input) const override;
};

class TDecimalEdit : public QDoubleSpinBox {
public:
  explicit TDecimalEdit(QWidget* Parent = nullptr);
  // "a number from -40 to 40"
  QString Takes() const;

protected:
  QValidator::State validate(QString& Input, int& Position) const override;
  void fixup(QString& Input) const override;
};

// The text of an editable list that takes whole numbers only (the
// excitation size): digits in any count; anything else is refused visibly.
class TWholeNumberValidator : public QValidator {
public:
  // Field shows the refusal; Takes says what it takes.
  TWholeNumberValidator(QWidget* Field, QString Takes);
  State validate(QString& Input, int& Position) const override;

private:
  QWidget* FField;
  QString FTakes;
};
